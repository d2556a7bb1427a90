// paragon_main.cpp - the program: reads the settings file and the options;
// with a subcommand runs that one-shot command (cli.h); without one opens
// the radio port (or starts the simulated radio on a pseudo-terminal), takes
// the terminal and runs one program instance until it ends.
//
// The order matters: the port is opened before the terminal is taken, so a
// port that cannot be opened ends the program before anything is painted,
// with a report that names the device and carries the error number 68. Every
// device is owned by an object on this stack, so each way out (X, SIGINT,
// SIGTERM, SIGHUP, an unexpected error) restores the port and the terminal.
// The wire trace (--trace) is opened with the port, before it
// (radio_port.h), so a file that cannot be opened ends the program before
// the port or the terminal is touched, and the port's opening is in the
// trace. With --listen and --web the services (services.h: the arbiter of
// the line, the rigctl server, the browser remote) share the radio with the
// station's other programs from the full screen's waits, and log to a file
// under the XDG state directory (install_paths.h).
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "kept_memory.h"
#include "network_service.h"
#include "options.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/install_paths.h"
#include "platform/log_file.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "program.h"
#include "radio_port.h"
#include "services.h"
#include "settings_file.h"
#include "web_service.h"

namespace {

using namespace paragon;

// --image, else paragon.bsv in the current directory, else the copy beside
// the program (build tree) or installed with it. When none is there the
// plain name is kept, and its loading fails like a missing image: one beep.
std::string screenImagePath(const shell::Options& options) {
    if (options.image) return *options.image;
    const std::string name = "paragon.bsv";
    const std::string dir = platform::programDirectory();
    std::string found = platform::firstExisting(
        {name, dir.empty() ? "" : dir + "/" + name, dir.empty() ? "" : dir + "/../share/paragon/" + name});
    return found.empty() ? name : found;
}

int runProgram(const shell::Options& options) {
    platform::SignalWatch signals;

    platform::Terminal* terminal = nullptr;
    std::unique_ptr<shell::RadioPort> radio;
    try {
        radio = std::make_unique<shell::RadioPort>(options, signals, [&terminal] {
            if (terminal) terminal->present();
        });
    } catch (const platform::Failure& f) {
        std::cerr << "paragon: " << shell::openFailureText(f) << "\n";
        return 1;
    }
    // The services' log, then their sockets, made before the terminal is
    // taken so that their reports (the log's path, the port chosen for a
    // port of 0, the pairing token) can be read.
    platform::SystemClock clock;
    std::unique_ptr<platform::LogFile> serverLog;
    const auto log = [&serverLog](const std::string& line) {
        if (serverLog) serverLog->line(line);
    };
    shell::ServiceSockets sockets;
    try {
        if (options.listen || options.web) serverLog = shell::openServerLog(std::cerr);
        sockets =
            shell::openSockets(options.listen, options, clock, std::cerr, platform::standardErrorIsTerminal(), log);
    } catch (const shell::ServiceFailure& f) {
        std::cerr << "paragon: " << f.what() << "\n";
        return 1;
    }

    platform::TextScreen screen;
    platform::Terminal realTerminal(screen, signals, options.palette);
    terminal = &realTerminal;
    platform::TerminalPauser pauser(realTerminal, signals);
    platform::DiskFiles files;

    shell::Devices devices{realTerminal, radio->port(), clock, realTerminal, pauser, files};
    devices.trace = radio->trace();
    shell::Settings settings;
    settings.pause = options.pause;
    settings.screenImagePath = screenImagePath(options);
    settings.drives.directory = options.drives;
    settings.keptTablePath = shell::keptTablePath(std::cerr);
    if (sockets.web.server) settings.webPairing = [&sockets] { return shell::pairingLines(sockets.web); };

    shell::Program program(screen, devices, settings);
    // The services share the program's link and decoded status: one owner
    // of the line, one picture of the radio.
    shell::Services services(program.state().link, program.state().status, &program.state().memory, clock, options,
                             sockets,
                             shell::ServiceEvents{log, [&program] { return program.showNewStatus(); },
                                                  [&program](std::size_t n) { return program.showClientCount(n); }},
                             signals);
    int status = 0;
    try {
        program.run();
    } catch (const platform::EndProgram& end) {
        realTerminal.present();
        status = end.exitStatus;
    }
    log(shell::endingLine(status > 128 ? status - 128 : 0, services.totals()));
    return status;
}

// The settings file under the command line's options: the one --config
// names, which must be there (a service that silently ran without its
// settings would drive the wrong port), else the user's own, if there is one.
void applySettingsFile(shell::Options& options, platform::FileSystem& files, const std::vector<std::string>& args) {
    const std::optional<std::string> named = shell::configArgument(args);
    const std::string path = named.value_or(platform::settingsFilePath());
    if (path.empty()) return;
    options.config = path;
    options.origin["config"] = named ? "command line" : "default";
    std::string text;
    try {
        auto in = files.openForReading(path);
        for (int c; (c = in->get()) >= 0 && text.size() < 1024 * 1024;) text += static_cast<char>(c);
    } catch (const platform::Failure& f) {
        if (f.number() == platform::FILE_NOT_FOUND && !named) {
            options.origin["config"] = "default; there is none";
            return;
        }
        throw shell::UsageError(std::string("settings file ") + f.what() + (named ? " (named by --config)" : ""));
    }
    shell::applySettingsText(options, text, path);
}

int runOneShot(const shell::Command& command, shell::Options& options, std::vector<std::string> args,
               platform::DiskFiles& files) {
    platform::SignalWatch signals;
    platform::SystemClock clock;
    shell::CommandContext ctx{options,
                              std::move(args),
                              signals,
                              files,
                              clock,
                              std::cout,
                              std::cerr,
                              platform::standardErrorIsTerminal(),
                              platform::standardErrorColumns};
    return shell::runCommand(command, ctx);
}

}  // namespace

