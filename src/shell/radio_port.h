// radio_port.h - the radio's line as every mode of the program opens it: the
// serial device of --port, or, for --simulate, the simulated radio started
// on a pseudo-terminal and opened through the same serial-port code; with
// --trace, the wire trace's file opened first and every byte, note and
// failure of the line written to it. The full-screen program and the
// one-shot commands both open it here, so what the line needs (its
// settings, its reply time-out, its trace) is set in one place.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "options.h"
#include "platform/devices.h"
#include "platform/failure.h"
#include "platform/serial.h"
#include "platform/signals.h"
#include "platform/trace_file.h"
#include "platform/tracing_port.h"

namespace paragon::sim {
class SimulatorChild;
}

namespace paragon::shell {

class RadioPort {
public:
    // Opens it all at once; each failure's text is the whole report. A trace
    // file that cannot be opened is a SettingRefused (traceFailureText); a simulated
    // radio that cannot be started is its own; a port that cannot be opened
    // is DEVICE_UNAVAILABLE: "cannot open the radio port", the device, the
    // reason and the error number 68.
    RadioPort(const Options& options, const platform::SignalWatch& signals, std::function<void()> beforeWait);
    ~RadioPort();
    RadioPort(const RadioPort&) = delete;
    RadioPort& operator=(const RadioPort&) = delete;

    // The line, through the trace when there is one.
    platform::Port& port();
    // The wire trace's notes for the radio layer; none without --trace.
    platform::TraceSink* trace();

private:
    std::unique_ptr<platform::TraceFile> traceFile_;
    std::unique_ptr<sim::SimulatorChild> simulator_;
    std::unique_ptr<platform::SerialPort> serial_;
    std::optional<platform::TracingPort> traced_;  // goes first, writing what it still holds
};

// The report of a RadioPort that could not be made, as every mode prints it:
// a port that cannot be opened gets the hint that lists the ports; the trace
// file's and the simulated radio's failures say what they are.
std::string openFailureText(const platform::Failure& failure);

// A trace file that cannot be opened, with the cure: for a service (which
// systemd tells its log folder, logsDirectory) the one folder it may write.
std::string traceFailureText(const platform::Failure& failure, const std::string& logsDirectory);

}  // namespace paragon::shell
