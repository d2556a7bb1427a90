// serial.h - the radio port: a POSIX serial device driven through termios.
//
// Principles of operation: one SerialPort object owns the descriptor. It
// opens the device with O_NOCTTY, takes exclusive use of it (flock and
// TIOCEXCL), remembers the original settings, and sets 1200 baud, 8 data
// bits, no parity, 1 stop bit, raw, no flow control, CLOCAL, CREAD, HUPCL,
// with DTR asserted and RTS off. The destructor restores the original
// settings, unlocks and closes, on every way out. Line errors are marked by
// the driver (INPCK + PARMRK) and undone here; they, an overrun, a vanished
// device or a reply time-out make readByte() throw Failure. After a vanished
// device the next exchange opens the device again with every setting
// re-applied, so plugging an adapter back in recovers without a restart.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "devices.h"
#include "signals.h"

namespace paragon::platform {

struct SerialOptions {
    std::string device = "/dev/ttyS0";  // the usual name of COM1
    std::chrono::milliseconds replyTimeout{2000};  // 0: wait for ever
};

class SerialPort : public Port {
public:
    // Opens the device at once; a device that cannot be opened or is held by
    // another program throws Failure(DEVICE_UNAVAILABLE) naming it and the reason.
    SerialPort(SerialOptions options, const SignalWatch& signals, std::function<void()> beforeWait);
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    void write(std::string_view bytes) override;
    std::uint8_t readByte() override;
};

}  // namespace paragon::platform
