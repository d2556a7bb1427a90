// connection_slots.cpp - see connection_slots.h.
#include "connection_slots.h"

#include <algorithm>

namespace paragon::platform {

Admission ConnectionSlots::admit(std::uint64_t id, const std::string& source, bool loopback, TimePoint now) {
    Admission a;
    std::size_t fromSource = 0, open = 0;
    for (const auto& [other, e] : entries_) {
        if (e.upgraded) continue;
        if (e.source == source) ++fromSource;
        if (!e.loopback && !e.vouched && !e.trial) ++open;
    }
    const bool full = requestConnections() >= limits_.requestSlots;
    if (loopback) {
        if (full) {
            a.displaced = yielding(false);
            if (!a.displaced) {
                a.refusal = "every connection is in use";
                return a;
            }
        }
    } else if (fromSource >= limits_.perSource) {
        a.refusal = "this address has " + std::to_string(fromSource) + " connections open already";
        return a;
    } else {
        a.trial = open >= limits_.openSlots;
        // Only a connection on trial gives way to one from beyond loopback.
        if (full) {
            a.displaced = yielding(true);
            if (!a.displaced) {
                a.refusal = "every connection is in use";
                a.trial = false;
                return a;
            }
        }
    }
    if (a.displaced) entries_.erase(*a.displaced);
    a.accepted = true;
    Entry e;
    e.source = source;
    e.loopback = loopback;
    e.trial = a.trial;
    e.since = now;
    entries_[id] = e;
    return a;
}

std::optional<std::uint64_t> ConnectionSlots::yielding(bool trialOnly) const {
    std::optional<std::uint64_t> oldest;
    TimePoint since{};
    for (const auto& [id, e] : entries_) {
        if (e.upgraded || !e.waiting || e.loopback || e.vouched) continue;
        if (trialOnly && !e.trial) continue;
        if (!oldest || e.since < since) {
            oldest = id;
            since = e.since;
        }
    }
    return oldest;
}

void ConnectionSlots::requestArrived(std::uint64_t id) {
    if (auto it = entries_.find(id); it != entries_.end()) it->second.waiting = false;
}

void ConnectionSlots::vouched(std::uint64_t id) {
    if (auto it = entries_.find(id); it != entries_.end()) {
        it->second.vouched = true;
        it->second.trial = false;
    }
}

void ConnectionSlots::answered(std::uint64_t id, TimePoint now) {
    if (auto it = entries_.find(id); it != entries_.end() && !it->second.upgraded) {
        it->second.waiting = true;
        it->second.since = now;
    }
}

void ConnectionSlots::upgraded(std::uint64_t id) {
    if (auto it = entries_.find(id); it != entries_.end()) {
        it->second.upgraded = true;
        it->second.waiting = false;
    }
}

void ConnectionSlots::closed(std::uint64_t id) { entries_.erase(id); }

bool ConnectionSlots::trial(std::uint64_t id) const {
    const auto it = entries_.find(id);
    return it != entries_.end() && it->second.trial;
}

std::vector<std::uint64_t> ConnectionSlots::overdue(TimePoint now) {
    std::vector<std::uint64_t> late;
    for (const auto& [id, e] : entries_)
        if (!e.upgraded && e.waiting && now - e.since >= limitOf(e)) late.push_back(id);
    for (std::uint64_t id : late) entries_.erase(id);
    return late;
}

std::optional<ConnectionSlots::TimePoint> ConnectionSlots::nextDeadline() const {
    std::optional<TimePoint> next;
    for (const auto& [id, e] : entries_) {
        if (e.upgraded || !e.waiting) continue;
        const TimePoint due = e.since + limitOf(e);
        if (!next || due < *next) next = due;
    }
    return next;
}

std::size_t ConnectionSlots::requestConnections() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e.second.upgraded; }));
}

}  // namespace paragon::platform
