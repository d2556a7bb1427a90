// connection_slots.h - which HTTP connections the browser remote's server
// takes, and how long each may take to send its request: the bookkeeping
// that keeps slow or many connections from one place from shutting the
// operator out.
//
// Principles of operation. Every accepted TCP connection has an entry
// here until it closes; the entry's request phase (from the accept, or
// from the end of the answer before on a kept-alive connection, to the
// whole request) is timed, and the caller ends the connections found
// overdue. An upgraded connection (a WebSocket page) leaves the request
// slots: the pages have their own cap. Of the request slots:
//
// - a source beyond loopback (one address) holds at most perSource;
// - connections from beyond loopback that have not been vouched for (by a
//   request with a paired cookie or the right token, as the handler
//   judges) share the open slots;
// - the rest are the reserve, for loopback and for vouched connections.
//   A connection from beyond loopback that finds the open slots taken is
//   let into the reserve on trial: its request must come within the
//   shorter trial time and be vouched for, or it is refused; when the
//   reserve is full, the trial connection that has waited longest for its
//   request gives way to the newcomer. A loopback connection that finds
//   every slot taken likewise displaces the connection from beyond
//   loopback that has waited longest for its request.
//
// Pure: times are given, descriptors are the caller's (an id here).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace paragon::platform {

struct SlotLimits {
    std::size_t requestSlots = 48;                // connections not upgraded, all sources
    std::size_t openSlots = 32;                   // of those, for unvouched connections from beyond loopback
    std::size_t perSource = 8;                    // of those, for one source beyond loopback
    std::chrono::milliseconds requestTime{5000};  // accept (or the answer before) to the whole request
    std::chrono::milliseconds trialTime{1000};    // the same in the reserve
};

struct Admission {
    bool accepted = false;
    bool trial = false;                      // in the reserve: must be vouched for
    std::optional<std::uint64_t> displaced;  // the caller ends this one (it is forgotten here already)
    std::string refusal;                     // why not accepted, for the log
};

class ConnectionSlots {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    explicit ConnectionSlots(SlotLimits limits) : limits_(limits) {}

    // A new connection from the source (an address without its port).
    Admission admit(std::uint64_t id, const std::string& source, bool loopback, TimePoint now);
    // The whole request is there: no time limit while it is answered.
    void requestArrived(std::uint64_t id);
    // The handler trusted the request: out of the open slots for good.
    void vouched(std::uint64_t id);
    // The answer is out; a kept-alive connection waits for its next
    // request, timed again from now.
    void answered(std::uint64_t id, TimePoint now);
    // Upgraded to a WebSocket: out of the request slots.
    void upgraded(std::uint64_t id);
    void closed(std::uint64_t id);

    bool trial(std::uint64_t id) const;
    // Connections whose request is overdue; forgotten here at once, for the
    // caller to end.
    std::vector<std::uint64_t> overdue(TimePoint now);
    std::optional<TimePoint> nextDeadline() const;
    std::size_t requestConnections() const;

private:
    struct Entry {
        std::string source;
        bool loopback = false;
        bool trial = false;
        bool vouched = false;
        bool upgraded = false;
        bool waiting = true;  // for its request
        TimePoint since{};
    };
    std::chrono::milliseconds limitOf(const Entry& e) const {
        return e.trial ? limits_.trialTime : limits_.requestTime;
    }
    // The longest-waiting connection that may give way (trial ones only, or
    // any from beyond loopback that is not vouched for).
    std::optional<std::uint64_t> yielding(bool trialOnly) const;

    SlotLimits limits_;
    std::map<std::uint64_t, Entry> entries_;
};

}  // namespace paragon::platform