int main(int argc, char** argv) {
    shell::Options options;
    platform::DiskFiles files;
    const shell::Command* command = nullptr;
    std::vector<std::string> args;
    try {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        applySettingsFile(options, files, arguments);
        shell::applyArguments(options, arguments);
        // `paragon help [COMMAND]`, `paragon [COMMAND] --help`: before the
        // command's words and options are checked, which help is for.
        const bool helpWord = !options.words.empty() && options.words.front() == "help";
        if (options.help || helpWord) {
            const std::vector<std::string> named(options.words.begin() + (helpWord ? 1 : 0), options.words.end());
            std::cout << (named.empty() ? shell::helpText() : shell::commandHelp(named));
            return 0;
        }
        if (!options.version && !options.printConfig && !options.words.empty())
            command = &shell::findCommand(options.words, args);
        shell::checkOptionsFor(command, options);
        if (options.version) {
            std::cout << shell::versionText();
            return 0;
        }
        if (options.printConfig) {
            std::cout << shell::configText(options);
            return 0;
        }
        if (command) return runOneShot(*command, options, std::move(args), files);
        return runProgram(options);
    } catch (const shell::UsageError& e) {
        std::cerr << "paragon: " << e.what() << "\n"
                  << "Try 'paragon --help' for the commands and options.\n";
        return 2;
    } catch (const shell::SettingRefused& e) {
        // Its cure is in its text; the options' list is none.
        std::cerr << "paragon: " << e.what() << "\n";
        return 2;
    } catch (const platform::EndProgram& end) {
        // A signal before the main loop began.
        if (!end.message.empty()) std::cerr << "paragon: " << end.message << "\n";
        return end.exitStatus;
    } catch (const std::exception& e) {
        // The terminal and the port are restored by now (their owners are gone).
        std::cerr << "paragon: " << e.what() << "\n";
        return 1;
    }
}
