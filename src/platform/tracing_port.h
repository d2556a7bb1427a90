// tracing_port.h - a radio port that writes what passes through it to the
// wire trace; every mode gets the trace by wrapping its port in one.
//
// Principles of operation: a write is one "send" line with the bytes, stamped
// when the write began. Bytes read are gathered and written as one "recv"
// line, stamped when the first of them was read, as soon as the exchange
// they belong to is over: at the next write, at a failure, at a note (the
// radio layer notes the decoded status right after the last byte of a
// frame), and when the port goes. So a command and its acknowledgement are
// two lines, a status request and its frame two lines and a note, never one
// line per byte. A failure thrown by the port below is written as a "fail"
// line with its error number and message, then passed on unchanged. An
// exchange begins by discarding what came unasked; the bytes read before
// are written first, so a note of what was dropped follows them.
//
// The port below, and the log, are the caller's; both must outlive this one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "devices.h"
#include "trace.h"

namespace paragon::platform {

class TracingPort : public Port, public TraceSink {
public:
    TracingPort(Port& port, TraceLog& log) : port_(port), log_(log) {}
    ~TracingPort() override { flushReceived(); }
    TracingPort(const TracingPort&) = delete;
    TracingPort& operator=(const TracingPort&) = delete;

    void write(std::string_view bytes) override;
    // What it drops is the port's to tell (the serial port notes it).
    void discardInput() override;
    std::uint8_t readByte() override;

    // Notes go to the log after the bytes they are about.
    void note(std::string_view text) override;
    void failure(std::string_view where, const Failure& failure) override;

private:
    void flushReceived() noexcept;

    Port& port_;
    TraceLog& log_;
    std::string received_;            // read since the last line was written
    std::int64_t firstReceived_ = 0;  // when the first of them was read
};

}  // namespace paragon::platform
