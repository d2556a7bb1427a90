// refusal_log.cpp - see refusal_log.h.
#include "refusal_log.h"

namespace paragon::net::web {

namespace {
constexpr const char* OTHERS = "other addresses";
}

std::string RefusalLog::summary(const std::pair<std::string, std::string>& key, const Entry& e) {
    return key.first + ": " + std::to_string(e.leftOut) + " more refused (" + key.second + ") in " +
           std::to_string(INTERVAL.count()) + " s, left out of the log";
}

std::vector<std::string> RefusalLog::refused(const std::string& source, const std::string& reason,
                                             const std::string& line, TimePoint now) {
    std::vector<std::string> lines = due(now);
    std::pair<std::string, std::string> key{source, reason};
    if (!entries_.count(key) && entries_.size() >= KEYS) key.first = OTHERS;
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        ++it->second.leftOut;
        return lines;
    }
    entries_.emplace(key, Entry{now, 0});
    lines.push_back(key.first == OTHERS ? line + " (and from other addresses, counted together)" : line);
    return lines;
}

std::vector<std::string> RefusalLog::due(TimePoint now) {
    std::vector<std::string> lines;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (now - it->second.since < INTERVAL) {
            ++it;
            continue;
        }
        if (it->second.leftOut > 0) lines.push_back(summary(it->first, it->second));
        it = entries_.erase(it);
    }
    return lines;
}

std::optional<RefusalLog::TimePoint> RefusalLog::nextDue() const {
    std::optional<TimePoint> next;
    for (const auto& [key, e] : entries_)
        if (e.leftOut > 0 && (!next || e.since + INTERVAL < *next)) next = e.since + INTERVAL;
    return next;
}

}  // namespace paragon::net::web
