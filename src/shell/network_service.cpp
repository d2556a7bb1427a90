// network_service.cpp - the listening socket of both modes; see
// network_service.h.
#include "network_service.h"

#include "paragon_version.h"

namespace paragon::shell {

void refuseMistakenAddress(const platform::Failure& failure, const std::string& what, const std::string& origin) {
    if (failure.number() == platform::PERMISSION_DENIED || failure.number() == platform::BAD_FILE_NAME)
        throw SettingRefused(what + failure.what() + origin);
}

std::unique_ptr<platform::TcpListener> listenFor(const platform::ListenAddress& address, std::ostream& err,
                                                 const std::string& origin) {
    std::unique_ptr<platform::TcpListener> listener;
    try {
        listener = std::make_unique<platform::TcpListener>(address);
    } catch (const platform::Failure& f) {
        refuseMistakenAddress(f, "cannot listen on ", origin);
        throw;
    }
    platform::ListenAddress bound = address;
    bound.port = listener->port();
    err << "paragon: listening on " << platform::addressText(bound) << std::endl;
    if (const std::string warning = beyondLoopbackWarning(bound); !warning.empty())
        err << "paragon: " << warning << std::endl;
    return listener;
}

std::string beyondLoopbackWarning(const platform::ListenAddress& bound) {
    if (bound.loopback()) return {};
    return "warning: the network protocol has no authentication: anyone who can reach " + platform::addressText(bound) +
           " can control the radio; listen on 127.0.0.1 and use an SSH tunnel";
}

net::ServerSettings serverSettings(const Options& options) {
    return net::ServerSettings{options.statusAge, options.replyTimeout};
}

std::string startMark(const std::string& mode) { return "paragon " + std::string(VERSION_TEXT) + " starts: " + mode; }

std::string endingLine(int signal, const net::Server* server, const net::web::WebServer* web) {
    std::string line = signal ? "ending on signal " + std::to_string(signal) + " after " : "ending after ";
    if (server)
        line += std::to_string(server->statusReads()) + " status reads and " + std::to_string(server->operations()) +
                " sets for the clients";
    if (web)
        line += std::string(server ? ", " : "") + std::to_string(web->statusReads()) + " status reads and " +
                std::to_string(web->operations()) + " commands for the pages";
    return line;
}

}  // namespace paragon::shell
