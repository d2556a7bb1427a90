// hook_turns.h - the program's waits as a test gives them to a wait hook (the
// arbiter, and the servers on it): one turn by hand, when the test moves the
// clock and needs each step to happen where it says, or turns in a thread
// of their own while the test plays the client or the browser.
#pragma once

#include <poll.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "platform/signals.h"

namespace paragon::test {

// One turn: the hook's descriptors polled for up to pollMs, then served at
// the place. Without a poll (none) nothing the descriptors hold is served:
// the turn is the clock's alone.
inline void hookTurn(platform::WaitHook& hook, platform::WaitPlace place = platform::WaitPlace::BETWEEN_EXCHANGES,
                     std::optional<int> pollMs = 0) {
    std::vector<pollfd> fds;
    hook.watch(fds);
    if (pollMs) ::poll(fds.data(), fds.size(), *pollMs);
    hook.serve(fds, place);
}

// Turns between exchanges in a thread, each sleeping no longer than the
// hook asks nor than 10 ms, until the object goes.
class HookThread {
public:
    explicit HookThread(platform::WaitHook& hook) : hook_(hook) {
        thread_ = std::thread([this] {
            constexpr auto place = platform::WaitPlace::BETWEEN_EXCHANGES;
            while (!stop_) {
                std::vector<pollfd> fds;
                hook_.watch(fds);
                int timeout = hook_.sleepLimitMs(place);
                if (timeout < 0 || timeout > 10) timeout = 10;
                ::poll(fds.data(), fds.size(), timeout);
                hook_.serve(fds, place);
            }
        });
    }
    ~HookThread() {
        stop_ = true;
        thread_.join();
    }
    HookThread(const HookThread&) = delete;
    HookThread& operator=(const HookThread&) = delete;

private:
    platform::WaitHook& hook_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace paragon::test
