// child.cpp - see child.h.
#include "child.h"

#include "platform/calendar.h"
#include "platform/process.h"
#include "platform/pty.h"
#include "platform/pty_line.h"
#include "signalled_server.h"

namespace paragon::sim {

namespace {

// The child's life: a radio with its own clock on the line, until SIGTERM
// (from the program, or from the kernel when the program is gone).
int serveInChild(const platform::PtyLine& pty, const SimulatorOptions& options) {
    SignalledServer server;
    platform::SystemCalendar calendar;
    Radio radio(calendar, options.channels);
    RadioLine line(radio, options.faults);
    server.serve(pty, line, linePacing(options.pace, options.reaction));
    return 0;
}

}  // namespace

SimulatorChild::SimulatorChild(const SimulatorOptions& options) {
    platform::PseudoTerminal pty;
    // Made before the fork, so the slave is held before the program can
    // take exclusive use of it; the parent's copies close at the end of this
    // constructor, and only the child's remain.
    auto line = std::make_unique<platform::PtyLine>(pty);
    slavePath_ = line->slavePath();
    process_ = std::make_unique<platform::ChildProcess>([&] { return serveInChild(*line, options); });
}

SimulatorChild::~SimulatorChild() = default;

pid_t SimulatorChild::pid() const { return process_->pid(); }

bool SimulatorChild::running() const { return process_->running(); }

int SimulatorChild::stop() { return process_->stop(); }

}  // namespace paragon::sim
