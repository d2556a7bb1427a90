// waiting.h - the tests' one bounded wait: a condition asked again and
// again until it holds or a time limit passes.
//
// What another process or thread does takes its own time on a busy machine,
// so a test waits for the condition it needs, never for a fixed time, and
// gives up at a limit far beyond the usual, so that a fault fails the test
// instead of hanging it.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace paragon::test {

// Whether done() held within the limit, asked every step and last at or
// after the limit.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10),
                      std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(step);
    }
}

}  // namespace paragon::test
