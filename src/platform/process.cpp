// process.cpp - see process.h.
#include "process.h"

#include <cerrno>
#include <chrono>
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
constexpr int RESET_IN_CHILD[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGWINCH, SIGCONT,
                                  SIGUSR1, SIGUSR2, SIGPIPE, SIGTSTP, SIGTTIN,  SIGTTOU};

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
    if (pid_ < 0) throw Failure(DEVICE_UNAVAILABLE, std::string("cannot start a process: ") + std::strerror(errno));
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

}  // namespace paragon::platform
