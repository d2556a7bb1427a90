// trace_cost.cpp - what the wire trace adds to one exchange with the radio.
//
//   trace_cost FILE [EXCHANGES]
//
// Runs EXCHANGES (default 1000) command exchanges and as many complete
// status reads against the simulated radio in this process (no line, no
// pty: only the program's own work is left to compare), once through the
// bare port and once through a tracing port writing to FILE, best of five
// rounds each, and prints one line per kind of exchange:
//
//   command UNTRACED_US TRACED_US
//   status UNTRACED_US TRACED_US
//
// in microseconds per exchange. FILE is appended to, as --trace does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "platform/screen.h"
#include "platform/trace_file.h"
#include "platform/tracing_port.h"
#include "radio/link.h"
#include "radio/status.h"
#include "sim/sim_port.h"

namespace {

using namespace paragon;

struct NoPause : platform::Pauser {
    void pause(std::chrono::milliseconds) override {}
};

// Microseconds per exchange, the best of five rounds.
double perExchange(int exchanges, const std::function<void()>& exchange) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < exchanges; ++i) exchange();
        std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / exchanges);
    }
    return best;
}

struct Rig {
    explicit Rig(platform::TraceFile* trace) {
        if (trace) traced.emplace(radio.port, *trace);
        platform::Port& port = traced ? static_cast<platform::Port&>(*traced) : radio.port;
        link.emplace(port, screen, pause, std::chrono::milliseconds(0), traced ? &*traced : nullptr);
    }
    void command() {
        link->sendCommand("O");
        // The simulated port logs every byte; keep that log from growing
        // into the figure.
        radio.port.written.clear();
        radio.port.read.clear();
    }
    void status() {
        radio::readCompleteStatus(*link, decoded);
        radio.port.written.clear();
        radio.port.read.clear();
    }
    sim::InProcessRadio radio;
    std::optional<platform::TracingPort> traced;
    platform::TextScreen screen;
    NoPause pause;
    std::optional<radio::Link> link;
    radio::Status decoded;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: trace_cost FILE [EXCHANGES]\n");
        return 2;
    }
    const int exchanges = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    try {
        platform::TraceFile trace(argv[1]);
        Rig bare(nullptr), traced(&trace);
        std::printf("command %.3f %.3f\n", perExchange(exchanges, [&] { bare.command(); }),
                    perExchange(exchanges, [&] { traced.command(); }));
        std::printf("status %.3f %.3f\n", perExchange(exchanges, [&] { bare.status(); }),
                    perExchange(exchanges, [&] { traced.status(); }));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "trace_cost: %s\n", e.what());
        return 1;
    }
    return 0;
}
