// services.h - the station's remote services put together once, for the
// full-screen program and for `paragon serve`: the arbiter of the radio
// line (net/arbiter.h) with the rigctl server and the browser remote as
// its front ends, served from every wait of the program. What differs
// between the two is only which front ends there are and where the log
// goes.
//
// The sockets are made first, each reported on err (the port the system
// chose for a port of 0, the pairing token or its file, the warnings
// beyond loopback), before the full screen takes the terminal; the
// services are made on the program's link once it has one, and taken away
// again (the hook unset, the browser remote detached) before the link ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "memory/store.h"
#include "net/arbiter.h"
#include "net/server.h"
#include "options.h"
#include "platform/devices.h"
#include "platform/log_file.h"
#include "platform/signals.h"
#include "platform/socket.h"
#include "radio/link.h"
#include "radio/status.h"
#include "web_service.h"

namespace paragon::shell {

// A socket or the log that cannot be made, in words after "paragon: ".
struct ServiceFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ServiceSockets {
    std::unique_ptr<platform::TcpListener> rigctl;  // none: no rigctl server
    WebRemote web;                                  // no server: no browser remote
    bool any() const { return rigctl || web.server; }
};

// The rigctl server's socket on this address, if one is given, and the
// browser remote's on --web, if it is given; reported on err, and each line
// (the token aside) to log too where there is one (the full screen's
// server log). An address the setting must change is SettingRefused.
ServiceSockets openSockets(const std::optional<platform::ListenAddress>& rigctl, const Options& options,
                           platform::Clock& clock, std::ostream& err, bool errIsTerminal,
                           const std::function<void(const std::string&)>& log = {});

// The full screen's log for the services, under the state directory: the
// screen is the operator's, so what `serve` would write on its standard
// error (the start, the warnings, a client's or a page's connections and
// failures, the totals at the end) goes to a file. Each run begins with a
// mark, so the runs that share the file are told apart; its path is
// reported on err.
std::unique_ptr<platform::LogFile> openServerLog(std::ostream& err);

struct ServiceEvents {
    std::function<void(const std::string&)> log;  // one line, without its end
    // A job changed the status; true when the screen was repainted.
    std::function<bool()> statusChanged;
    // The number of rigctl clients changed; true when the screen was repainted.
    std::function<bool(std::size_t)> clientsChanged;
};

class Services {
public:
    // Serves the sockets from every wait of the program (through signals)
    // for as long as it lives; the sockets must outlive it, as must the
    // memory table the pages show (the program's one), needed only with a
    // browser remote.
    Services(radio::Link& link, radio::Status& status, memory::MemoryStore* memory, platform::Clock& clock,
             const Options& options, ServiceSockets& sockets, ServiceEvents events,
             const platform::SignalWatch& signals);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // "12 status reads (3 failed), 4 sets for the clients and 2 commands for
    // the pages", for the log's last line (network_service.h: endingLine).
    std::string totals() const;

private:
    net::Arbiter arbiter_;
    std::optional<net::Server> rigctl_;
    net::web::WebServer* web_ = nullptr;
    std::optional<platform::HookSetting> hook_;
};

}  // namespace paragon::shell
