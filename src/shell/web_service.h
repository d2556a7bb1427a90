// web_service.h - the browser remote (net/web_server.h) as both modes start
// it: the full-screen program and `paragon serve` with --web, and the
// `paragon web-token` command.
//
// Its files are in the state directory (platform/private_files.h):
// web-token, the pairing token, and beyond loopback web-cert.pem and
// web-key.pem, the self-signed certificate made at the first start for the
// listening address, all mode 0600. On loopback the page is served over
// plain HTTP (nothing leaves the machine); beyond it only over HTTPS.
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

namespace paragon::shell {

struct WebRemote {
    std::unique_ptr<net::web::Pairing> pairing;
    // With --audio: the receiver's audio, read in a thread of its own
    // (platform/audio_capture.h) into the feed the server sends from. The
    // capture ends first, then the server, then the feed.
    std::unique_ptr<audio::AudioFeed> audio;
    std::unique_ptr<net::web::WebServer> server;
    std::unique_ptr<platform::CaptureThread> capture;
    std::string fingerprint;  // of the HTTPS certificate; "" over HTTP
};

// Starts the server listening and says so on err: the address, the
// audio device with --audio (opened on the capture's thread: a device
// missing or busy is said in the log and the pages' state, tried again
// every second, and the program runs on without audio meanwhile), the
// pairing token, the certificate's fingerprint, and the warning beyond
// loopback; it serves once attached to the radio (WebServer::attach).
// The token itself is shown only when err is a terminal: anywhere else
// (the service's journal, a redirected log) it would be a secret kept in
// a log, so err is told where the token file is instead.
// Throws Failure naming the address or the file and the cause.
WebRemote startWebRemote(const platform::ListenAddress& address, const Options& options, platform::Clock& clock,
                         std::ostream& err, bool errIsTerminal);

// A count that changes with every exchange on the line (a command or a
// status read), for platform::WaitHooks.
std::function<std::uint64_t()> exchangeCount(const radio::Link& link, const radio::Status& status);

// The lines `paragon web-token` and the full screen's pairing window show:
// the token, the fingerprint where there is a certificate, and where both
// are kept.
struct PairingText {
    std::string token;
    std::string fingerprint;  // "" without a certificate
    std::string tokenPath;
};
PairingText pairingText(bool renew);

// The full screen's W window: the address, the token as it is now (a
// `paragon web-token --new` meanwhile shows), and the fingerprint in two
// halves, each line at most 72 columns.
std::vector<std::string> pairingLines(WebRemote& remote);

}  // namespace paragon::shell
