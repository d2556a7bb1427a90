// paragon_main.cpp - the program: reads the options, opens the radio port
// (or starts the simulated radio on a pseudo-terminal), takes the terminal
// and runs one program instance until it ends.
//
// The order matters: the port is opened before the terminal is taken, so a
// port that cannot be opened ends the program before anything is painted,
// with a report that names the device and carries the error number 68. Every
// device is owned by an object on this stack, so each way out (X, SIGINT,
// SIGTERM, SIGHUP, an unexpected error) restores the port and the terminal.
// The wire trace (--trace) is opened first of all, so a file that cannot be
// opened ends the program before the port or the terminal is touched, and so
// the port's opening is in the trace.
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "options.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/install_paths.h"
#include "platform/screen.h"
#include "platform/serial.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "platform/trace_file.h"
#include "platform/tracing_port.h"
#include "program.h"
#include "sim/child.h"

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
    std::unique_ptr<platform::TraceFile> trace;
    if (options.trace) {
        try {
            trace = std::make_unique<platform::TraceFile>(*options.trace);
        } catch (const platform::Failure& f) {
            std::cerr << "paragon: " << f.what() << "\n";
            return 1;
        }
    }
    platform::SignalWatch signals;

    std::unique_ptr<sim::SimulatorChild> simulator;
    std::string device = options.port;
    if (options.simulate) {
        simulator = std::make_unique<sim::SimulatorChild>(sim::SimulatorOptions{});
        device = simulator->slavePath();
    }
    if (trace) trace->note("radio port " + device + (options.simulate ? " (the simulated radio)" : ""));

    platform::Terminal* terminal = nullptr;
    std::unique_ptr<platform::SerialPort> port;
    try {
        platform::SerialOptions serial{device, options.replyTimeout};
        serial.trace = trace.get();
        port = std::make_unique<platform::SerialPort>(serial, signals, [&terminal] {
            if (terminal) terminal->present();
        });
    } catch (const platform::Failure& f) {
        platform::traceFailure(trace.get(), "open", f);
        // The reason names the device and what the system said about it.
        std::cerr << "paragon: cannot open the radio port " << f.what() << " (error "
                  << platform::DEVICE_UNAVAILABLE << ", device unavailable)\n";
        return 1;
    }

    platform::TextScreen screen;
    platform::Terminal realTerminal(screen, signals);
    terminal = &realTerminal;
    platform::TerminalPauser pauser(realTerminal, signals);
    platform::SystemClock clock;
    platform::DiskFiles files;
    // Every byte to and from the radio passes the trace, when there is one.
    std::optional<platform::TracingPort> traced;
    if (trace) traced.emplace(*port, *trace);
    platform::Port& radioPort = traced ? static_cast<platform::Port&>(*traced) : *port;

    shell::Devices devices{realTerminal, radioPort, clock, realTerminal, pauser, files};
    if (traced) devices.trace = &*traced;
    shell::Settings settings;
    settings.pause = options.pause;
    settings.screenImagePath = screenImagePath(options);
    settings.drives.directory = options.drives;

    shell::Program program(screen, devices, settings);
    try {
        program.run();
    } catch (const platform::EndProgram& end) {
        realTerminal.present();
        return end.exitStatus;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    shell::Options options;
    try {
        options = shell::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const shell::UsageError& e) {
        std::cerr << "paragon: " << e.what() << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << shell::usageText();
        return 0;
    }
    if (options.version) {
        std::cout << shell::versionText();
        return 0;
    }
    try {
        return runProgram(options);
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
