// process.h - child processes.
//
// ChildProcess runs a function in a forked copy of this process; that is how
// the program starts its simulated radio. The child leaves the terminal's
// process group, so a Ctrl-C at the terminal reaches only the program, which
// then ends the child itself; it puts the default signal handlers back (the
// parent's handlers write into the parent's pipes); and the kernel ends it
// when the parent dies, so no orphaned radio keeps a pseudo-terminal busy.
// The destructor ends the child (SIGTERM) and reaps it.
#pragma once

#include <csignal>
#include <functional>
#include <vector>

#include <sys/types.h>

namespace paragon::platform {

class ChildProcess {
public:
    // Forks; the child runs body and exits with its result (1 if it throws),
    // never returning into the caller's code. Throws Failure if no process
    // can be made.
    explicit ChildProcess(const std::function<int()>& body);
    ~ChildProcess();  // stop()
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // True while the child has not ended (reaps it when it has).
    bool running();
    void signal(int number) const;
    // Ends the child with SIGTERM if it still runs and waits for it; the exit
    // status as a shell reports it (128 + signal for a killed child).
    int stop();

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

}  // namespace paragon::platform
