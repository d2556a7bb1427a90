// wake_up.h - a descriptor another thread makes readable, so that work it
// hands over (the encoded audio of the capture thread) wakes the program's
// poll-based wait. One eventfd: any number of signals before a take() are
// one readable state.
#pragma once

namespace paragon::platform {

class WakeUp {
public:
    WakeUp();  // throws Failure if the descriptor cannot be made
    ~WakeUp();
    WakeUp(const WakeUp&) = delete;
    WakeUp& operator=(const WakeUp&) = delete;

    int fd() const { return fd_; }
    // From any thread; never blocks.
    void signal() const;
    // Makes the descriptor unreadable again; never blocks.
    void take() const;

private:
    int fd_ = -1;
};

}  // namespace paragon::platform
