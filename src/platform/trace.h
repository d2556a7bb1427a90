// trace.h - the wire trace: what one line of it says, and the small
// interfaces the rest of the program writes it through.
//
// A trace line is a time in milliseconds, a kind, and either bytes (sent to
// the radio, received from it) or a text (a note: the decoded status, a
// driver setting; a failure with its error number and message):
//
//        412 send   5C 0D                    |\.|
//        437 recv   01 04 02 00 00 00 00 04 40 09 ... 0D  |........@.|
//        729 note   status: VFO A, split off, 14200000 Hz, mode USB, ...
//       2731 fail   read: error 24: no reply from the radio
//
// Bytes are written in upper-case hex, then between bars as text, each byte
// outside the printable ASCII range shown as "."; the hex is what counts,
// the text only helps the eye find a tag or an "A". formatTraceLine is pure,
// so the layout is tested without a file or a clock.
//
// TraceSink is what the layers above the platform see: a note, a failure.
// TraceLog is a sink that also records bytes, made of a clock and a line
// destination; TraceFile (trace_file.h) is the real one, a test keeps the
// lines in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace paragon::platform {

class Failure;

enum class TraceKind { SEND, RECEIVE, NOTE, FAILURE };

// One line, with its line end. For SEND and RECEIVE, data are the bytes;
// for NOTE and FAILURE, a text (control characters in it are shown as ".",
// so a line stays one line).
std::string formatTraceLine(std::int64_t milliseconds, TraceKind kind, std::string_view data);

// A text for one line of a log or a trace: each control character (a line
// end, an escape sequence's ESC, a bell) shown as ".", so that what a client
// or a file sent stays on its line and drives no terminal that shows it.
std::string oneLine(std::string_view text);

// Upper-case hex pairs separated by blanks: "41 0D".
std::string hexBytes(std::string_view bytes);

// "read: error 24: no reply from the radio"
std::string failureText(std::string_view where, const Failure& failure);

class TraceSink {
public:
    virtual ~TraceSink() = default;
    // A line of its own: something the program learnt or decided.
    virtual void note(std::string_view text) = 0;
    // A failure and where it was met ("read", "main error trap").
    virtual void failure(std::string_view where, const Failure& failure) = 0;
};

// Notes a failure where a sink may be absent (no --trace).
inline void traceFailure(TraceSink* sink, std::string_view where, const Failure& f) {
    if (sink) sink->failure(where, f);
}

class TraceLog : public TraceSink {
public:
    // Milliseconds since the log began, from a monotonic clock.
    virtual std::int64_t elapsedMs() = 0;
    // One whole line, line end included. Never throws: a trace that cannot
    // be written must not cost the operator the radio.
    virtual void append(std::string_view line) noexcept = 0;

    void bytes(std::int64_t milliseconds, TraceKind kind, std::string_view data) {
        append(formatTraceLine(milliseconds, kind, data));
    }
    void note(std::string_view text) override { append(formatTraceLine(elapsedMs(), TraceKind::NOTE, text)); }
    void failure(std::string_view where, const Failure& f) override {
        append(formatTraceLine(elapsedMs(), TraceKind::FAILURE, failureText(where, f)));
    }
};

}  // namespace paragon::platform
