// signals.cpp - the self-pipe behind SignalWatch; see signals.h.
#include "signals.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "failure.h"

namespace paragon::platform {

namespace {

constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT};

// The write end of the pipe, for the handler. A signal handler can reach
// nothing but process-wide state; there is one SignalWatch per process, and
// this is the one value it shares with its handler.
std::atomic<int> handlerPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch a lock-free value");

extern "C" void onSignal(int number) {
    int savedErrno = errno;
    unsigned char byte = static_cast<unsigned char>(number);
    int fd = handlerPipe.load();
    // A full pipe already says enough; the byte may then be dropped.
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
    }
    errno = savedErrno;
}

bool isTermination(int number) { return number == SIGINT || number == SIGTERM || number == SIGHUP; }

[[noreturn]] void pollFailed(int err) {
    throw Failure(DEVICE_IO_ERROR, std::string("waiting failed: ") + std::strerror(err));
}

}  // namespace

SignalWatch::SignalWatch() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        throw Failure(DEVICE_UNAVAILABLE, std::string("cannot make the signal pipe: ") + std::strerror(errno));
    readFd_ = fds[0];
    writeFd_ = fds[1];
    handlerPipe.store(writeFd_);

    struct sigaction action{};
    action.sa_handler = onSignal;
    // Restart the calls that allow it; poll() still returns EINTR, and every
    // wait looks at the pipe.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int number : SIGNALS) sigaddset(&action.sa_mask, number);
    for (int i = 0; i < WATCHED; ++i) sigaction(SIGNALS[i], &action, &previous_[i]);
}

SignalWatch::~SignalWatch() {
    for (int i = 0; i < WATCHED; ++i) sigaction(SIGNALS[i], &previous_[i], nullptr);
    handlerPipe.store(-1);
    ::close(readFd_);
    ::close(writeFd_);
}

int SignalWatch::fd() const { return readFd_; }

void SignalWatch::drain() const {
    unsigned char bytes[64];
    for (;;) {
        ssize_t n = ::read(readFd_, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) {
            int number = bytes[i];
            if (isTermination(number)) {
                if (endingSignal_ == 0) endingSignal_ = number;
            } else if (number == SIGWINCH) {
                resized_ = true;
            } else if (number == SIGCONT) {
                resumed_ = true;
            }
        }
    }
}

void SignalWatch::check() const {
    drain();
    if (endingSignal_ != 0) throw EndProgram{128 + endingSignal_, ""};
}

bool SignalWatch::takeResized() const {
    drain();
    bool was = resized_;
    resized_ = false;
    return was;
}

bool SignalWatch::takeResumed() const {
    drain();
    bool was = resumed_;
    resumed_ = false;
    return was;
}

bool SignalWatch::waitReadable(int fd, int timeoutMs) const {
    return wait(fd, timeoutMs, false) == Wake::READABLE;
}

SignalWatch::Wake SignalWatch::waitForScreenOrReadable(int fd, int timeoutMs) const {
    return wait(fd, timeoutMs, true);
}

SignalWatch::Wake SignalWatch::wait(int fd, int timeoutMs, bool screenEvents) const {
    using Clock = std::chrono::steady_clock;
    const bool forever = timeoutMs < 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    for (;;) {
        check();
        if (screenEvents && (resized_ || resumed_)) return Wake::SCREEN_EVENT;
        int left = -1;
        if (!forever) {
            auto rest = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            left = rest > 0 ? static_cast<int>(rest) : 0;
        }
        pollfd fds[2] = {{readFd_, POLLIN, 0}, {fd, POLLIN, 0}};
        int ready = ::poll(fds, 2, left);
        if (ready < 0) {
            if (errno == EINTR) continue;  // the handler has written to the pipe, or it was another signal
            pollFailed(errno);
        }
        if (fds[0].revents != 0) continue;  // read and judged at the top
        if (fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return Wake::READABLE;
        if (ready == 0 && !forever && Clock::now() >= deadline) return Wake::TIMED_OUT;
    }
}

}  // namespace paragon::platform
