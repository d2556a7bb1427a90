// signalled_server.cpp - see signalled_server.h.
#include "signalled_server.h"

#include <csignal>

namespace paragon::sim {

// Turns signals into controls of a running radio: the callback handed to serveLine takes the
// signal numbers caught so far, switches the power or calls a hook, and its false result ends the
// serving.
Pacing linePacing(bool paced, std::chrono::microseconds reaction) {
    return Pacing{paced ? LINE_BYTE_TIME : std::chrono::microseconds{0}, reaction};
}

SignalledServer::SignalledServer() : signals_{SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2} {}

void SignalledServer::serve(const platform::PtyLine& pty, RadioLine& radio, Pacing pacing) {
    serveLine(pty, radio, pacing, signals_.fd(), [&] {
        for (int number : signals_.take()) {
            if (number == SIGUSR1) {
                if (radio.poweredOn())
                    radio.powerOff();
                else
                    radio.powerOn();
                if (onPowerSwitched) onPowerSwitched(radio.poweredOn());
            } else if (number == SIGUSR2) {
                if (onSaveAsked) onSaveAsked();
            } else {
                // Numbers left in the same batch are dropped, so a SIGUSR2 behind a SIGTERM calls
                // no hook.
                return false;
            }
        }
        return true;
    });
}

}  // namespace paragon::sim
