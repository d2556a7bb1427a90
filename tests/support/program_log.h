// program_log.h - what the tests read in a program's log: how often a line
// of one kind stands in it, and the ports the program said it serves on.
#pragma once

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"
#include "support/waiting.h"

namespace paragon::test {

// How many times the part stands in the text (overlaps counted).
inline int occurrences(std::string_view text, std::string_view part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// How many of the lines (a server's log as its tests keep it) hold the part.
inline int linesWith(const std::vector<std::string>& lines, std::string_view part) {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

// The ports a program reported at its start: the rigctl server's
// ("listening on ADDR:PORT" and a line end), the browser remote's first
// address ("browser remote on http://ADDR:PORT/", or https); 0 for one not
// reported (yet).
struct ReportedPorts {
    std::uint16_t rig = 0;
    std::uint16_t web = 0;
};

inline ReportedPorts reportedPorts(std::string_view log) {
    // The number after the last colon of the address that stands between
    // the mark and the end.
    const auto portOf = [&](std::string_view mark, std::string_view before, char end) -> std::uint16_t {
        auto at = log.find(mark);
        if (at == std::string_view::npos) return 0;
        at = log.find(before, at + mark.size());
        if (at == std::string_view::npos) return 0;
        const auto last = log.find(end, at + before.size());
        const auto colon = log.rfind(':', last);
        if (last == std::string_view::npos || colon == std::string_view::npos || colon < at) return 0;
        unsigned port = 0;
        const char* first = log.data() + colon + 1;
        const auto [ptr, ec] = std::from_chars(first, log.data() + last, port);
        return ec == std::errc() && ptr == log.data() + last && port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
    };
    return ReportedPorts{portOf("listening on ", "", '\n'), portOf("browser remote on ", "://", '/')};
}

// The rigctl port a program reported in its log file; 0 when it did not
// within the limit.
inline std::uint16_t reportedPort(const std::string& logFile,
                                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::uint16_t port = 0;
    waitUntil([&] { return (port = reportedPorts(readFile(logFile)).rig) != 0; }, limit);
    return port;
}

}  // namespace paragon::test
