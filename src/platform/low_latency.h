// low_latency.h - asking a serial driver to pass received bytes on at once.
//
// Many USB serial adapters gather received bytes and hand them to the host
// only when their latency timer runs out, up to 16 ms after the first. The
// radio answers every command with one acknowledgement byte, and the next
// command waits for it, so that delay is paid once per command: some 30 s on
// a load of all 64 channels. Linux drivers that have the choice offer it as
// the ASYNC_LOW_LATENCY serial flag (TIOCGSERIAL / TIOCSSERIAL).
//
// Principles of operation: on each open, LowLatency reads the driver's
// flags and, where the flag is off, sets it and reads the flags back; on each
// close (the end of the program, or a device that has gone, before it is
// opened again) it puts back the flags it found. A driver that has no such
// setting (a pseudo-terminal, a built-in UART's driver answering ENOTTY or
// EINVAL) or refuses it (EPERM) costs nothing but the delay: the program
// goes on, and the outcome is reported as a sentence for the wire trace.
//
// The driver calls sit behind SerialDriver, so a test can see the request
// and the restore without an adapter.
#pragma once

#include <optional>
#include <string>

namespace paragon::platform {

class SerialDriver {
public:
    virtual ~SerialDriver() = default;
    // The driver's serial flags (ASYNC_*): 0 and the flags, or the errno
    // the driver answered with.
    virtual int getSerialFlags(int fd, int& flags) = 0;
    // Sets them, the driver's other serial settings unchanged: 0 or errno.
    virtual int setSerialFlags(int fd, int flags) = 0;
};

// The real driver, through ioctl. It keeps no state.
SerialDriver& linuxSerialDriver();

class LowLatency {
public:
    explicit LowLatency(SerialDriver& driver) : driver_(driver) {}

    // Asks for low latency on a descriptor just opened; what came of it.
    std::string engage(int fd, const std::string& device);
    // Puts back the flags engage found, if it changed them; what came of it
    // (empty when there was nothing to put back). Never throws.
    std::string restore() noexcept;

private:
    SerialDriver& driver_;
    int fd_ = -1;
    std::string device_;
    std::optional<int> found_;  // the flags before engage changed them
};

}  // namespace paragon::platform
