// signal_pipe.cpp - see signal_pipe.h.
#include "signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "failure.h"

namespace paragon::platform {

namespace {

// The write end of the pipe each signal goes to. A signal handler can reach
// nothing but process-wide state, and a lock-free value is all it may touch.
std::atomic<int> pipeOf[NSIG];
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free value");

extern "C" void onSignal(int number) {
    int savedErrno = errno;
    unsigned char byte = static_cast<unsigned char>(number);
    int fd = number > 0 && number < NSIG ? pipeOf[number].load() : -1;
    // A full pipe already says enough; the byte may then be dropped.
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
    }
    errno = savedErrno;
}

}  // namespace

SignalPipe::SignalPipe(std::initializer_list<int> signals) : signals_(signals), previous_(signals.size()) {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        throw Failure(DEVICE_UNAVAILABLE, std::string("cannot make the signal pipe: ") + std::strerror(errno));
    readFd_ = fds[0];
    writeFd_ = fds[1];

    struct sigaction action {};
    action.sa_handler = onSignal;
    // Restart the calls that allow it; poll() still returns EINTR, and every
    // wait looks at the pipe.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int number : signals_) sigaddset(&action.sa_mask, number);
    for (std::size_t i = 0; i < signals_.size(); ++i) {
        pipeOf[signals_[i]].store(writeFd_);
        sigaction(signals_[i], &action, &previous_[i]);
    }
}

SignalPipe::~SignalPipe() {
    for (std::size_t i = 0; i < signals_.size(); ++i) {
        sigaction(signals_[i], &previous_[i], nullptr);
        pipeOf[signals_[i]].store(-1);
    }
    ::close(readFd_);
    ::close(writeFd_);
}

std::vector<int> SignalPipe::take() const {
    std::vector<int> out;
    unsigned char bytes[64];
    for (;;) {
        ssize_t n = ::read(readFd_, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) out.push_back(bytes[i]);
    }
    return out;
}

}  // namespace paragon::platform
