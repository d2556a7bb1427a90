// cli_serve.cpp - `paragon serve`: the network server alone, with no
// terminal, until a termination signal.
//
// The radio is opened as for every one-shot command (cli_radio.h), so a
// wrong acknowledgement is one message on stderr; each connection and each
// failure a client's request met is one more line there. SIGINT, SIGTERM
// and SIGHUP end it cleanly with status 0, as a service manager expects of
// a stop, after a last line with the totals: how much the clients used the
// line.
#include "cli.h"
#include "cli_radio.h"
#include "network_service.h"
#include "platform/failure.h"

namespace paragon::shell {

int runServe(CommandContext& ctx) {
    RadioSession session(ctx);
    std::unique_ptr<platform::TcpListener> listener;
    try {
        listener = listenFor(ctx.options.listen.value_or(platform::ListenAddress{}), ctx.err);
    } catch (const platform::Failure& f) {
        throw CommandFailed(std::string("cannot listen on ") + f.what());
    }
    auto log = [&ctx](const std::string& line) { ctx.err << "paragon: " << line << std::endl; };
    net::Server server(session.link(), session.status(), ctx.clock, serverSettings(ctx.options),
                       net::ServerEvents{log, {}, {}});
    server.listenOn(*listener);
    platform::HookSetting hook(ctx.signals, server);
    try {
        // Every request is served from inside this wait.
        for (;;) ctx.signals.waitReadable(-1, -1, platform::WaitPlace::BETWEEN_EXCHANGES);
    } catch (const platform::EndProgram& end) {
        log("ending on signal " + std::to_string(end.exitStatus - 128) + " after " +
            std::to_string(server.statusReads()) + " status reads and " + std::to_string(server.operations()) +
            " sets for the clients");
    }
    return 0;
}

}  // namespace paragon::shell
