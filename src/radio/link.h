// link.h - the command exchange with the radio: one command, one
// acknowledgement.
//
// The link is half-duplex in use: writeCommand sends the command text and a
// carriage return; sendCommand then reads exactly one byte, the
// acknowledgement, into ACK_CHAR. "A" is accepted; anything else is reported
// at the screen's cursor ("ERROR! ", the byte, " is wrong ACK character",
// then a new line) and the caller goes on. Nothing is resent. Line errors and
// reply time-outs are Failures thrown by the port for the main error trap.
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
// command frames written, so a status read can tell whether anything was
// sent after it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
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

    // A program whose screen nobody sees (the one-shot commands) takes the
    // wrong acknowledgements here instead of at the screen's cursor.
    void reportWrongAckTo(std::function<void(char ack)> report) { wrongAck_ = std::move(report); }

    char ACK_CHAR = 0;

    // Command frames written so far, status requests included.
    std::uint64_t framesWritten() const { return framesWritten_; }
    // True while a sequence holds the line (see LineHold).
    bool held() const { return holds_ > 0; }
    void hold() { ++holds_; }
    void release() { --holds_; }

private:
    std::uint64_t framesWritten_ = 0;
    int holds_ = 0;
    platform::Port& port_;
    platform::TextScreen& screen_;
    platform::Pauser& pauser_;
    std::chrono::milliseconds pauseLength_;
    platform::TraceSink* trace_;
    std::function<void(char)> wrongAck_;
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
