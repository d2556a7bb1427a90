// cli_radio.cpp - see cli_radio.h.
#include "cli_radio.h"

#include "memory/progress.h"
#include "platform/failure.h"

namespace paragon::shell {

namespace {

// The port for a command; a port that cannot be opened names itself.
std::unique_ptr<RadioPort> openRadio(const CommandContext& ctx) {
    try {
        return std::make_unique<RadioPort>(ctx.options, ctx.signals, [] {});
    } catch (const platform::Failure& f) {
        throw CommandFailed(openFailureText(f));
    }
}

}  // namespace

RadioSession::RadioSession(CommandContext& ctx)
    : radio_(openRadio(ctx)),
      pauser_(ctx.signals),
      link_(radio_->port(), screen_, pauser_, ctx.options.pause, radio_->trace()) {
    link_.reportWrongAckTo([this, &ctx](char ack) {
        ++wrongAcks_;
        if (beforeMessage_) beforeMessage_();
        ctx.err << "paragon: radio: " << radio::Link::wrongAckText(ack) << "\n";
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
        // Back to the line's start and over the last line; blanks cover what
        // a longer one before left (both fit the terminal, so nothing wraps).
        std::string line = memory::progressTerminalLine(what_, p, ctx_.errColumns());
        const std::size_t length = line.size();
        if (line.size() < drawnLength_) line.append(drawnLength_ - line.size(), ' ');
        ctx_.err << "\r" << line << std::flush;
        drawnLength_ = length;
        drawn_ = true;
    } else if (done > 0) {
        ctx_.err << memory::progressPlainLine(what_, p) << "\n" << std::flush;
    }
}

void Progress::finish() {
    if (drawn_) ctx_.err << "\n";
    drawn_ = false;
    drawnLength_ = 0;
}

}  // namespace paragon::shell
