// radio_port.cpp - see radio_port.h.
#include "radio_port.h"

#include <utility>

#include "platform/failure.h"
#include "sim/child.h"

namespace paragon::shell {

RadioPort::RadioPort(const Options& options, const platform::SignalWatch& signals,
                     std::function<void()> beforeWait) {
    std::string device = options.port;
    if (options.simulate) {
        simulator_ = std::make_unique<sim::SimulatorChild>(sim::SimulatorOptions{});
        device = simulator_->slavePath();
    }
    try {
        serial_ = std::make_unique<platform::SerialPort>(platform::SerialOptions{device, options.replyTimeout},
                                                         signals, std::move(beforeWait));
    } catch (const platform::Failure& f) {
        // The reason names the device and what the system said about it.
        throw platform::Failure(platform::DEVICE_UNAVAILABLE,
                                "cannot open the radio port " + std::string(f.what()) + " (error " +
                                    std::to_string(platform::DEVICE_UNAVAILABLE) + ", device unavailable)");
    }
}

RadioPort::~RadioPort() = default;

}  // namespace paragon::shell
