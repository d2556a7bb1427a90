// options.h - the command line. With no option the program behaves as the
// radio's control program always has: COM1 (here /dev/ttyS0), the standard
// pause, the screen image paragon.bsv, drives A to D in the current
// directory. Each option changes one of those fixed choices.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/socket.h"

namespace paragon::shell {

struct Options {
    std::string port = "/dev/ttyS0";  // the usual name of COM1
    bool simulate = false;
    std::chrono::milliseconds pause{1000};
    std::chrono::milliseconds replyTimeout{2000};  // 0 waits for ever
    std::optional<std::string> image;              // default: see main program
    std::array<std::string, 4> drives{".", ".", ".", "."};  // A..D
    std::optional<std::string> trace;              // --trace FILE: the wire trace; none: no trace
    // The network server: `paragon serve` runs it alone, without a screen;
    // --listen adds it to the full screen.
    bool serve = false;
    std::optional<platform::ListenAddress> listen;  // serve: 127.0.0.1:4532 if not given
    std::chrono::milliseconds statusAge{1000};      // a get is answered from a status younger than this
    bool help = false;
    bool version = false;
};

// A bad option or value; its text is the one-line error (exit status 2).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Options parseOptions(const std::vector<std::string>& args);  // args without the program name
std::string usageText();
std::string versionText();

}  // namespace paragon::shell
