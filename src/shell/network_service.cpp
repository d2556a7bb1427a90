// network_service.cpp - the listening socket of both modes; see
// network_service.h.
#include "network_service.h"

namespace paragon::shell {

std::unique_ptr<platform::TcpListener> listenFor(const platform::ListenAddress& address, std::ostream& err) {
    auto listener = std::make_unique<platform::TcpListener>(address);
    platform::ListenAddress bound = address;
    bound.port = listener->port();
    err << "paragon: listening on " << platform::addressText(bound) << std::endl;
    if (!address.loopback())
        err << "paragon: warning: the network protocol has no authentication: anyone who can reach "
            << platform::addressText(bound) << " can control the radio; listen on 127.0.0.1 and use an SSH tunnel"
            << std::endl;
    return listener;
}

net::ServerSettings serverSettings(const Options& options) {
    return net::ServerSettings{options.statusAge, options.replyTimeout};
}

}  // namespace paragon::shell
