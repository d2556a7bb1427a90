// progress.h - how far a whole-table transfer has come, as text: the line
// under the full-screen read's texts, the bar a one-shot command draws on a
// terminal, and the plain line it writes anywhere else. Pure: the caller
// measures the time and says where the text goes.
//
// The time left is the time per channel so far times the channels still to
// go; at 1200 baud every channel takes about the same line time, so this is
// steady after the first channel. Before the first channel it is unknown.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace paragon::memory {

struct ProgressPoint {
    int done = 0;   // channels finished
    int total = 0;  // channels the transfer will handle
    std::chrono::milliseconds elapsed{0};
    bool timed = true;  // false: no clock measured it, so no time is shown
};

std::optional<std::chrono::milliseconds> timeLeft(const ProgressPoint& p);
// Minutes and seconds, "0:07", "12:30".
std::string clockText(std::chrono::milliseconds t);

// Full screen: "CHANNEL 12 OF 64   0:17 LEFT", padded to a fixed width so
// that each line covers the one before.
std::string progressScreenLine(const ProgressPoint& p);
// Terminal: "[#####.........] 12/64 channels  0:04 elapsed  0:17 left",
// the bar `barWidth` cells wide; the caller returns the cursor before it.
std::string progressBar(const ProgressPoint& p, int barWidth);
// Anywhere else, one line per step: "memory read: channel 12 of 64, 0:04
// elapsed, 0:17 left".
std::string progressPlainLine(std::string_view what, const ProgressPoint& p);

}  // namespace paragon::memory
