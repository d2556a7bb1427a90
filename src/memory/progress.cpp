// progress.cpp - see progress.h.
#include "progress.h"

#include <algorithm>

namespace paragon::memory {

namespace {
constexpr std::size_t SCREEN_LINE_WIDTH = 34;
}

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

std::string progressBar(const ProgressPoint& p, int barWidth) {
    const int width = std::max(1, barWidth);
    // Rounds down, so the last cell fills only once done reaches total: 63 of 64 at width 32 gives
    // 31. A zero total leaves the bar empty.
    const int filled = p.total > 0 ? std::clamp(p.done * width / p.total, 0, width) : 0;
    std::string bar = "[";
    bar.append(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(width - filled), '.');
    bar += "] ";
    bar += std::to_string(p.done) + "/" + std::to_string(p.total) + " channels  " + clockText(p.elapsed) + " elapsed";
    if (auto left = timeLeft(p)) bar += "  " + clockText(*left) + " left";
    return bar;
}

std::string progressPlainLine(std::string_view what, const ProgressPoint& p) {
    std::string line = std::string(what) + ": channel " + std::to_string(p.done) + " of " + std::to_string(p.total) +
                       ", " + clockText(p.elapsed) + " elapsed";
    if (auto left = timeLeft(p)) line += ", " + clockText(*left) + " left";
    return line;
}

}  // namespace paragon::memory
