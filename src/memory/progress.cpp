// progress.cpp - see progress.h.
#include "progress.h"

#include <algorithm>

namespace paragon::memory {

namespace {
constexpr std::size_t SCREEN_LINE_WIDTH = 34;
constexpr int WIDEST_BAR = 30;
constexpr int NARROWEST_BAR = 5;
}  // namespace

std::optional<std::chrono::milliseconds> timeLeft(const ProgressPoint& p) {
    if (p.done <= 0 || !p.timed) return std::nullopt;
    const int left = std::max(0, p.total - p.done);
    // Multiplying before dividing keeps the fraction of a channel's time: 4000 ms for 12 of 64
    // gives 4000 * 52 / 12 = 17333 ms, shown as 0:17.
    return std::chrono::milliseconds(p.elapsed.count() * left / p.done);
}

std::string clockText(std::chrono::milliseconds t) {
    // Rounds to the nearest second before the split into minutes, so 59600 ms becomes 1:00 and not
    // 0:60; a negative time counts as 0.
    const long long seconds = std::max<long long>(0, (t.count() + 500) / 1000);
    std::string s = std::to_string(seconds % 60);
    return std::to_string(seconds / 60) + ":" + (s.size() < 2 ? "0" : "") + s;
}

std::string progressScreenLine(const ProgressPoint& p) {
    std::string line = "CHANNEL " + std::to_string(p.done) + " OF " + std::to_string(p.total);
    if (auto left = timeLeft(p)) line += "   " + clockText(*left) + " LEFT";
    // The max makes this pad only: a resize to the bare width would cut a longer line short.
    line.resize(std::max(line.size(), SCREEN_LINE_WIDTH), ' ');
    return line;
}

namespace {

// What stands beside the bar on a terminal. A narrower terminal drops the
// words first, then the elapsed time, then the name, so that the bar (what
// the eye follows) stays as long as it can.
struct TerminalLayout {
    bool name;     // "memory read "
    bool words;    // " channels", " elapsed", " left"
    bool elapsed;  // the time so far
};
constexpr TerminalLayout TERMINAL_LAYOUTS[] = {
    {true, true, true},     // memory read [###...] 12/64 channels  0:04 elapsed  0:17 left
    {true, false, true},    // memory read [###...] 12/64  0:04  0:17
    {true, false, false},   // memory read [###...] 12/64  0:17
    {false, false, false},  // [###...] 12/64  0:17
};

// The counts and times beside the bar; `left` empty when unknown.
std::string besideBar(const TerminalLayout& layout, int done, int total, const std::string& elapsed,
                      const std::string& left) {
    std::string text = std::to_string(done) + "/" + std::to_string(total);
    if (layout.words) text += " channels";
    if (layout.elapsed) text += "  " + elapsed + (layout.words ? " elapsed" : "");
    if (!left.empty()) text += "  " + left + (layout.words ? " left" : "");
    return text;
}

std::string besideBar(const TerminalLayout& layout, const ProgressPoint& p) {
    const auto left = timeLeft(p);
    return besideBar(layout, p.done, p.total, clockText(p.elapsed), left ? clockText(*left) : std::string());
}

// Its longest for a transfer of `total` channels, each time under 100 minutes.
std::size_t longestBesideBar(const TerminalLayout& layout, int total) {
    return besideBar(layout, total, total, "99:59", "99:59").size();
}

std::string barCells(const ProgressPoint& p, int width) {
    const int filled = p.total > 0 ? std::clamp(p.done * width / p.total, 0, width) : 0;
    std::string bar = "[";
    bar.append(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(width - filled), '.');
    return bar + "] ";
}

}  // namespace

std::string progressBar(const ProgressPoint& p, int barWidth) {
    return barCells(p, std::max(1, barWidth)) + besideBar(TERMINAL_LAYOUTS[0], p);
}

std::string progressTerminalLine(std::string_view what, const ProgressPoint& p, int columns) {
    const int room = std::max(0, columns - 1);
    for (const TerminalLayout& layout : TERMINAL_LAYOUTS) {
        const std::string name = layout.name ? std::string(what) + " " : std::string();
        // Judged with the counts and times at their longest, so that the bar
        // keeps its width for the whole transfer.
        const int fixed = static_cast<int>(name.size() + 3 + longestBesideBar(layout, p.total));
        const int barWidth = std::min(WIDEST_BAR, room - fixed);
        if (barWidth >= NARROWEST_BAR) return name + barCells(p, barWidth) + besideBar(layout, p);
    }
    // Not even the shortest bar fits: the counts alone, cut to the room.
    std::string line = besideBar(TERMINAL_LAYOUTS[3], p);
    if (static_cast<int>(line.size()) > room) line.resize(static_cast<std::size_t>(room));
    return line;
}

std::string progressPlainLine(std::string_view what, const ProgressPoint& p) {
    std::string line = std::string(what) + ": channel " + std::to_string(p.done) + " of " + std::to_string(p.total) +
                       ", " + clockText(p.elapsed) + " elapsed";
    if (auto left = timeLeft(p)) line += ", " + clockText(*left) + " left";
    return line;
}

}  // namespace paragon::memory
