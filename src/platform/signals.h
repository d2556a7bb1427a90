// signals.h - termination signals turned into the program's normal way out.
//
// SIGINT, SIGTERM and SIGHUP are caught into a self-pipe. Every blocking wait
// of the platform layer (a key, a radio byte, a pause) polls the pipe beside
// its own descriptor and throws EndProgram when a signal has come, so the
// program leaves through main(), where the serial port and the terminal are
// restored by their owners. One SignalWatch exists per process.
#pragma once

namespace paragon::platform {

class SignalWatch {
public:
    SignalWatch();   // installs the handlers
    ~SignalWatch();  // puts the previous handlers back
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    int fd() const;  // readable once a termination signal has arrived
    // Throws EndProgram if a termination signal has arrived.
    void check() const;
    // Waits until fd is readable (true) or timeoutMs passes (false; -1 waits
    // for ever). A signal throws EndProgram. POLLHUP/POLLERR count as readable.
    bool waitReadable(int fd, int timeoutMs) const;
};

}  // namespace paragon::platform
