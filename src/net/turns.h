// turns.h - the radio line's turns as a server that shares it with the
// program sees them: whether it may use the line now, whether the decoded
// status may still answer a get, and when the next status read is due.
// One object per line, so that every server putting exchanges between the
// program's (the protocol server, and any other beside it) takes the same
// turns and never starts an exchange inside another.
//
// The line at a wait (platform/signals.h tells where the wait stands):
// - FREE: a wait between exchanges (a key wait, the idle wait) while no
//   command sequence holds the line and no server exchange is under way: a
//   server may use it for one exchange (a status read, or one set).
// - BUSY: inside an exchange, the program's (a radio byte, a pause) or a
//   server's own. Nothing may be sent.
// - HELD: a long operation holds the line (radio::LineHold: a memory
//   transfer, a pop-up's sequence waiting for the operator).
//
// The status answers a get while no command has been sent since its read
// and it is younger than the status age, counted from the read itself
// (radio/status.h). An exchange under way adds its own length: a status
// that answered when the exchange began answers until it ends, so a get
// never waits for a status read, for another client's set or for the
// program's own read. (A command the program sends is another matter: the
// status no longer shows the radio, and a get waits for the read that
// follows.)
#pragma once

#include <chrono>
#include <optional>

#include "platform/devices.h"
#include "platform/signals.h"
#include "radio/link.h"
#include "radio/status.h"

namespace paragon::net {

enum class Line { FREE, BUSY, HELD };

// How long a request may wait for the line before it is answered anyway
// (refused as busy), in every server that takes turns on it.
inline constexpr std::chrono::milliseconds QUEUE_LIMIT{1500};

class LineTurns {
public:
    LineTurns(radio::Link& link, const radio::Status& status, platform::Clock& clock,
              std::chrono::milliseconds statusAge);
    LineTurns(const LineTurns&) = delete;
    LineTurns& operator=(const LineTurns&) = delete;

    // Where the line stands at a wait of this place. A wait inside one of
    // the program's exchanges marks the exchange as begun (the first wait a
    // server sees of it: it cannot see the exchange's first byte).
    Line at(platform::WaitPlace place);

    // Whether the status may answer a get now.
    bool answers() const;
    // Whether the status comes from a read begun at or after this moment
    // and still shows the radio: it answers a get that was waiting when the
    // read began, however short the status age (0: every get reads anew).
    bool readSince(std::chrono::steady_clock::time_point moment) const;
    // How long the status answers on its own age from now (zero when it
    // does not).
    std::chrono::milliseconds untilOld() const;

    // A server's own exchange, for as long as the object lives.
    class Exchange {
    public:
        explicit Exchange(LineTurns& turns);
        ~Exchange();
        Exchange(const Exchange&) = delete;
        Exchange& operator=(const Exchange&) = delete;

    private:
        LineTurns& turns_;
    };

private:
    bool showsRadio() const;
    bool answersOnItsAge() const;

    radio::Link& link_;
    const radio::Status& status_;
    platform::Clock& clock_;
    std::chrono::milliseconds statusAge_;
    bool own_ = false;
    // The exchange under way, and whether the status answered when it began.
    struct Begun {
        std::chrono::steady_clock::time_point at;
        bool answered;
    };
    std::optional<Begun> exchange_;
};

}  // namespace paragon::net
