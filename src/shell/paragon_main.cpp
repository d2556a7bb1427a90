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
//
// With --listen the network server (net/server.h) shares the radio with the
// station's other programs; `paragon serve` runs the server alone, without
// a terminal.
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/server.h"
#include "options.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/install_paths.h"
#include "platform/screen.h"
#include "platform/serial.h"
#include "platform/signals.h"
#include "platform/socket.h"
#include "platform/terminal.h"
#include "platform/ticker.h"
#include "platform/trace_file.h"
#include "platform/tracing_port.h"
#include "program.h"
#include "radio/link.h"
#include "radio/status.h"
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

// The radio side of a run: the wire trace (--trace), the radio port or the
// simulated radio's pseudo-terminal, and the tracing port over it. Made in
// this order, so a trace file that cannot be opened ends the program before
// the port is touched, and the port's opening is in the trace.
struct RadioSide {
    std::unique_ptr<platform::TraceFile> trace;
    std::unique_ptr<sim::SimulatorChild> simulator;
    std::unique_ptr<platform::SerialPort> port;
    std::optional<platform::TracingPort> traced;
    platform::Port& use() { return traced ? static_cast<platform::Port&>(*traced) : *port; }
    platform::TraceSink* sink() { return traced ? &*traced : nullptr; }
};

bool openTrace(const shell::Options& options, RadioSide& radio) {
    if (!options.trace) return true;
    try {
        radio.trace = std::make_unique<platform::TraceFile>(*options.trace);
    } catch (const platform::Failure& f) {
        std::cerr << "paragon: " << f.what() << "\n";
        return false;
    }
    return true;
}

// False (with the report written) when the port cannot be opened.
bool openRadio(const shell::Options& options, const platform::SignalWatch& signals,
               std::function<void()> beforeWait, RadioSide& radio) {
    std::string device = options.port;
    if (options.simulate) {
        radio.simulator = std::make_unique<sim::SimulatorChild>(sim::SimulatorOptions{});
        device = radio.simulator->slavePath();
    }
    auto* trace = radio.trace.get();
    if (trace) trace->note("radio port " + device + (options.simulate ? " (the simulated radio)" : ""));
    try {
        platform::SerialOptions serial{device, options.replyTimeout};
        serial.trace = trace;
        radio.port = std::make_unique<platform::SerialPort>(serial, signals, std::move(beforeWait));
    } catch (const platform::Failure& f) {
        platform::traceFailure(trace, "open", f);
        // The reason names the device and what the system said about it.
        std::cerr << "paragon: cannot open the radio port " << f.what() << " (error "
                  << platform::DEVICE_UNAVAILABLE << ", device unavailable)\n";
        return false;
    }
    // Every byte to and from the radio passes the trace, when there is one.
    if (trace) radio.traced.emplace(*radio.port, *trace);
    return true;
}

// The listening socket of the network server, made before the terminal is
// taken so that its report (and the port the system chose, for a port of 0)
// can be read; none when it cannot listen.
std::unique_ptr<platform::TcpListener> openListener(const platform::ListenAddress& address) {
    std::unique_ptr<platform::TcpListener> listener;
    try {
        listener = std::make_unique<platform::TcpListener>(address);
    } catch (const platform::Failure& f) {
        std::cerr << "paragon: cannot listen on " << f.what() << "\n";
        return nullptr;
    }
    std::cerr << "paragon: listening on " << address.host << ":" << listener->port() << "\n";
    if (!address.loopback())
        std::cerr << "paragon: warning: the network protocol has no authentication: anyone who can reach "
                  << address.host << " can control the radio; listen on 127.0.0.1 and use an SSH tunnel\n";
    return listener;
}

net::ServerSettings serverSettings(const shell::Options& options) {
    return net::ServerSettings{options.statusAge, options.replyTimeout};
}

int runProgram(const shell::Options& options) {
    RadioSide radio;
    if (!openTrace(options, radio)) return 1;
    platform::SignalWatch signals;

    platform::Terminal* terminal = nullptr;
    if (!openRadio(options, signals, [&terminal] { if (terminal) terminal->present(); }, radio)) return 1;
    std::unique_ptr<platform::TcpListener> listener;
    if (options.listen) {
        listener = openListener(*options.listen);
        if (!listener) return 1;
    }

    platform::TextScreen screen;
    platform::Terminal realTerminal(screen, signals);
    terminal = &realTerminal;
    platform::TerminalPauser pauser(realTerminal, signals);
    platform::SystemClock clock;
    platform::DiskFiles files;

    shell::Devices devices{realTerminal, radio.use(), clock, realTerminal, pauser, files};
    devices.trace = radio.sink();
    shell::Settings settings;
    settings.pause = options.pause;
    settings.screenImagePath = screenImagePath(options);
    settings.drives.directory = options.drives;

    shell::Program program(screen, devices, settings);
    // The server shares the program's link and decoded status: one owner of
    // the line, one picture of the radio.
    platform::SteadyTicker ticker;
    net::Server server(program.state().link, program.state().status, ticker, serverSettings(options),
                       net::ServerEvents{{}, [&program] { return program.showNewStatus(); },
                                         [&program](std::size_t n) { return program.showClientCount(n); }});
    std::optional<platform::HookSetting> hook;
    if (listener) {
        server.listenOn(*listener);
        hook.emplace(signals, server);
    }
    try {
        program.run();
    } catch (const platform::EndProgram& end) {
        realTerminal.present();
        return end.exitStatus;
    }
    return 0;
}

// `paragon serve`: the network server alone, with no terminal. One line on
// standard error per connection and per failure; a termination signal ends
// it cleanly (status 0, as a service manager expects of a stop).
int runServer(const shell::Options& options) {
    RadioSide radio;
    if (!openTrace(options, radio)) return 1;
    platform::SignalWatch signals;
    if (!openRadio(options, signals, {}, radio)) return 1;
    auto listener = openListener(options.listen.value_or(platform::ListenAddress{}));
    if (!listener) return 1;

    // Wrong acknowledgements are reported at a screen's cursor; this one is
    // never shown (the wire trace has them).
    platform::TextScreen screen;
    platform::SignalPauser pauser(signals);
    radio::Link link(radio.use(), screen, pauser, options.pause, radio.sink());
    radio::Status status;
    platform::SteadyTicker ticker;
    auto log = [](const std::string& line) { std::cerr << "paragon: " << line << std::endl; };
    net::Server server(link, status, ticker, serverSettings(options), net::ServerEvents{log, {}, {}});
    server.listenOn(*listener);
    platform::HookSetting hook(signals, server);
    try {
        for (;;) signals.waitReadable(-1, -1, platform::WaitPlace::BETWEEN_EXCHANGES);
    } catch (const platform::EndProgram& end) {
        // The totals tell an operator how much the clients used the line.
        log("ending on signal " + std::to_string(end.exitStatus - 128) + " after " +
            std::to_string(server.statusReads()) + " status reads and " + std::to_string(server.operations()) +
            " sets for the clients");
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
        return options.serve ? runServer(options) : runProgram(options);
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
