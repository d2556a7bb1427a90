// sim_options.h - the command line of paragon-sim, the simulated radio as a
// program of its own on a pseudo-terminal.
#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "line.h"

namespace paragon::sim {

struct SimProgramOptions {
    std::optional<std::string> channelsFile;  // --channels FILE
    bool emptyChannels = false;               // --empty
    std::optional<std::string> link;          // --link PATH
    bool pace = true;                         // --no-pace turns it off
    std::chrono::milliseconds reaction{0};    // --reaction MS
    std::chrono::milliseconds replyHold{0};   // --reply-hold MS
    std::vector<Fault> faults;                // --fault FAULT, repeatable
    std::optional<std::string> audio;         // --audio FIFO
    bool help = false;
    bool version = false;
};

struct SimUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws SimUsageError with a one-line reason.
SimProgramOptions parseSimOptions(const std::vector<std::string>& args);
// KIND:AT[:COUNT[:VALUE]], e.g. "wrong-ack:5", "silent:10", "short-frame:2:1:12".
Fault parseFault(std::string_view text);
std::string simUsageText();

}  // namespace paragon::sim
