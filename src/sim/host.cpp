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

// Each byte is given to the radio as soon as the pty has it; only its answer
// waits for the line times. The radio's state changes a little earlier than
// on the cable, which nobody can see: all the program ever sees of the radio
// is its answers, and those leave exactly when the cable would deliver them.
// One deadline (the next answer byte) is thus all the loop waits for.
void serveLine(const platform::PtyLine& pty, RadioLine& radio, Pacing pacing, int wakeFd,
               const std::function<bool()>& onWake) {
    std::deque<TimedByte> replies;
    TimePoint receiveFree{};
    TimePoint sendFree{};
    bool paced = pacing.byteTime.count() > 0;

    // The adapter's batch: bytes off the line, not yet passed on.
    std::string held;
    TimePoint heldUntil{};
    const bool holding = pacing.hold.count() > 0;

    for (;;) {
        // Switched off in the middle of a reply: the rest never leaves the radio.
        if (!radio.poweredOn()) replies.clear();
        TimePoint now = platform::PtyLine::now();
        while (!replies.empty() && replies.front().at <= now) {
            if (holding) {
                if (held.empty()) heldUntil = replies.front().at + pacing.hold;
                held.push_back(replies.front().byte);
            } else {
                pty.write(std::string_view(&replies.front().byte, 1));
            }
            replies.pop_front();
        }
        if (!held.empty() && heldUntil <= now) {
            pty.write(held);
            held.clear();
        }

        std::optional<TimePoint> deadline;
        if (!replies.empty()) deadline = replies.front().at;
        if (!held.empty() && (!deadline || heldUntil < *deadline)) deadline = heldUntil;
        auto wake = pty.wait(deadline, wakeFd);
        if (wake == platform::PtyLine::Wake::OTHER) {
            if (!onWake()) return;
            continue;
        }
        if (wake != platform::PtyLine::Wake::BYTES) continue;

        std::string bytes = pty.readAvailable();
        if (!paced) {
            std::string answer = radio.receive(bytes);
            if (holding) {
                // At once off the line, then into the adapter's batch.
                TimePoint at = platform::PtyLine::now();
                for (char a : answer) replies.push_back({a, at});
            } else if (!answer.empty()) {
                pty.write(answer);
            }
            continue;
        }
        TimePoint arrived = platform::PtyLine::now();
        for (char c : bytes) {
            // The byte is over on the line one byte time after the one before,
            // or after it was written if the line was idle.
            receiveFree = std::max(receiveFree, arrived) + pacing.byteTime;
            std::string answer = radio.receive(std::string_view(&c, 1));
            if (answer.empty()) continue;
            TimePoint at = std::max(sendFree, receiveFree + pacing.reaction);
            for (char a : answer) {
                at += pacing.byteTime;
                replies.push_back({a, at});
            }
            sendFree = at;
        }
    }
}

}  // namespace paragon::sim
