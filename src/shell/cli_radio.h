// cli_radio.h - the radio of a one-shot command, and its progress output.
//
// RadioSession opens the radio port as the full-screen program does
// (radio_port.h), with the standard pause of the options. Its link's screen
// grid is shown to nobody; what the operator would have read there goes to
// stderr instead: each wrong acknowledgement as a message, counted so that
// the command can fail for it.
//
// Progress writes how far a transfer has come on stderr: a bar redrawn in
// place when stderr is a terminal (fitted to its width, so the terminal
// never wraps it onto a new line), one plain line per channel otherwise,
// nothing with --quiet.
#pragma once

#include <functional>
#include <memory>
#include <ostream>

#include "cli.h"
#include "platform/screen.h"
#include "platform/signals.h"
#include "radio/link.h"
#include "radio/status.h"
#include "radio_port.h"

namespace paragon::shell {

class RadioSession {
public:
    explicit RadioSession(CommandContext& ctx);  // CommandFailed when the port cannot be opened
    ~RadioSession();

    radio::Link& link() { return link_; }
    radio::Status& status() { return status_; }
    int wrongAcks() const { return wrongAcks_; }
    // The wire trace's notes; none without --trace.
    platform::TraceSink* trace() { return radio_->trace(); }
    // Run before each message, so that a progress bar drawn in place makes
    // room for it.
    void beforeMessage(std::function<void()> f) { beforeMessage_ = std::move(f); }

private:
    std::unique_ptr<RadioPort> radio_;
    platform::TextScreen screen_;
    platform::WatchedPauser pauser_;
    radio::Link link_;
    radio::Status status_;
    int wrongAcks_ = 0;
    std::function<void()> beforeMessage_;
};

class Progress {
public:
    Progress(CommandContext& ctx, std::string what);
    void operator()(int done, int total);
    void finish();  // ends the bar's line; the next bar starts a new one

private:
    CommandContext& ctx_;
    std::string what_;
    std::chrono::steady_clock::time_point start_;
    bool drawn_ = false;
    std::size_t drawnLength_ = 0;  // of the line drawn last, without the blanks after it
};

}  // namespace paragon::shell
