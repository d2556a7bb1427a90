// signals.h - termination signals turned into the program's normal way out.
//
// SIGINT, SIGTERM and SIGHUP are caught into a self-pipe. Every blocking wait
// of the platform layer (a key, a radio byte, a pause) polls the pipe beside
// its own descriptor and throws EndProgram when a signal has come, so the
// program leaves through main(), where the serial port and the terminal are
// restored by their owners. One SignalWatch exists per process, and it is
// made before the terminal is taken.
//
// Two more signals go through the same pipe for the presenter: SIGWINCH (the
// terminal was resized) and SIGCONT (the program was resumed after Ctrl-Z,
// the terminal may show anything). They never end a wait of waitReadable();
// waitForScreenOrReadable() returns on them so the screen can be redrawn.
// Ctrl-Z itself (SIGTSTP) is left to the curses library, which puts the
// terminal back for the shell and takes it again on resuming.
#pragma once

#include <chrono>

#include "devices.h"
#include "signal_pipe.h"

namespace paragon::platform {

class SignalWatch {
public:
    SignalWatch();  // installs the handlers; throws Failure if the pipe cannot be made
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    int fd() const;  // readable once a signal has arrived
    // Throws EndProgram if a termination signal has arrived (every call after
    // that one throws again, so nothing waits once the program is ending).
    // The exit status is 128 + the signal's number, as a shell reports it.
    void check() const;
    // Waits until fd is readable (true) or timeoutMs passes (false; -1 waits
    // for ever). A signal throws EndProgram. POLLHUP/POLLERR count as readable.
    bool waitReadable(int fd, int timeoutMs) const;

    enum class Wake { READABLE, TIMED_OUT, SCREEN_EVENT };
    // Like waitReadable, but also returns when the terminal was resized or the
    // program resumed. fd -1 watches the signals only (a pause).
    Wake waitForScreenOrReadable(int fd, int timeoutMs) const;

    // Whether a resize / a resume came since the last call; never throws.
    bool takeResized() const;
    bool takeResumed() const;

private:
    Wake wait(int fd, int timeoutMs, bool screenEvents) const;
    void drain() const;  // reads the pipe into the flags below

    SignalPipe pipe_;  // SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT
    // What the pipe has told so far; a const wait may read the pipe.
    mutable int endingSignal_ = 0;
    mutable bool resized_ = false;
    mutable bool resumed_ = false;
};

// The standard pause of a program without a terminal (the one-shot
// commands): a sleep that a termination signal ends.
class WatchedPauser : public Pauser {
public:
    explicit WatchedPauser(const SignalWatch& signals) : signals_(signals) {}
    void pause(std::chrono::milliseconds length) override;

private:
    const SignalWatch& signals_;
};

// Whether the program's standard error goes to a terminal (a progress bar
// then), or to a file or pipe (plain lines).
bool standardErrorIsTerminal();

}  // namespace paragon::platform
