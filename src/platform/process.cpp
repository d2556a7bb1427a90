// process.cpp - see process.h.
#include "process.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "failure.h"

namespace paragon::platform {

namespace {

// Every signal a parent may have taken over; the child starts from the defaults.
constexpr int RESET_IN_CHILD[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGCONT,
                                  SIGUSR1, SIGUSR2, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU};

int shellStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

void becomeChild(pid_t parent) {
    for (int number : RESET_IN_CHILD) std::signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Out of the terminal's foreground group: keys like Ctrl-C are the program's.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before the line above took effect.
    if (getppid() != parent) _exit(0);
}

}  // namespace

ChildProcess::ChildProcess(const std::function<int()>& body) {
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0)
        throw Failure(DEVICE_UNAVAILABLE, std::string("cannot start a process: ") + std::strerror(errno));
    if (pid_ > 0) return;
    int result = 1;
    try {
        becomeChild(parent);
        result = body();
    } catch (...) {
        result = 1;
    }
    // _exit: the parent's buffers, atexit handlers and destructors are the parent's.
    _exit(result);
}

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::running() {
    if (reaped_ || pid_ <= 0) return false;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        reaped_ = true;
        status_ = r == pid_ ? shellStatus(status) : 1;
        return false;
    }
    return true;
}

void ChildProcess::signal(int number) const {
    if (!reaped_ && pid_ > 0) ::kill(pid_, number);
}

// A child that does not end on SIGTERM within two seconds (stuck in a
// write nobody reads, say) is killed: the program must never hang on its exit.
int ChildProcess::stop() {
    if (reaped_ || pid_ <= 0) return status_;
    ::kill(pid_, SIGTERM);
    int status = 0;
    pid_t r = 0;
    for (int tries = 0; tries < 400 && r == 0; ++tries) {
        r = waitpid(pid_, &status, WNOHANG);
        if (r < 0 && errno == EINTR) r = 0;
        if (r == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (r == 0) {
        ::kill(pid_, SIGKILL);
        do {
            r = waitpid(pid_, &status, 0);
        } while (r < 0 && errno == EINTR);
    }
    reaped_ = true;
    status_ = r == pid_ ? shellStatus(status) : 1;
    return status_;
}

namespace {

constexpr int SERVED[] = {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2};

// The write end of the pipe, for the handler: the one value a handler can reach.
std::atomic<int> servePipe{-1};

extern "C" void onServeSignal(int number) {
    int savedErrno = errno;
    unsigned char byte = static_cast<unsigned char>(number);
    int fd = servePipe.load();
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
        // A full pipe has told enough already.
    }
    errno = savedErrno;
}

}  // namespace

ServeSignals::ServeSignals() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        throw Failure(DEVICE_UNAVAILABLE, std::string("cannot make the signal pipe: ") + std::strerror(errno));
    readFd_ = fds[0];
    writeFd_ = fds[1];
    servePipe.store(writeFd_);
    struct sigaction action{};
    action.sa_handler = onServeSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < WATCHED; ++i) sigaction(SERVED[i], &action, &previous_[i]);
}

ServeSignals::~ServeSignals() {
    for (int i = 0; i < WATCHED; ++i) sigaction(SERVED[i], &previous_[i], nullptr);
    servePipe.store(-1);
    ::close(readFd_);
    ::close(writeFd_);
}

std::vector<int> ServeSignals::take() {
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
