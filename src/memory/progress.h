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
// The whole line on a terminal `columns` wide: "memory read [###...] ...",
// at most columns - 1 characters, so that the terminal never wraps it and a
// carriage return brings the cursor back to its start. The bar is 30 cells
// where there is room, shorter on a narrower terminal (its width the same
// for the whole transfer); where even 5 cells do not fit, the words beside
// it go first ("12/64  0:04  0:17"), then the elapsed time, then the name,
// and only where none of that helps is the bar left out and the counts cut.
std::string progressTerminalLine(std::string_view what, const ProgressPoint& p, int columns);
// Anywhere else, one line per step: "memory read: channel 12 of 64, 0:04
// elapsed, 0:17 left".
std::string progressPlainLine(std::string_view what, const ProgressPoint& p);

}  // namespace paragon::memory
