// web_service.h - the browser remote (net/web_server.h) as both modes start
// it: the full-screen program and `paragon serve` with --web, and the
// `paragon web-token` command.
//
// Its files are in the state directory (platform/private_files.h):
// web-token, the pairing token, and beyond loopback web-cert.pem and
// web-key.pem, the self-signed certificate made at the first start for the
// listening address, all mode 0600. On loopback the page is served over
// plain HTTP (nothing leaves the machine) unless --web-https asks for
// HTTPS there too; beyond it only over HTTPS.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "audio/feed.h"
#include "net/web_pairing.h"
#include "net/web_server.h"
#include "options.h"
#include "platform/audio_capture.h"
#include "platform/interfaces.h"

namespace paragon::shell {

struct WebRemote {
    std::unique_ptr<net::web::Pairing> pairing;
    // With --audio: the receiver's audio, read in a thread of its own
    // (platform/audio_capture.h) into the feed the server sends from. The
    // capture ends first, then the server, then the feed.
    std::unique_ptr<audio::AudioFeed> audio;
    std::unique_ptr<net::web::WebServer> server;
    std::unique_ptr<platform::CaptureThread> capture;
    std::string fingerprint;        // of the HTTPS certificate; "" over HTTP
    platform::ListenAddress bound;  // the address asked for, with the port it got
};

// The addresses a browser reaches the remote at, as URLs: the address
// listened on; for every interface (0.0.0.0: the IPv4 ones; ::, all) the
// machine's addresses beyond loopback, which a phone can use, or loopback
// where the machine has no other (or its list cannot be had).
std::vector<std::string> remoteUrls(const platform::ListenAddress& bound, bool tls,
                                    const platform::AddressList& machine);
// The warning for an address of every interface whose list cannot be had
// (a sandbox without netlink sockets): no Host but localhost is this
// server's, so no other machine can use the page. "" when there is a list.
std::string addressListWarning(const platform::ListenAddress& bound, const platform::AddressList& machine);

// Starts the server listening and says so on err: the URLs (remoteUrls),
// the audio device with --audio (opened on the capture's thread: a device
// missing or busy is said in the log and the pages' state, tried again
// every second, and the program runs on without audio meanwhile), the
// pairing token, the certificate's fingerprint, and the warning beyond
// loopback; it serves once attached to the line's arbiter (services.h).
// The token itself is shown only when err is a terminal: anywhere else
// (the service's journal, a redirected log) it would be a secret kept in
// a log, so err is told where the token file is instead.
// Each line but the token goes to log too, where there is one (the full
// screen's server log). Throws Failure naming the address or the file and
// the cause; SettingRefused for an address the web setting must change.
WebRemote startWebRemote(const platform::ListenAddress& address, const Options& options, platform::Clock& clock,
                         std::ostream& err, bool errIsTerminal,
                         const std::function<void(const std::string&)>& log = {});

// The lines `paragon web-token` and the full screen's pairing window show:
// the token, the fingerprint where there is a certificate, and where both
// are kept.
struct PairingText {
    std::string token;
    std::string fingerprint;  // "" without a certificate
    std::string tokenPath;
};
PairingText pairingText(bool renew);
// The lines of `paragon web-token` (and the W window) that say where the
// page is: one URL a line, each after the label (its blanks repeated under
// it for the next). None for a port of 0, which the system chooses at start.
std::vector<std::string> urlLines(const std::string& label, const platform::ListenAddress& address, bool tls);

// The full screen's W window: the URLs, the token as it is now (a
// `paragon web-token --new` meanwhile shows), and the fingerprint in two
// halves, each line at most 72 columns.
std::vector<std::string> pairingLines(WebRemote& remote);

}  // namespace paragon::shell
