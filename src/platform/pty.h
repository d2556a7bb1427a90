// pty.h - a pseudo-terminal pair, the stand-in for a serial cable to the
// simulated radio. The master side is the radio's end; the slave's path is
// opened by the program exactly like a serial device.
#pragma once

#include <string>

namespace paragon::platform {

class PseudoTerminal {
public:
    PseudoTerminal();   // opens a master with a raw slave; throws Failure
    ~PseudoTerminal();  // closes the master (the slave side then sees a hang-up)
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int masterFd() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }
    // Gives up ownership of the master descriptor (for a child process).
    int release();

private:
    int master_ = -1;
    std::string slavePath_;
};

}  // namespace paragon::platform
