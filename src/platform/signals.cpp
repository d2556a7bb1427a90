// signals.cpp - the program's waits on its signal pipe; see signals.h.
#include "signals.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "failure.h"

namespace paragon::platform {

namespace {

bool isTermination(int number) { return number == SIGINT || number == SIGTERM || number == SIGHUP; }

[[noreturn]] void pollFailed(int err) {
    throw Failure(DEVICE_IO_ERROR, std::string("waiting failed: ") + std::strerror(err));
}

}  // namespace

SignalWatch::SignalWatch() : pipe_{SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT} {}

void SignalWatch::drain() const {
    for (int number : pipe_.take()) {
        if (isTermination(number)) {
            // The first termination signal is kept: SIGINT (2) followed by SIGTERM (15) ends the
            // program with status 130, not 143.
            if (endingSignal_ == 0) endingSignal_ = number;
        } else if (number == SIGWINCH) {
            resized_ = true;
        } else if (number == SIGCONT) {
            resumed_ = true;
        }
    }
}

void SignalWatch::check() const {
    drain();
    if (endingSignal_ != 0) throw EndProgram{128 + endingSignal_, ""};
}

bool SignalWatch::takeResized() const {
    // Draining first counts a signal still in the pipe. A termination signal read here is only
    // stored, and the next check() throws for it.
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

bool SignalWatch::waitReadable(int fd, int timeoutMs, WaitPlace place) const {
    return wait(fd, POLLIN, timeoutMs, false, place) == Wake::READABLE;
}

bool SignalWatch::waitWritable(int fd, int timeoutMs, WaitPlace place) const {
    return wait(fd, POLLOUT, timeoutMs, false, place) == Wake::READABLE;
}

SignalWatch::Wake SignalWatch::waitForScreenOrReadable(int fd, int timeoutMs, WaitPlace place) const {
    return wait(fd, POLLIN, timeoutMs, true, place);
}

SignalWatch::Wake SignalWatch::wait(int fd, short events, int timeoutMs, bool screenEvents, WaitPlace place) const {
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
        std::vector<pollfd> fds = {{pipe_.fd(), POLLIN, 0}, {fd, events, 0}};
        WaitHook* hook = hook_;
        if (hook) {
            hook->watch(fds);
            int limit = hook->sleepLimitMs(place);
            if (limit >= 0 && (left < 0 || limit < left)) left = limit;
        }
        int ready = ::poll(fds.data(), fds.size(), left);
        if (ready < 0) {
            if (errno == EINTR) continue;  // the handler has written to the pipe, or it was another signal
            pollFailed(errno);
        }
        if (fds[0].revents != 0) continue;  // read and judged at the top
        if (hook) {
            // The hook's own descriptors, from index 2 on.
            std::vector<pollfd> its(fds.begin() + 2, fds.end());
            if (hook->serve(its, place) && screenEvents) return Wake::SCREEN_EVENT;
        }
        if (fd >= 0 && (fds[1].revents & (events | POLLHUP | POLLERR | POLLNVAL))) return Wake::READABLE;
        if (!forever && Clock::now() >= deadline) return Wake::TIMED_OUT;
    }
}

void WatchedPauser::pause(std::chrono::milliseconds length) {
    const auto deadline = std::chrono::steady_clock::now() + length;
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // Even a pause of zero length notices a termination signal.
            signals_.check();
            return;
        }
        // The cap keeps the cast within int; a pause of 2,500,000 ms becomes waits of 1,000,000,
        // 1,000,000 and about 500,000.
        signals_.waitReadable(-1, static_cast<int>(std::min<long long>(left.count(), 1'000'000)));
    }
}

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

int standardErrorColumns() {
    constexpr int USUAL = 80;
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS"); columns != nullptr) {
        char* end = nullptr;
        const long n = std::strtol(columns, &end, 10);
        if (end != columns && *end == '\0' && n > 0 && n < 10'000) return static_cast<int>(n);
    }
    return USUAL;
}

}  // namespace paragon::platform
