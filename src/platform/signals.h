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
//
// Other descriptors may be watched in the same waits through a WaitHook
// (the network servers' sockets): each wait polls the hook's descriptors
// beside its own and calls the hook when they are ready, or when the hook's
// own deadline comes, then goes on waiting for what it was waiting for. The
// hook is told where the wait stands: at the operator's turn (a key wait,
// or the server's own idle wait), where the radio line is between
// exchanges, or mid-exchange (a radio byte, a pause), where it is not.
#pragma once

#include <poll.h>

#include <chrono>
#include <vector>

#include "devices.h"
#include "signal_pipe.h"

namespace paragon::platform {

// Where a wait stands towards the radio line.
enum class WaitPlace {
    BETWEEN_EXCHANGES,  // waiting for a key (or nothing): no exchange is under way
    MID_EXCHANGE,       // waiting for a radio byte or in a pause
};

class WaitHook {
public:
    virtual ~WaitHook() = default;
    // Appends the descriptors to watch and the events wanted.
    virtual void watch(std::vector<pollfd>& fds) = 0;
    // The longest a wait at this place may sleep before the hook must be
    // called again (-1: no limit of its own).
    virtual int sleepLimitMs(WaitPlace place) = 0;
    // After each poll, with the descriptors watch() appended, their revents
    // filled in (all zero on a time-out). True when the screen was changed.
    virtual bool serve(const std::vector<pollfd>& fds, WaitPlace place) = 0;
};

class SignalWatch {
public:
    SignalWatch();  // installs the handlers; throws Failure if the pipe cannot be made
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Throws EndProgram if a termination signal has arrived (every call after
    // that one throws again, so nothing waits once the program is ending).
    // The exit status is 128 + the signal's number, as a shell reports it.
    void check() const;
    // Waits until fd is readable (true) or timeoutMs passes (false; -1 waits
    // for ever). A signal throws EndProgram. POLLHUP/POLLERR count as readable.
    bool waitReadable(int fd, int timeoutMs, WaitPlace place = WaitPlace::MID_EXCHANGE) const;
    // The same for room to write on fd (true), serving the hook meanwhile:
    // a port whose driver's buffer is full waits here like any other wait.
    // POLLHUP/POLLERR count as writable: the write that follows tells.
    bool waitWritable(int fd, int timeoutMs, WaitPlace place = WaitPlace::MID_EXCHANGE) const;

    enum class Wake { READABLE, TIMED_OUT, SCREEN_EVENT };
    // Like waitReadable, but also returns when the terminal was resized or the
    // program resumed, or when the hook changed the screen. fd -1 watches the
    // signals (and the hook) only: a pause, or the server's idle wait.
    Wake waitForScreenOrReadable(int fd, int timeoutMs, WaitPlace place) const;

    // The hook every later wait also serves; nullptr for none. The hook must
    // outlive its setting (HookSetting below undoes it). The watch is handed
    // round as const, as its waits are; the hook is what they serve.
    void setHook(WaitHook* hook) const { hook_ = hook; }

    // Whether a resize / a resume came since the last call; never throws.
    bool takeResized() const;
    bool takeResumed() const;

private:
    Wake wait(int fd, short events, int timeoutMs, bool screenEvents, WaitPlace place) const;
    void drain() const;  // reads the pipe into the flags below

    SignalPipe pipe_;  // SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT
    // What the pipe has told so far; a const wait may read the pipe.
    mutable int endingSignal_ = 0;
    mutable bool resized_ = false;
    mutable bool resumed_ = false;
    mutable WaitHook* hook_ = nullptr;
};

// Sets a hook for the life of the object, and takes it away again on every
// way out.
class HookSetting {
public:
    HookSetting(const SignalWatch& signals, WaitHook& hook) : signals_(signals) { signals_.setHook(&hook); }
    ~HookSetting() { signals_.setHook(nullptr); }
    HookSetting(const HookSetting&) = delete;
    HookSetting& operator=(const HookSetting&) = delete;

private:
    const SignalWatch& signals_;
};

// The standard pause of a program without a terminal (the one-shot
// commands, the network server run alone): a sleep that a termination
// signal ends, and that serves the hook (mid-exchange) meanwhile.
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
// The width of the terminal standard error goes to, in columns: what the
// terminal says (TIOCGWINSZ), else COLUMNS, else 80. Asked again for each
// redraw, so a resized terminal is followed.
int standardErrorColumns();

}  // namespace paragon::platform
