// cli.h - the one-shot commands: `paragon status`, `paragon set ...`,
// `paragon memory ...`, `paragon ports`. Each runs without a terminal,
// prints what a script reads on stdout and its messages on stderr, and
// ends with the exit status: 0 done, 1 the radio or a file failed (the
// message names which), 2 bad usage (a message and a hint).
//
// A subcommand is one row of the command table (cli.cpp): its words, its
// arguments, its summary for --help and the function that runs it. The
// options come from the one option table (options.h), which also says
// which subcommands take each; a row added there works everywhere.
#pragma once

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "radio/vocabulary.h"

namespace paragon::shell {

// What a command runs with; real devices in paragon_main, others in tests.
struct CommandContext {
    const Options& options;
    std::vector<std::string> args;  // the words after the command's own
    const platform::SignalWatch& signals;
    platform::FileSystem& files;
    platform::Clock& clock;  // times the progress output
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal;  // progress as a bar (else plain lines)
    // The terminal's width for the bar, asked at each redraw.
    std::function<int()> errColumns = [] { return 80; };
};

// A failure the command has already put into words that name the radio or
// the file; exit status 1.
struct CommandFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Command {
    std::string_view words;      // "memory load"
    std::string_view arguments;  // "FILE" for the help and the usage errors
    int minArgs;
    int maxArgs;
    std::string_view summary;
    int (*run)(CommandContext& ctx);
    std::string_view example;  // a command line that uses it, for its help
};

// Finds the command the words begin with; UsageError for an unknown one or
// a wrong number of arguments. The command's own words are taken off args.
const Command& findCommand(const std::vector<std::string>& words, std::vector<std::string>& args);
// The options given on the command line that this command (null: the
// full-screen program) does not take are a UsageError.
void checkOptionsFor(const Command* command, const Options& options);
// Runs the command, turning every failure into its message and exit status.
int runCommand(const Command& command, CommandContext& ctx);

// The exit status of a failure the radio's line met, by its class
// (radio/vocabulary.h).
int exitStatusOf(radio::Refusal refusal);

// The whole --help text: the modes and commands, then the options.
std::string helpText();
// The help of the commands the words name (`paragon help memory`,
// `paragon memory load --help`): each one's usage, what it does, the
// options it takes and an example. UsageError when they name none.
std::string commandHelp(const std::vector<std::string>& words);

// The commands, each in a module of its own (cli_status.cpp, cli_memory.cpp,
// cli_ports.cpp, cli_serve.cpp).
int runStatus(CommandContext& ctx);
int runSet(CommandContext& ctx);
int runMemoryRead(CommandContext& ctx);
int runMemoryLoad(CommandContext& ctx);
int runMemoryShow(CommandContext& ctx);
int runMemoryExport(CommandContext& ctx);
int runMemoryImport(CommandContext& ctx);
int runPorts(CommandContext& ctx);
int runAudioDevices(CommandContext& ctx);
int runServe(CommandContext& ctx);
int runWebToken(CommandContext& ctx);

}  // namespace paragon::shell
