// Several hooks in one wait: one operation on the line per turn between
// them, the first place taken in turn, the shortest sleep limit.
#include <gtest/gtest.h>

#include "platform/wait_hooks.h"

namespace paragon::platform {
namespace {

struct Hook : WaitHook {
    std::uint64_t& exchanges;
    bool wantsLine = true;
    int limit = -1;
    std::vector<WaitPlace> places;
    explicit Hook(std::uint64_t& e) : exchanges(e) {}
    void watch(std::vector<pollfd>&) override {}
    int sleepLimitMs(WaitPlace) override { return limit; }
    bool serve(const std::vector<pollfd>&, WaitPlace place) override {
        places.push_back(place);
        if (wantsLine && place == WaitPlace::BETWEEN_EXCHANGES) ++exchanges;
        return false;
    }
};

TEST(WaitHooks, OneOperationOnTheLinePerTurnAndTheFirstPlaceInTurn) {
    std::uint64_t exchanges = 0;
    Hook a(exchanges), b(exchanges);
    WaitHooks hooks([&exchanges] { return exchanges; });
    hooks.add(a);
    hooks.add(b);
    hooks.serve({}, WaitPlace::BETWEEN_EXCHANGES);
    hooks.serve({}, WaitPlace::BETWEEN_EXCHANGES);
    EXPECT_EQ(exchanges, 2u);  // not four
    EXPECT_EQ(a.places, (std::vector<WaitPlace>{WaitPlace::BETWEEN_EXCHANGES, WaitPlace::MID_EXCHANGE}));
    EXPECT_EQ(b.places, (std::vector<WaitPlace>{WaitPlace::MID_EXCHANGE, WaitPlace::BETWEEN_EXCHANGES}));
    // A hook with nothing for the line leaves the turn to the next.
    a.wantsLine = false;
    b.places.clear();
    hooks.serve({}, WaitPlace::BETWEEN_EXCHANGES);
    hooks.serve({}, WaitPlace::BETWEEN_EXCHANGES);
    EXPECT_EQ(b.places, (std::vector<WaitPlace>{WaitPlace::BETWEEN_EXCHANGES, WaitPlace::BETWEEN_EXCHANGES}));
    // Mid-exchange stays mid-exchange.
    hooks.serve({}, WaitPlace::MID_EXCHANGE);
    EXPECT_EQ(b.places.back(), WaitPlace::MID_EXCHANGE);

    a.limit = 40;
    b.limit = 7;
    EXPECT_EQ(hooks.sleepLimitMs(WaitPlace::BETWEEN_EXCHANGES), 7);
    b.limit = -1;
    EXPECT_EQ(hooks.sleepLimitMs(WaitPlace::BETWEEN_EXCHANGES), 40);
}

}  // namespace
}  // namespace paragon::platform
