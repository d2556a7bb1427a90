// options.cpp - see options.h.
#include "options.h"

#include <cctype>
#include <charconv>
#include <limits>

#include "paragon_version.h"

namespace paragon::shell {

namespace {

// Milliseconds: a whole number from 0 to one hour; anything else is refused.
std::chrono::milliseconds parseMilliseconds(const std::string& option, const std::string& value) {
    long long ms = -1;
    const char* first = value.data();
    const char* last = first + value.size();
    auto [ptr, ec] = std::from_chars(first, last, ms);
    if (value.empty() || ec != std::errc() || ptr != last || ms < 0 || ms > 3'600'000)
        throw UsageError(option + ": '" + value + "' is not a number of milliseconds from 0 to 3600000");
    return std::chrono::milliseconds(ms);
}

void parseDrive(const std::string& value, std::array<std::string, 4>& drives) {
    if (value.size() < 3 || value[1] != '=')
        throw UsageError("--drive: '" + value + "' is not of the form L=DIRECTORY");
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    if (letter < 'A' || letter > 'D')
        throw UsageError("--drive: the drive letter must be A, B, C or D, not '" + value.substr(0, 1) + "'");
    drives[letter - 'A'] = value.substr(2);
}

// [ADDR:]PORT; the address alone defaults to loopback, as the protocol has
// no authentication.
platform::ListenAddress parseListen(const std::string& value) {
    auto a = platform::parseListenAddress(value);
    if (!a) throw UsageError("--listen: '" + value + "' is not [ADDRESS:]PORT with a numeric address and a port 0..65535");
    return *a;
}

}  // namespace

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        auto needValue = [&]() -> std::string {
            if (inlineValue) return value;
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            return args[++i];
        };
        auto noValue = [&] {
            if (inlineValue) throw UsageError(arg + " takes no value");
        };
        if (arg == "--port") {
            o.port = needValue();
            if (o.port.empty()) throw UsageError("--port needs a device name");
        } else if (arg == "--simulate") {
            noValue();
            o.simulate = true;
        } else if (arg == "--pause") {
            o.pause = parseMilliseconds(arg, needValue());
        } else if (arg == "--reply-timeout") {
            o.replyTimeout = parseMilliseconds(arg, needValue());
        } else if (arg == "--image") {
            o.image = needValue();
            if (o.image->empty()) throw UsageError("--image needs a file name");
        } else if (arg == "--trace") {
            o.trace = needValue();
            if (o.trace->empty()) throw UsageError("--trace needs a file name");
        } else if (arg == "--drive") {
            parseDrive(needValue(), o.drives);
        } else if (arg == "--listen") {
            o.listen = parseListen(needValue());
        } else if (arg == "--status-age") {
            o.statusAge = parseMilliseconds(arg, needValue());
        } else if (arg == "serve" && !o.serve) {
            o.serve = true;
        } else if (arg == "--help" || arg == "-h") {
            noValue();
            o.help = true;
        } else if (arg == "--version") {
            noValue();
            o.version = true;
        } else {
            throw UsageError("unknown option '" + args[i] + "' (try --help)");
        }
    }
    return o;
}

std::string usageText() {
    return "Usage: paragon [OPTION]...\n"
           "       paragon serve [OPTION]...\n"
           "Remote control for the PARAGON HF transceiver on a serial line.\n"
           "serve: share the radio with the station's programs over the radio-control\n"
           "network protocol (TCP port 4532), without a screen.\n"
           "\n"
           "  --port DEVICE         serial device of the radio (default /dev/ttyS0)\n"
           "  --simulate            talk to the built-in simulated radio instead\n"
           "  --pause MS            length of the standard pause (default 1000)\n"
           "  --reply-timeout MS    longest wait for a byte from the radio,\n"
           "                        0 waits for ever (default 2000)\n"
           "  --image FILE          screen image of the main screen (default\n"
           "                        paragon.bsv here, else the installed one)\n"
           "  --drive L=DIR         drive letter A..D for memory-table files\n"
           "                        (default: all four are the current directory)\n"
           "  --trace FILE          append every exchange with the radio to FILE\n"
           "                        (times in ms since the start; see the README)\n"
           "  --listen [ADDR:]PORT  serve the network protocol there (default\n"
           "                        address 127.0.0.1; serve: 127.0.0.1:4532)\n"
           "  --status-age MS       answer a client's get from a status read\n"
           "                        younger than this (default 1000)\n"
           "  --help                show this text\n"
           "  --version             show the version\n";
}

std::string versionText() {
    std::string text = "paragon ";
    text += VERSION_TEXT;
    text += '\n';
    return text;
}

}  // namespace paragon::shell
