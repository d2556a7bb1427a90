// options.h - the command line and the settings file share one table of
// options. With no option the program behaves as the radio's control program
// always has: COM1 (here /dev/ttyS0), the standard pause, the screen image
// paragon.bsv, drives A to D in the current directory. Each option changes
// one of those fixed choices.
//
// Every option is one row of OPTIONS (options.cpp): its long name, its
// value, its help line, whether the settings file may hold it, and which
// subcommands take it.
// The words that are not options (the subcommand and its arguments) are kept
// in order, so options may stand before, between or after them:
// `paragon --port P status` and `paragon status --port P` are the same.
#pragma once

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_colours.h"
#include "platform/socket.h"

namespace paragon::shell {

struct Options {
    std::string port = "/dev/ttyS0";  // the usual name of COM1
    bool simulate = false;
    std::chrono::milliseconds pause{1000};
    std::chrono::milliseconds replyTimeout{2000};           // 0 waits for ever
    std::optional<std::string> image;                       // default: see main program
    std::array<std::string, 4> drives{".", ".", ".", "."};  // A..D
    std::optional<std::string> trace;                       // --trace FILE: the wire trace; none: no trace
    // The network server: `paragon serve` runs it alone, without a screen;
    // --listen adds it to the full screen.
    std::optional<platform::ListenAddress> listen;  // serve: 127.0.0.1:4532 if not given
    std::chrono::milliseconds statusAge{1000};      // a get is answered from a status younger than this
    // The browser remote, in both modes: none unless asked for.
    std::optional<platform::ListenAddress> web;
    bool webHttps = false;  // HTTPS also on loopback (beyond it, always)
    // --audio DEVICE: the ALSA capture device of the radio's receive audio,
    // for the pages; none: nothing is opened.
    std::optional<std::string> audio;
    bool renewToken = false;  // web-token --new
    // --config FILE: the settings file named for this run (a service's file
    // under /etc); none: the user's own, which may be absent.
    std::optional<std::string> config;
    // The full screen's colours: legible, or the PC's own.
    platform::Palette palette = platform::Palette::LEGIBLE;
    bool help = false;
    bool version = false;
    bool printConfig = false;

    // One-shot commands.
    bool json = false;                 // status: one JSON object
    bool quiet = false;                // no progress output
    std::optional<std::string> since;  // memory load: the table the radio holds now
    bool skipBad = false;              // memory import: leave out the bad rows
    bool csv = false;                  // memory export/import: the CSV form

    // The subcommand and its arguments, in order.
    std::vector<std::string> words;
    // Where each setting came from ("command line", "FILE:LINE"); a setting
    // not in the map has its default. Keyed by originKey().
    std::map<std::string, std::string> origin;
    // The options given on the command line, by name, for the subcommand's
    // check that it takes them.
    std::vector<std::string> given;
};

// A bad option or value; its text is the one-line error (exit status 2).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A setting the system refused when it was used: a port below 1024
// without the privilege, an address that is not this machine's, a trace
// file that cannot be written. Exit status 2 as for bad usage, which a
// service's unit does not restart for: it stays wrong until it is mended.
// Its text names the cause, the cure, and where the setting came from.
struct SettingRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where the setting of an option came from, for a SettingRefused's text:
// " (listen = ..., /etc/paragon/serve.conf:15)"; "" for the command line.
std::string settingOrigin(const Options& options, std::string_view name);

struct OptionRow {
    std::string_view name;       // the long name without "--"
    std::string_view valueName;  // "" for an option without a value
    std::string_view help;
    bool inSettingsFile;  // may stand in paragon.conf
    // The subcommands that take it, separated by "|"; "" for every mode
    // (the full-screen program and every subcommand), "-" for the
    // full-screen program alone.
    std::string_view commands;
    void (*apply)(Options& options, const std::string& value);
    // The values in force, for --print-config (one per line of the listing).
    std::vector<std::string> (*show)(const Options& options);
    // --no-NAME: takes back what the settings file set, as if it had no line
    // for it; null where the option cannot be turned off.
    void (*unset)(Options& options) = nullptr;
};

const OptionRow* findOption(std::string_view name);
// The key of Options::origin for a value of an option: the option's name,
// or "drive A" .. "drive D" for the drive letters, each its own setting.
std::string originKey(const OptionRow& option, const std::string& value);

// Applies one option by its name with its value ("" for a flag) and notes
// where it came from.
void applyOption(Options& options, const OptionRow& option, const std::string& value, const std::string& source);

// The command line (without the program name) over the options given.
// The command line wins over the settings file: --port DEVICE there also
// turns off a simulate of the file; --port and --simulate both on the command
// line name two radios, a UsageError.
void applyArguments(Options& options, const std::vector<std::string>& args);
Options parseOptions(const std::vector<std::string>& args);

// The settings file the command line names with --config, read before the
// arguments are applied (they win over it); none when it names none.
std::optional<std::string> configArgument(const std::vector<std::string>& args);

// The settings in force, one "name = value  (origin)" line each.
std::string configText(const Options& options);

std::string usageText();
// The help lines of the options shown (usageText shows them all).
std::string optionLines(bool (*shown)(const OptionRow& option, std::string_view mode), std::string_view mode);
std::string versionText();

}  // namespace paragon::shell
