// wake_up.cpp - see wake_up.h.
#include "wake_up.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "failure.h"

namespace paragon::platform {

WakeUp::WakeUp() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (fd_ < 0)
        throw Failure(DEVICE_UNAVAILABLE, std::string("cannot make a wake-up descriptor: ") + std::strerror(errno));
}

WakeUp::~WakeUp() { ::close(fd_); }

void WakeUp::signal() const {
    const std::uint64_t one = 1;
    // Full (2^64 - 2 signals untaken) only in theory; readable either way.
    [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
}

void WakeUp::take() const {
    std::uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(fd_, &count, sizeof count);
}

}  // namespace paragon::platform
