// network_service.h - the network server (net/server.h) as both modes start
// it: the full-screen program with --listen, and `paragon serve`. The
// listening socket is made and reported in one place, so the port the
// system chose for a port of 0 and the warning for an address beyond
// loopback read the same in both.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "net/server.h"
#include "options.h"
#include "platform/socket.h"

namespace paragon::shell {

// Listens on the address and says so on err ("paragon: listening on
// 127.0.0.1:4532"), with one warning when the address is not loopback: the
// protocol has no authentication. When it cannot listen: SettingRefused
// for an address the setting must change (a port below 1024, an address
// not this machine's), its text ending with origin (settingOrigin);
// else the Failure naming the address and the cause.
std::unique_ptr<platform::TcpListener> listenFor(const platform::ListenAddress& address, std::ostream& err,
                                                 const std::string& origin = "");

// The listen failures a setting must mend, as platform::listenFailure
// numbers them, into SettingRefused: "cannot listen on " / "cannot serve
// the browser remote on " (what), the failure, origin. Others are kept.
void refuseMistakenAddress(const platform::Failure& failure, const std::string& what, const std::string& origin);

// The one warning for an address beyond loopback, as listenFor writes it
// (one line, without the program's name); empty for a loopback address.
std::string beyondLoopbackWarning(const platform::ListenAddress& bound);

net::ServerSettings serverSettings(const Options& options);

// The log's first line of a run: the program, its version and its mode
// ("paragon 2.2 01/05 starts: the full screen").
std::string startMark(const std::string& mode);
// The log's last line: how the run ended (the signal's number; 0 for none)
// and how much the services used the line (Services::totals).
std::string endingLine(int signal, const std::string& totals);

}  // namespace paragon::shell
