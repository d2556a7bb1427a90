// low_latency.cpp - see low_latency.h.
#include "low_latency.h"

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <cerrno>
#include <cstring>

namespace paragon::platform {

namespace {

class LinuxSerialDriver : public SerialDriver {
public:
    int getSerialFlags(int fd, int& flags) override {
        serial_struct s{};
        if (::ioctl(fd, TIOCGSERIAL, &s) != 0) return errno;
        flags = s.flags;
        return 0;
    }
    int setSerialFlags(int fd, int flags) override {
        // TIOCSSERIAL takes the whole structure: the rest as the driver has it.
        serial_struct s{};
        if (::ioctl(fd, TIOCGSERIAL, &s) != 0) return errno;
        s.flags = flags;
        if (::ioctl(fd, TIOCSSERIAL, &s) != 0) return errno;
        return 0;
    }
};

// What the operator loses where the driver will not, in the trace's words.
constexpr const char* WITHOUT = "; going on without it (a USB adapter may then hold each reply up to 16 ms)";

}  // namespace

SerialDriver& linuxSerialDriver() {
    static LinuxSerialDriver driver;
    return driver;
}

std::string LowLatency::engage(int fd, const std::string& device) {
    fd_ = fd;
    device_ = device;
    found_.reset();
    int flags = 0;
    if (int err = driver_.getSerialFlags(fd, flags); err != 0)
        return device + ": the driver offers no low-latency setting (" + std::strerror(err) + ")" + WITHOUT;
    if (flags & ASYNC_LOW_LATENCY) return device + ": low latency was on already";
    if (int err = driver_.setSerialFlags(fd, flags | ASYNC_LOW_LATENCY); err != 0)
        return device + ": the driver refused low latency (" + std::strerror(err) + ")" + WITHOUT;
    found_ = flags;
    int now = 0;
    if (driver_.getSerialFlags(fd, now) == 0 && !(now & ASYNC_LOW_LATENCY))
        return device + ": the driver took the low-latency request but does not show it" + WITHOUT;
    return device + ": low latency on (it was off; it is put back off at the end)";
}

std::string LowLatency::restore() noexcept {
    if (!found_ || fd_ < 0) return {};
    const int flags = *found_;
    found_.reset();
    const int fd = fd_;
    fd_ = -1;
    try {
        if (int err = driver_.setSerialFlags(fd, flags); err != 0)
            return device_ + ": could not put low latency back off (" + std::strerror(err) + ")";
        return device_ + ": low latency off again, as it was found";
    } catch (...) {
        return {};
    }
}

}  // namespace paragon::platform
