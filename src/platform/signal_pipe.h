// signal_pipe.h - signals turned into bytes on a self-pipe, the one safe way
// for a signal to reach a program that waits with poll().
//
// A SignalPipe catches the signals it is given; the handler writes each
// signal's number to the pipe, which a waiting loop polls beside its own
// descriptors and reads with take(). The destructor puts the previous
// handlers back. Each signal belongs to at most one SignalPipe at a time.
// SignalWatch (signals.h) is the program's; the simulated radio's serving
// loop has one of its own.
#pragma once

#include <csignal>
#include <initializer_list>
#include <vector>

namespace paragon::platform {

class SignalPipe {
public:
    // Installs the handlers; throws Failure if the pipe cannot be made.
    explicit SignalPipe(std::initializer_list<int> signals);
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    int fd() const { return readFd_; }  // readable once a signal has come
    // The signals that came since the last call, in arrival order; never waits.
    std::vector<int> take() const;

private:
    int readFd_ = -1;
    int writeFd_ = -1;
    std::vector<int> signals_;
    std::vector<struct sigaction> previous_;
};

}  // namespace paragon::platform
