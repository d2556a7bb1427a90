// sim_port.h - the simulated radio behind the program's Port interface, in
// the same process, for tests: every byte written goes to the radio at once,
// its answer waits to be read, and both directions are logged. A read with
// nothing waiting fails like a silent radio after the reply time-out; what
// the radio held back to send late arrives just after that failure, as it
// would on a cable after the program's time-out.
//
// InProcessRadio bundles a radio with a fixed calendar, its line and a port,
// ready for a test to hand the port to the code under test.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "line.h"
#include "platform/devices.h"
#include "radio.h"

namespace paragon::sim {

class SimPort : public platform::Port {
public:
    explicit SimPort(RadioLine& line) : line_(line) {}

    void write(std::string_view bytes) override;
    std::uint8_t readByte() override;  // Failure(DEVICE_TIMEOUT) when nothing waits
    void discardInput() override;
    // Bytes the line delivers unasked (noise), after whatever waits.
    void inject(std::string_view bytes) { pending_.insert(pending_.end(), bytes.begin(), bytes.end()); }

    std::string written;    // every byte written, in order
    std::string read;       // every byte taken by readByte, in order
    std::string discarded;  // every byte dropped by discardInput, in order
    // The command texts written, split at each carriage return (the status
    // request is "\"); a text not yet ended is not among them.
    std::vector<std::string> commands() const;
    std::size_t waiting() const { return pending_.size(); }

private:
    RadioLine& line_;
    std::deque<char> pending_;
};

struct InProcessRadio {
    explicit InProcessRadio(const ChannelSet& channels = startingChannels(), std::vector<Fault> faults = {})
        : radio(calendar, channels), line(radio, std::move(faults)), port(line) {}
    FixedCalendar calendar;
    Radio radio;
    RadioLine line;
    SimPort port;
};

}  // namespace paragon::sim
