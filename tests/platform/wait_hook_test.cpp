// Every wait of the platform layer also serves a hook (the network
// server's sockets): its descriptors are watched, it is told where the wait
// stands, its sleep limit is kept, and a screen it changed ends a wait that
// shows the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "platform/signals.h"

namespace paragon::platform {
namespace {

struct Pipe {
    int fds[2];
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
};

class RecordingHook : public WaitHook {
public:
    explicit RecordingHook(int fd) : fd_(fd) {}
    void watch(std::vector<pollfd>& fds) override { fds.push_back({fd_, POLLIN, 0}); }
    int sleepLimitMs(WaitPlace) override { return limit; }
    bool serve(const std::vector<pollfd>& fds, WaitPlace place) override {
        places.push_back(place);
        if (fds.size() == 1 && (fds[0].revents & POLLIN)) {
            ++ready;
            char c;
            (void)!::read(fd_, &c, 1);
        }
        return changesScreen;
    }
    int limit = -1;
    bool changesScreen = false;
    int ready = 0;
    std::vector<WaitPlace> places;

private:
    int fd_;
};

TEST(WaitHook, AWaitServesTheHookAndGoesOnWaitingForItsOwn) {
    SignalWatch signals;
    Pipe own, hooked;
    RecordingHook hook(hooked.fds[0]);
    HookSetting setting(signals, hook);
    ASSERT_EQ(::write(hooked.fds[1], "x", 1), 1);
    // The hook's descriptor is ready, the wait's own is not: the hook is
    // served, and the wait still times out for its own.
    EXPECT_FALSE(signals.waitReadable(own.fds[0], 50));
    EXPECT_EQ(hook.ready, 1);
    ASSERT_FALSE(hook.places.empty());
    EXPECT_EQ(hook.places.front(), WaitPlace::MID_EXCHANGE) << "a radio read is mid-exchange";

    hook.places.clear();
    EXPECT_EQ(signals.waitForScreenOrReadable(own.fds[0], 30, WaitPlace::BETWEEN_EXCHANGES),
              SignalWatch::Wake::TIMED_OUT);
    ASSERT_FALSE(hook.places.empty());
    EXPECT_EQ(hook.places.back(), WaitPlace::BETWEEN_EXCHANGES);
}

TEST(WaitHook, TheHooksSleepLimitWakesTheWaitAndAChangedScreenEndsAScreenWait) {
    SignalWatch signals;
    Pipe own, hooked;
    RecordingHook hook(hooked.fds[0]);
    HookSetting setting(signals, hook);
    hook.limit = 5;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(signals.waitReadable(own.fds[0], 200));
    EXPECT_GE(hook.places.size(), 10u) << "called every 5 ms while the wait lasted";
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200));

    hook.changesScreen = true;
    EXPECT_EQ(signals.waitForScreenOrReadable(own.fds[0], 1000, WaitPlace::BETWEEN_EXCHANGES),
              SignalWatch::Wake::SCREEN_EVENT);
    // A radio read does not end for it: it waits for its byte.
    EXPECT_FALSE(signals.waitReadable(own.fds[0], 30));
}

TEST(WaitHook, WithoutAHookSettingNothingIsServed) {
    SignalWatch signals;
    Pipe own, hooked;
    RecordingHook hook(hooked.fds[0]);
    { HookSetting setting(signals, hook); }
    EXPECT_FALSE(signals.waitReadable(own.fds[0], 10));
    EXPECT_TRUE(hook.places.empty());
}

}  // namespace
}  // namespace paragon::platform
