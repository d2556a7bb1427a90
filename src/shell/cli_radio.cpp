// cli_radio.cpp - see cli_radio.h.
#include "cli_radio.h"

#include "memory/progress.h"
#include "platform/failure.h"
#include "sim/child.h"

namespace paragon::shell {

namespace {

constexpr int BAR_WIDTH = 30;

std::unique_ptr<sim::SimulatorChild> startSimulator(const CommandContext& ctx) {
    if (!ctx.options.simulate) return nullptr;
    try {
        return std::make_unique<sim::SimulatorChild>(sim::SimulatorOptions{});
    } catch (const platform::Failure& f) {
        throw CommandFailed(std::string("radio: the simulated radio cannot be started: ") + f.what());
    }
}

std::unique_ptr<platform::SerialPort> openPort(const CommandContext& ctx, const sim::SimulatorChild* simulator) {
    const std::string device = simulator ? simulator->slavePath() : ctx.options.port;
    try {
        return std::make_unique<platform::SerialPort>(platform::SerialOptions{device, ctx.options.replyTimeout},
                                                      ctx.signals, [] {});
    } catch (const platform::Failure& f) {
        // The reason names the device and what the system said about it.
        throw CommandFailed("cannot open the radio port " + std::string(f.what()) + " (error " +
                            std::to_string(platform::DEVICE_UNAVAILABLE) +
                            ", device unavailable; `paragon ports` lists the ports)");
    }
}

}  // namespace

RadioSession::RadioSession(CommandContext& ctx)
    : simulator_(startSimulator(ctx)),
      port_(openPort(ctx, simulator_.get())),
      pauser_(ctx.signals),
      link_(*port_, screen_, pauser_, ctx.options.pause) {
    link_.reportWrongAckTo([this, &ctx](char ack) {
        ++wrongAcks_;
        ctx.err << "paragon: radio: ERROR! " << ack << " is wrong ACK character\n";
    });
}

RadioSession::~RadioSession() = default;

Progress::Progress(CommandContext& ctx, std::string what)
    : ctx_(ctx), what_(std::move(what)), start_(ctx.clock.steadyNow()) {}

void Progress::operator()(int done, int total) {
    if (ctx_.options.quiet) return;
    const memory::ProgressPoint p{
        done, total, std::chrono::duration_cast<std::chrono::milliseconds>(ctx_.clock.steadyNow() - start_)};
    if (ctx_.errIsTerminal) {
        // Back to the line's start and over the last bar; the blanks cover a
        // longer line before.
        ctx_.err << "\r" << what_ << " " << memory::progressBar(p, BAR_WIDTH) << "   " << std::flush;
        drawn_ = true;
    } else if (done > 0) {
        ctx_.err << memory::progressPlainLine(what_, p) << "\n" << std::flush;
    }
}

void Progress::finish() {
    if (drawn_) ctx_.err << "\n";
    drawn_ = false;
}

}  // namespace paragon::shell
