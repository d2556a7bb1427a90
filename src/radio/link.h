// link.h - the command exchange with the radio: one command, one
// acknowledgement.
//
// The link is half-duplex in use: writeCommand sends the command text and a
// carriage return; sendCommand then reads exactly one byte, the
// acknowledgement, into ACK_CHAR. "A" is accepted; anything else is reported
// to whoever sent the command and the caller goes on. Nothing is resent.
// The operator's own commands report it at the screen's cursor ("ERROR! ",
// the byte, " is wrong ACK character", then a new line); a program whose
// screen nobody sees takes every report elsewhere (reportWrongAckTo), and the
// network server takes those of a client's command to its log for the time
// of that command's operation (WrongAckRoute), so a client never writes over
// the operator's screen. Whether the radio then shows the result is for the
// caller's read-back to tell (operations.h). Line errors and reply
// time-outs are Failures thrown by the port for the main error trap.
//
// Keeping in step: the radio speaks only when asked, so whatever the line
// has delivered since the last exchange ended answers nothing that is asked
// now: a doubled acknowledgement, the tail of a frame with a byte too many,
// an acknowledgement that came after its time-out, noise. Every exchange
// therefore begins by discarding it (discardInput): sendCommand before it
// writes the command, the status read before its first request. Without
// that, one stray byte would make every later read take the tail of an old
// answer as its head, for good.
//
// With a wire trace (--trace), the link notes what it judges there: a wrong
// acknowledgement, and (status.h) each decoded status and each restarted
// status read. The bytes themselves are traced by the port.
//
// The line has one owner at a time. Others (the network server) may put
// their own exchanges between the program's, but never inside a command
// sequence: a sequence that waits for the operator or pauses between its
// commands holds the line (LineHold) until it ends, and the link counts the
// commands written (status requests, which change nothing, aside), so a
// status read can tell whether anything was sent after it. Given a clock
// (platform::Clock, the program's own), the status read notes when it asked
// the radio, so its age counts from there.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/devices.h"
#include "platform/screen.h"
#include "platform/trace.h"

namespace paragon::radio {

inline constexpr char LINE_END = '\r';
inline constexpr char ACCEPTED_ACK = 'A';

class Link {
public:
    Link(platform::Port& port, platform::TextScreen& screen, platform::Pauser& pauser,
         std::chrono::milliseconds pauseLength, platform::TraceSink* trace = nullptr)
        : port_(port), screen_(screen), pauser_(pauser), pauseLength_(pauseLength), trace_(trace) {}

    void sendCommand(std::string_view text);   // writeCommand, then checkAck
    void writeCommand(std::string_view text);  // the text and the line end; reads nothing
    void discardInput();                       // drops what came since the last exchange
    std::uint8_t readByte();                   // the next received byte
    void checkAck();                           // reads ACK_CHAR and judges it
    void standardPause();                      // the fixed pause between radio steps
    // The wire trace's notes; none when the program runs without a trace.
    platform::TraceSink* trace() const { return trace_; }

    // The report of a wrong acknowledgement, as the screen shows it:
    // "ERROR! N is wrong ACK character".
    static std::string wrongAckText(char ack);

    // A program whose screen nobody sees (the one-shot commands) takes the
    // wrong acknowledgements here instead of at the screen's cursor; an
    // empty function gives them back to the screen. Returns the report that
    // was in force.
    std::function<void(char ack)> reportWrongAckTo(std::function<void(char ack)> report) {
        return std::exchange(wrongAck_, std::move(report));
    }

    char ACK_CHAR = 0;

    // Commands written so far; status requests are not counted.
    std::uint64_t commandsWritten() const { return commandsWritten_; }
    // The clock a status read notes its time by; nullptr for none.
    void timeReadsBy(platform::Clock* clock) { clock_ = clock; }
    platform::Clock* readClock() const { return clock_; }
    std::optional<std::chrono::steady_clock::time_point> steadyNow() const {
        if (!clock_) return std::nullopt;
        return clock_->steadyNow();
    }
    // True while a sequence holds the line (see LineHold).
    bool held() const { return holds_ > 0; }
    void hold() { ++holds_; }
    void release() { --holds_; }

private:
    std::uint64_t commandsWritten_ = 0;
    platform::Clock* clock_ = nullptr;
    int holds_ = 0;
    platform::Port& port_;
    platform::TextScreen& screen_;
    platform::Pauser& pauser_;
    std::chrono::milliseconds pauseLength_;
    platform::TraceSink* trace_;
    std::function<void(char)> wrongAck_;
};

// Takes the wrong acknowledgements of the commands sent while it lives to
// another report (a network client's log), and gives the one before back on
// every way out.
class WrongAckRoute {
public:
    WrongAckRoute(Link& link, std::function<void(char ack)> report)
        : link_(link), before_(link.reportWrongAckTo(std::move(report))) {}
    ~WrongAckRoute() { link_.reportWrongAckTo(std::move(before_)); }
    WrongAckRoute(const WrongAckRoute&) = delete;
    WrongAckRoute& operator=(const WrongAckRoute&) = delete;

private:
    Link& link_;
    std::function<void(char)> before_;
};

// Holds the line for a command sequence that waits for the operator or
// pauses between its commands, and lets it go on every way out.
class LineHold {
public:
    explicit LineHold(Link& link) : link_(link) { link_.hold(); }
    ~LineHold() { link_.release(); }
    LineHold(const LineHold&) = delete;
    LineHold& operator=(const LineHold&) = delete;

private:
    Link& link_;
};

}  // namespace paragon::radio
