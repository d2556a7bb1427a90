// cli_serve.cpp - `paragon serve`: the station's services (services.h)
// alone, with no terminal, until a termination signal.
//
// The radio is opened as for every one-shot command (cli_radio.h), so a
// wrong acknowledgement is one message on stderr; each connection and each
// failure a client's request met is one more line there. With --web the
// browser remote is served beside it, from the same waits. SIGINT, SIGTERM
// and SIGHUP end it cleanly with status 0, as a service manager expects of
// a stop, after a last line with the totals: how much the clients used the
// line.
//
// At start, once it listens, it reads the status once and says whether the
// radio answers, so a service's log shows a wrong port or a switched-off
// radio before any client asks; it serves either way (the clients get the
// failure of each request until the radio answers).
#include "cli.h"
#include "cli_radio.h"
#include "kept_memory.h"
#include "memory/kept_table.h"
#include "memory/store.h"
#include "network_service.h"
#include "platform/failure.h"
#include "platform/trace.h"
#include "radio/status_report.h"
#include "services.h"

namespace paragon::shell {

namespace {

// The one status read of the start, as one line of the log: what the radio
// shows, or the failure and what to do about it.
std::string radioAnswersLine(CommandContext& ctx, RadioSession& session) {
    const std::string radio = ctx.options.simulate ? "the simulated radio" : "the radio on " + ctx.options.port;
    try {
        radio::readCompleteStatus(session.link(), session.status());
        return radio + " answers: " + radio::statusLine(session.status());
    } catch (const platform::Failure& f) {
        std::string cure = f.number() == platform::DEVICE_TIMEOUT
                               ? "check the cable, that the radio is on, and its serial settings (1200 baud, 8 data "
                                 "bits, no parity, 1 stop bit)"
                               : "check the port and the cable (`paragon ports` lists the ports)";
        return radio + " does not answer: " + f.what() + "; " + cure + "; serving anyway";
    }
}

}  // namespace

int runServe(CommandContext& ctx) {
    RadioSession session(ctx);
    ServiceSockets sockets;
    try {
        sockets = openSockets(ctx.options.listen.value_or(platform::ListenAddress{}), ctx.options, ctx.clock, ctx.err,
                              ctx.errIsTerminal);
    } catch (const ServiceFailure& f) {
        throw CommandFailed(f.what());
    }
    // The lines hold what clients sent (a header, a peer's words): one line
    // each, as the full screen's log file keeps them.
    auto log = [&ctx](const std::string& line) { ctx.err << "paragon: " << platform::oneLine(line) << std::endl; };
    // The pages' memory table, as the last run read or loaded it.
    std::optional<memory::KeptTableFile> kept;
    std::optional<memory::MemoryStore> store;
    if (sockets.web.server) {
        if (const std::string path = keptTablePath(ctx.err); !path.empty()) kept.emplace(ctx.files, path);
        store.emplace(ctx.clock, kept ? &*kept : nullptr);
        try {
            store->restore();
        } catch (const platform::Failure& f) {
            log(std::string(f.what()) + "; the pages start with an empty memory table");
        }
    }
    Services services(session.link(), session.status(), store ? &*store : nullptr, ctx.clock, ctx.options, sockets,
                      ServiceEvents{log, {}, {}}, ctx.signals);
    try {
        log(radioAnswersLine(ctx, session));
        // Every request is served from inside this wait.
        for (;;) ctx.signals.waitReadable(-1, -1, platform::WaitPlace::BETWEEN_EXCHANGES);
    } catch (const platform::EndProgram& end) {
        log(endingLine(end.exitStatus - 128, services.totals()));
    }
    return 0;
}

}  // namespace paragon::shell
