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

net::ServerSettings serverSettings(const Options& options) { return net::ServerSettings{options.replyTimeout}; }

std::string startMark(const std::string& mode) { return "paragon " + std::string(VERSION_TEXT) + " starts: " + mode; }

std::string endingLine(int signal, const std::string& totals) {
    return (signal ? "ending on signal " + std::to_string(signal) + " after " : std::string("ending after ")) + totals;
}

}  // namespace paragon::shell
