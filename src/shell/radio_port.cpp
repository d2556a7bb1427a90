// radio_port.cpp - see radio_port.h.
#include "radio_port.h"

#include <utility>

#include "platform/failure.h"
#include "platform/install_paths.h"
#include "sim/child.h"

namespace paragon::shell {

RadioPort::RadioPort(const Options& options, const platform::SignalWatch& signals, std::function<void()> beforeWait) {
    // The trace first, so that a file that cannot be opened ends the program
    // before anything else, and the port's opening is in the trace.
    if (options.trace) {
        try {
            traceFile_ = std::make_unique<platform::TraceFile>(*options.trace);
        } catch (const platform::Failure& f) {
            throw SettingRefused(traceFailureText(f, platform::serviceLogsDirectory()) +
                                 settingOrigin(options, "trace"));
        }
    }
    std::string device = options.port;
    if (options.simulate) {
        simulator_ = std::make_unique<sim::SimulatorChild>(sim::SimulatorOptions{});
        device = simulator_->slavePath();
    }
    if (traceFile_) traceFile_->note("radio port " + device + (options.simulate ? " (the simulated radio)" : ""));
    try {
        platform::SerialOptions serial{device, options.replyTimeout};
        serial.trace = traceFile_.get();
        serial_ = std::make_unique<platform::SerialPort>(serial, signals, std::move(beforeWait));
    } catch (const platform::Failure& f) {
        platform::traceFailure(traceFile_.get(), "open", f);
        // The reason names the device and what the system said about it.
        throw platform::Failure(platform::DEVICE_UNAVAILABLE,
                                "cannot open the radio port " + std::string(f.what()) + " (error " +
                                    std::to_string(platform::DEVICE_UNAVAILABLE) + ", device unavailable)");
    }
    // Every byte to and from the radio passes the trace, when there is one.
    if (traceFile_) traced_.emplace(*serial_, *traceFile_);
}

RadioPort::~RadioPort() = default;

platform::Port& RadioPort::port() {
    return traced_ ? static_cast<platform::Port&>(*traced_) : static_cast<platform::Port&>(*serial_);
}

platform::TraceSink* RadioPort::trace() { return traced_ ? &*traced_ : nullptr; }

std::string traceFailureText(const platform::Failure& failure, const std::string& logsDirectory) {
    std::string text = std::string(failure.what()) + "; give trace a file in a folder this user may write";
    if (!logsDirectory.empty()) text += " (the service may write only under " + logsDirectory + ")";
    return text;
}

std::string openFailureText(const platform::Failure& f) {
    return f.number() == platform::DEVICE_UNAVAILABLE ? std::string(f.what()) + "; `paragon ports` lists the ports"
                                                      : std::string(f.what());
}

}  // namespace paragon::shell
