// ticker.h - the monotonic clock, for ages and deadlines (the server's
// status cache and its client time-outs); a test gives a fake one.
#pragma once

#include <chrono>

namespace paragon::platform {

class Ticker {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~Ticker() = default;
    virtual TimePoint now() = 0;
};

class SteadyTicker : public Ticker {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
};

}  // namespace paragon::platform
