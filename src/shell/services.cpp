// services.cpp - the arbiter and its front ends, put together once; see
// services.h.
#include "services.h"

#include "network_service.h"
#include "platform/failure.h"
#include "platform/install_paths.h"

namespace paragon::shell {

ServiceSockets openSockets(const std::optional<platform::ListenAddress>& rigctl, const Options& options,
                           platform::Clock& clock, std::ostream& err, bool errIsTerminal,
                           const std::function<void(const std::string&)>& log) {
    const auto failed = [&log](const std::string& what) {
        if (log) log(what);
        return ServiceFailure(what);
    };
    ServiceSockets sockets;
    if (rigctl) {
        std::stringstream said;
        try {
            sockets.rigctl = listenFor(*rigctl, said, settingOrigin(options, "listen"));
        } catch (const platform::Failure& f) {
            throw failed(std::string("cannot listen on ") + f.what());
        }
        err << said.str();
        if (log)
            for (std::string line; std::getline(said, line);) log(line.substr(line.find(' ') + 1));
    }
    if (options.web) {
        try {
            sockets.web = startWebRemote(*options.web, options, clock, err, errIsTerminal, log);
        } catch (const platform::Failure& f) {
            throw failed(std::string("cannot start the browser remote: ") + f.what());
        }
    }
    return sockets;
}

std::unique_ptr<platform::LogFile> openServerLog(std::ostream& err) {
    std::string path;
    try {
        path = platform::serverLogPath(platform::stateDirectoryToUse());
    } catch (const platform::Failure& f) {
        throw ServiceFailure(std::string("the server's log has no place: ") + f.what());
    }
    std::unique_ptr<platform::LogFile> log;
    try {
        log = std::make_unique<platform::LogFile>(path);
    } catch (const platform::Failure& f) {
        throw ServiceFailure(std::string(f.what()) + "; set XDG_STATE_HOME to a writable directory");
    }
    log->line("---- " + startMark("the full screen"));
    err << "paragon: the server's log is " << path << std::endl;
    return log;
}

Services::Services(radio::Link& link, radio::Status& status, memory::MemoryStore* memory, platform::Clock& clock,
                   const Options& options, ServiceSockets& sockets, ServiceEvents events,
                   const platform::SignalWatch& signals)
    : arbiter_(link, status, clock, net::ArbiterSettings{options.statusAge},
               net::ArbiterEvents{events.log, events.statusChanged}) {
    if (sockets.rigctl) {
        rigctl_.emplace(arbiter_, clock, serverSettings(options), net::ServerEvents{events.log, events.clientsChanged});
        rigctl_->listenOn(*sockets.rigctl);
    }
    if (sockets.web.server && memory) {
        web_ = sockets.web.server.get();
        web_->attach(arbiter_, *memory,
                     net::web::WebEvents{events.log, [this] { return rigctl_ ? rigctl_->clientCount() : 0; }});
    }
    if (sockets.any()) hook_.emplace(signals, arbiter_);
}

Services::~Services() {
    hook_.reset();
    // The browser remote was made ahead of the link, and outlives it.
    if (web_) web_->detach();
}

std::string Services::totals() const {
    return std::to_string(arbiter_.statusReads()) + " status reads (" + std::to_string(arbiter_.failedReads()) +
           " failed), " + std::to_string(rigctl_ ? rigctl_->operations() : 0) + " sets for the clients and " +
           std::to_string(web_ ? web_->operations() : 0) + " commands for the pages";
}

}  // namespace paragon::shell
