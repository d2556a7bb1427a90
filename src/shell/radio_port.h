// radio_port.h - the radio's line as every mode of the program opens it: the
// serial device of --port, or, for --simulate, the simulated radio started
// on a pseudo-terminal and opened through the same serial-port code. The
// full-screen program and the one-shot commands both open it here, so what
// the line needs (its settings, its reply time-out) is set in one place.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "options.h"
#include "platform/devices.h"
#include "platform/serial.h"
#include "platform/signals.h"

namespace paragon::sim {
class SimulatorChild;
}

namespace paragon::shell {

class RadioPort {
public:
    // Opens the port at once. A port that cannot be opened is a Failure
    // (DEVICE_UNAVAILABLE) whose text is the whole report: "cannot open the
    // radio port", the device, the reason and the error number 68. A
    // simulated radio that cannot be started is its own Failure.
    RadioPort(const Options& options, const platform::SignalWatch& signals, std::function<void()> beforeWait);
    ~RadioPort();
    RadioPort(const RadioPort&) = delete;
    RadioPort& operator=(const RadioPort&) = delete;

    platform::Port& port() { return *serial_; }

private:
    std::unique_ptr<sim::SimulatorChild> simulator_;
    std::unique_ptr<platform::SerialPort> serial_;
};

}  // namespace paragon::shell
