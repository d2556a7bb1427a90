// refusal_log.h - the browser remote's refusals as the log gets them: a
// few lines for a flood, not a line for each request of it.
//
// The first refusal of a source for a reason (a Host that is not this
// server, a wrong token, a connection over its address's cap) is logged as
// it is; the others in the INTERVAL after it are only counted, and when the
// interval ends one line tells how many were left out. The table holds
// KEYS sources and reasons; refusals of further sources share one entry
// per reason ("other addresses"), so the table stays bounded whatever the
// number of addresses. Pure: the time is given, the lines are returned.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace paragon::net::web {

class RefusalLog {
public:
    static constexpr std::chrono::seconds INTERVAL{60};
    static constexpr std::size_t KEYS = 256;
    using TimePoint = std::chrono::steady_clock::time_point;

    // A refusal of the source for the reason, and its line; the lines to
    // log now (none while the source's interval for that reason runs).
    std::vector<std::string> refused(const std::string& source, const std::string& reason, const std::string& line,
                                     TimePoint now);
    // The lines for intervals that have ended with refusals left out.
    std::vector<std::string> due(TimePoint now);
    std::optional<TimePoint> nextDue() const;

private:
    struct Entry {
        TimePoint since{};
        std::size_t leftOut = 0;
    };
    static std::string summary(const std::pair<std::string, std::string>& key, const Entry& e);

    std::map<std::pair<std::string, std::string>, Entry> entries_;  // by source and reason
};

}  // namespace paragon::net::web
