// host.cpp - see host.h.
#include "host.h"

#include <algorithm>
#include <deque>
#include <optional>

namespace paragon::sim {

namespace {

using TimePoint = platform::PtyLine::TimePoint;

struct TimedByte {
    char byte;
    TimePoint at;  // when its line time is over
};

}  // namespace

void serveLine(const platform::PtyLine& pty, RadioLine& radio, Pacing pacing, int wakeFd,
               const std::function<bool()>& onWake) {
    std::deque<TimedByte> heard;  // arrived on the pty, not yet over on the line
    std::deque<TimedByte> replies;
    TimePoint receiveFree{};
    TimePoint sendFree{};
    bool paced = pacing.byteTime.count() > 0;

    for (;;) {
        TimePoint now = platform::PtyLine::now();
        while (!heard.empty() && heard.front().at <= now) {
            TimedByte b = heard.front();
            heard.pop_front();
            std::string answer = radio.receive(std::string_view(&b.byte, 1));
            if (answer.empty()) continue;
            if (!paced) {
                pty.write(answer);
                continue;
            }
            TimePoint start = std::max(sendFree, b.at + pacing.reaction);
            for (char c : answer) {
                start += pacing.byteTime;
                replies.push_back({c, start});
            }
            sendFree = start;
        }
        // Switched off in the middle of a reply: the rest never leaves the radio.
        if (!radio.poweredOn()) replies.clear();
        while (!replies.empty() && replies.front().at <= now) {
            pty.write(std::string_view(&replies.front().byte, 1));
            replies.pop_front();
        }

        std::optional<TimePoint> deadline;
        if (!heard.empty()) deadline = heard.front().at;
        if (!replies.empty()) deadline = deadline ? std::min(*deadline, replies.front().at) : replies.front().at;
        auto wake = pty.wait(deadline, wakeFd);
        if (wake == platform::PtyLine::Wake::OTHER) {
            if (!onWake()) return;
        } else if (wake == platform::PtyLine::Wake::BYTES) {
            std::string bytes = pty.readAvailable();
            TimePoint arrived = platform::PtyLine::now();
            for (char c : bytes) {
                receiveFree = std::max(receiveFree, arrived) + pacing.byteTime;
                heard.push_back({c, receiveFree});
            }
        }
    }
}

}  // namespace paragon::sim
