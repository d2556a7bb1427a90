// child.h - the simulated radio in a child process on a pseudo-terminal,
// for `paragon --simulate`: the program opens slavePath() through its real
// serial-port code, exactly as it would open a serial device.
//
// The child serves the line until it is ended: by the destructor (which ends
// and reaps it), or by the kernel when the program dies. It holds a slave
// descriptor itself (pty_line.h), so the program may close and reopen the
// path. SIGUSR1 sent to pid() switches the radio off and on again, for tests
// of a radio that stops answering.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "line.h"
#include "radio.h"

namespace paragon::platform {
class ChildProcess;
}

namespace paragon::sim {

struct SimulatorOptions {
    bool pace = true;                       // the real line rate (off: as fast as the pty goes)
    std::chrono::microseconds reaction{0};  // between a command and its reply, when paced
    ChannelSet channels = startingChannels();
    std::vector<Fault> faults;
};

class SimulatorChild {
public:
    // Makes the pseudo-terminal and starts the child; throws Failure when
    // either cannot be made.
    explicit SimulatorChild(const SimulatorOptions& options);
    ~SimulatorChild();  // ends and reaps the child
    SimulatorChild(const SimulatorChild&) = delete;
    SimulatorChild& operator=(const SimulatorChild&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    pid_t pid() const;
    bool running() const;
    // Ends the child now (the destructor does it otherwise); its exit status.
    int stop();

private:
    std::string slavePath_;
    std::unique_ptr<platform::ChildProcess> process_;
};

}  // namespace paragon::sim
