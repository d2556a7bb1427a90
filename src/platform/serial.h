// serial.h - the radio port: a POSIX serial device driven through termios.
//
// Principles of operation: one SerialPort object owns the descriptor. It
// opens the device with O_NOCTTY and O_NONBLOCK, takes exclusive use of it
// (flock and TIOCEXCL), remembers the original settings, and sets 1200 baud,
// 8 data bits, no parity, 1 stop bit, raw, no flow control, CLOCAL, CREAD,
// HUPCL, with DTR asserted and RTS off (the lines are set before and after
// the line settings, so that neither is raised for a moment in between: some
// transmitters key up on them). The descriptor stays non-blocking; every
// wait is a poll through the SignalWatch, so a termination signal ends it,
// and the beforeWait callback shows the screen first; a write that finds the
// driver's buffer full waits the same way, and never for ever. The destructor drops
// DTR, restores the original settings, unlocks and closes, on every way out.
//
// Discarding: each exchange with the radio begins with discardInput(), which
// flushes the driver's input queue (tcflush TCIFLUSH) and empties the receive
// buffer, a half-received line-error marking included. Bytes that came unasked
// (the tail of a frame with a byte too many, a doubled acknowledgement, an
// answer that came after its time-out, noise) would otherwise be read as the
// head of the next answer, and the link would never come back into step.
// Overruns among the discarded bytes are forgotten with them. With a trace,
// the bytes the driver holds are read before the flush, so the trace can say
// what was dropped.
//
// Reading: line errors are marked by the driver (INPCK + PARMRK) and undone
// by the receive buffer (line_marking.h), which keeps each error at its place
// in the stream; overruns are taken from the driver's counters where it keeps
// them. Either makes a readByte() throw Failure, and the byte received with
// the error is what the next readByte() returns. No byte within the reply
// time-out is Failure(DEVICE_TIMEOUT).
//
// A vanished device (a USB adapter unplugged: EIO, a hang-up, a read of zero
// bytes) is Failure(DEVICE_IO_ERROR) and closes the descriptor; the next
// exchange opens the device again with every setting re-applied, so plugging
// the adapter back in recovers without a restart.
//
// Low latency: each open asks the driver to pass received bytes on at once
// (low_latency.h), and each close puts its setting back, the end of the
// program and a vanished device alike; where the driver has no such setting
// the port works as before. What came of it goes to the trace, if any.
#pragma once

#include <termios.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "devices.h"
#include "line_marking.h"
#include "low_latency.h"
#include "signals.h"
#include "trace.h"

namespace paragon::platform {

// The longest a write waits for the driver to take a byte where reads may
// wait for ever (a reply time-out of 0): a command frame is 2 bytes, which
// a line that moves at all takes in 17 ms, so a transmitter that takes
// nothing for this long is not coming back.
inline constexpr std::chrono::milliseconds WRITE_LIMIT{10000};

struct SerialOptions {
    std::string device = "/dev/ttyS0";             // the usual name of COM1
    std::chrono::milliseconds replyTimeout{2000};  // 0: wait for ever
    TraceSink* trace = nullptr;                    // notes: low latency, bytes a discard drops; none: no notes
    SerialDriver* driver = nullptr;                // the driver's serial flags; none: the real driver
    // The longest wait for room to write; 0: the reply time-out, or
    // WRITE_LIMIT where that is 0. Never for ever.
    std::chrono::milliseconds writeLimit{0};
};

// The write limit in force for these options.
std::chrono::milliseconds writeLimitOf(const SerialOptions& options);

class SerialPort : public Port {
public:
    // Opens the device at once; a device that cannot be opened or is held by
    // another program throws Failure(DEVICE_UNAVAILABLE) naming it and the reason.
    SerialPort(SerialOptions options, const SignalWatch& signals, std::function<void()> beforeWait);
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Writes every byte. Where the driver's buffer is full it waits for room
    // in the program's shared wait (signals.h: the hook is served meanwhile,
    // mid-exchange), at most the write limit at a time without progress (a
    // radio end that takes nothing is Failure(DEVICE_TIMEOUT), not a hang).
    void write(std::string_view bytes) override;
    // Shows the screen (beforeWait) only when no byte is there already.
    std::uint8_t readByte() override;
    // A device that has gone while discarding is Failure(DEVICE_IO_ERROR).
    void discardInput() override;
    // All three first open the device again if it had gone; when it is still
    // not there, that is Failure(DEVICE_UNAVAILABLE), as at start-up.

private:
    void openDevice();
    [[noreturn]] void openFailed(int fd, const std::string& reason);
    void applySettings();
    void setModemLines();
    void closeDevice(bool restore) noexcept;
    void letOutputFinish() noexcept;
    void ensureOpen();
    bool readOverruns(unsigned long& sum);
    void checkOverrun();
    void forgetOverruns();
    bool takeAvailable();
    [[noreturn]] void vanished(const std::string& reason);
    void waitWritable();
    int millisecondsLeft(std::chrono::steady_clock::time_point deadline) const;
    void traceNote(const std::string& text) noexcept;
    void traceDropped();

    SerialOptions options_;
    const SignalWatch& signals_;
    std::function<void()> beforeWait_;
    int fd_ = -1;
    termios original_{};
    ReceiveBuffer received_;
    // The driver's overrun counters: whether it has them, and their sum as
    // last seen (only a change matters).
    bool countersKnown_ = true;
    unsigned long overruns_ = 0;
    LowLatency lowLatency_;
};

}  // namespace paragon::platform
