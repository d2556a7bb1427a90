// web_service.cpp - see web_service.h.
#include "web_service.h"

#include <unistd.h>

#include "network_service.h"
#include "platform/crypto.h"
#include "platform/failure.h"
#include "platform/install_paths.h"
#include "platform/interfaces.h"
#include "platform/private_files.h"

namespace paragon::shell {

namespace {

constexpr const char* CERTIFICATE_FILE = "/web-cert.pem";
constexpr const char* KEY_FILE = "/web-key.pem";

// The certificate of an earlier start, else a new one for the names a
// browser will reach this address by.
platform::TlsCredentials credentialsFor(const platform::ListenAddress& address) {
    const std::string dir = platform::stateDirectory();
    const auto cert = platform::readPrivateFile(dir + CERTIFICATE_FILE);
    const auto key = platform::readPrivateFile(dir + KEY_FILE);
    if (cert && key) return platform::TlsCredentials{*cert, *key};
    std::vector<std::string> names;
    if (address.everyInterface()) {
        names = platform::interfaceAddresses();
    } else {
        names.push_back(address.host);
    }
    char host[256] = "";
    if (::gethostname(host, sizeof host - 1) == 0 && host[0]) names.emplace_back(host);
    const platform::Certificate made = platform::makeSelfSigned(names);
    platform::writePrivateFile(dir + KEY_FILE, made.keyPem);
    platform::writePrivateFile(dir + CERTIFICATE_FILE, made.certificatePem);
    return platform::TlsCredentials{made.certificatePem, made.keyPem};
}

}  // namespace

WebRemote startWebRemote(const platform::ListenAddress& address, const Options& options, platform::Clock& clock,
                         std::ostream& err, bool errIsTerminal) {
    WebRemote remote;
    remote.pairing = std::make_unique<net::web::Pairing>(platform::stateDirectory());
    net::web::WebConfig config;
    config.address = address;
    config.statusAge = options.statusAge;
    if (!address.loopback()) {
        config.tls = credentialsFor(address);
        remote.fingerprint = platform::fingerprintOf(config.tls->certificatePem);
    }
    remote.server = std::make_unique<net::web::WebServer>(clock, *remote.pairing, config);
    err << "paragon: browser remote on " << remote.server->url() << std::endl;
    if (options.audio) {
        remote.audio = std::make_unique<audio::AudioFeed>();
        remote.server->attachAudio(*remote.audio, *options.audio);
        remote.capture =
            std::make_unique<platform::CaptureThread>(*options.audio, platform::openAlsaCapture, *remote.audio);
        err << "paragon: receiver audio from " << *options.audio << " for the pages" << std::endl;
    }
    if (errIsTerminal)
        err << "paragon: pairing token " << remote.pairing->token() << std::endl;
    else
        err << "paragon: pairing token kept in " << remote.pairing->path()
            << " (mode 0600; not printed where it could be logged)" << std::endl;
    if (!remote.fingerprint.empty()) err << "paragon: certificate " << remote.fingerprint << std::endl;
    if (!address.loopback()) {
        platform::ListenAddress bound = address;
        bound.port = remote.server->port();
        err << "paragon: warning: the browser remote is reachable beyond this machine at "
            << platform::addressText(bound)
            << "; only a browser given the pairing token can use it, over HTTPS with the certificate above"
            << std::endl;
    }
    return remote;
}

std::function<std::uint64_t()> exchangeCount(const radio::Link& link, const radio::Status& status) {
    return [&link, &status] {
        const auto read = status.readAt ? static_cast<std::uint64_t>(status.readAt->time_since_epoch().count()) : 0;
        return link.commandsWritten() * 1'000'003ULL ^ read;
    };
}

std::vector<std::string> pairingLines(WebRemote& remote) {
    remote.pairing->refresh();
    std::vector<std::string> lines = {"BROWSER REMOTE  " + remote.server->url(),
                                      "PAIRING TOKEN   " + remote.pairing->token()};
    if (!remote.fingerprint.empty()) {
        // "SHA256 " and 32 bytes as AB: pairs: 16 bytes a line.
        const std::string hex = remote.fingerprint.substr(7);
        lines.push_back("CERTIFICATE     SHA256 " + hex.substr(0, 47));
        lines.push_back("                       " + hex.substr(48));
    }
    return lines;
}

PairingText pairingText(bool renew) {
    net::web::Pairing pairing(platform::stateDirectory());
    if (renew) pairing.renew();
    PairingText text{pairing.token(), "", pairing.path()};
    if (const auto cert = platform::readPrivateFile(platform::stateDirectory() + CERTIFICATE_FILE))
        text.fingerprint = platform::fingerprintOf(*cert);
    return text;
}

}  // namespace paragon::shell
