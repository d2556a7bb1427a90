// wait_hooks.h - several WaitHooks served by one wait (the rigctl server
// and the browser remote side by side): each watches its own descriptors
// and is served after every poll, in turn; the wait sleeps no longer than
// the shortest limit.
//
// Between exchanges each hook may use the line for one operation before
// the wait looks at its own descriptor (the keyboard) again. With several
// hooks that would be one operation each: so once a hook has used the line
// in a turn (the exchange count changed), the hooks after it are told the
// wait stands mid-exchange, and do only what needs no line.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "signals.h"

namespace paragon::platform {

class WaitHooks : public WaitHook {
public:
    // exchanges: a count that changes with every exchange on the line.
    explicit WaitHooks(std::function<std::uint64_t()> exchanges = {}) : exchanges_(std::move(exchanges)) {}
    void add(WaitHook& hook) { hooks_.push_back(&hook); }
    bool empty() const { return hooks_.empty(); }

    void watch(std::vector<pollfd>& fds) override {
        for (WaitHook* h : hooks_) h->watch(fds);
    }
    int sleepLimitMs(WaitPlace place) override {
        int limit = -1;
        for (WaitHook* h : hooks_) {
            const int l = h->sleepLimitMs(place);
            if (l >= 0 && (limit < 0 || l < limit)) limit = l;
        }
        return limit;
    }
    // Each hook finds its own descriptors in the list. The first served
    // takes turns, so neither server always gets a free line first.
    bool serve(const std::vector<pollfd>& fds, WaitPlace place) override {
        bool changed = false;
        const std::size_t n = hooks_.size();
        const std::size_t first = n ? turn_++ % n : 0;
        const std::uint64_t before = exchanges_ ? exchanges_() : 0;
        for (std::size_t k = 0; k < n; ++k) {
            const bool used = exchanges_ && exchanges_() != before;
            if (hooks_[(first + k) % n]->serve(fds, used ? WaitPlace::MID_EXCHANGE : place)) changed = true;
        }
        return changed;
    }

private:
    std::function<std::uint64_t()> exchanges_;
    std::vector<WaitHook*> hooks_;
    std::size_t turn_ = 0;
};

}  // namespace paragon::platform
