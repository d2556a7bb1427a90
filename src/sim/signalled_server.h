// signalled_server.h - the simulated radio serving its pseudo-terminal line
// until a signal ends it: the one serving loop of both the child behind
// `paragon --simulate` (child.h) and paragon-sim.
//
// Signals, the radio's only controls from outside:
//   SIGINT, SIGTERM, SIGHUP  end the serving (the kernel's SIGHUP when the
//                            program is gone, SIGTERM from the program);
//   SIGUSR1                  the power switch: the radio goes off (it stops
//                            answering) or back on, for tests of a radio
//                            that falls silent;
//   SIGUSR2                  asks for the channels to be saved, for a server
//                            that keeps them in a file.
// The signals are caught from the moment the server is made, so one sent
// right after the line's path is made known is neither lost nor fatal.
#pragma once

#include <chrono>
#include <functional>

#include "host.h"
#include "line.h"
#include "platform/pty_line.h"
#include "platform/signal_pipe.h"

namespace paragon::sim {

// The real line's pace, or as fast as the pty goes.
Pacing linePacing(bool paced, std::chrono::microseconds reaction);

class SignalledServer {
public:
    SignalledServer();

    // Called after each press of the power switch with the new state.
    std::function<void(bool poweredOn)> onPowerSwitched;
    // Called on SIGUSR2; without it the signal is ignored.
    std::function<void()> onSaveAsked;

    // Serves the radio on the line until SIGINT, SIGTERM or SIGHUP.
    void serve(const platform::PtyLine& pty, RadioLine& radio, Pacing pacing);

private:
    platform::SignalPipe signals_;
};

}  // namespace paragon::sim
