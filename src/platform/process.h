// process.h - child processes, and the signals of a process that serves a
// line (the simulated radio).
//
// ChildProcess runs a function in a forked copy of this process; that is how
// the program starts its simulated radio. The child leaves the terminal's
// process group, so a Ctrl-C at the terminal reaches only the program, which
// then ends the child itself; it puts the default signal handlers back (the
// parent's handlers write into the parent's pipes); and the kernel ends it
// when the parent dies, so no orphaned radio keeps a pseudo-terminal busy.
// The destructor ends the child (SIGTERM) and reaps it.
//
// ServeSignals turns SIGINT, SIGTERM, SIGHUP, SIGUSR1 and SIGUSR2 into bytes
// on a self-pipe that a serving loop polls beside its line. It is for a
// process that has no SignalWatch (signals.h): one of the two per process.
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

class ServeSignals {
public:
    ServeSignals();   // installs the handlers; throws Failure if the pipe cannot be made
    ~ServeSignals();  // puts the previous handlers back
    ServeSignals(const ServeSignals&) = delete;
    ServeSignals& operator=(const ServeSignals&) = delete;

    int fd() const { return readFd_; }  // readable once a signal has come
    // The signals that came since the last call, in arrival order; never waits.
    std::vector<int> take();

private:
    static constexpr int WATCHED = 5;
    int readFd_ = -1;
    int writeFd_ = -1;
    struct sigaction previous_[WATCHED] = {};
};

}  // namespace paragon::platform
