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
    const std::string dir = platform::stateDirectoryToUse();
    const auto cert = platform::readPrivateFile(dir + CERTIFICATE_FILE);
    const auto key = platform::readPrivateFile(dir + KEY_FILE);
    if (cert && key) return platform::TlsCredentials{*cert, *key};
    std::vector<std::string> names;
    if (address.everyInterface()) {
        names = platform::listAddresses().addresses;
    } else {
        names.push_back(address.host);
    }
    char host[256] = "";  // the web server answers to it only as an address; a certificate may name it
    if (::gethostname(host, sizeof host - 1) == 0 && host[0]) names.emplace_back(host);
    const platform::Certificate made = platform::makeSelfSigned(names);
    platform::writePrivateFile(dir + KEY_FILE, made.keyPem);
    platform::writePrivateFile(dir + CERTIFICATE_FILE, made.certificatePem);
    return platform::TlsCredentials{made.certificatePem, made.keyPem};
}

}  // namespace

std::vector<std::string> remoteUrls(const platform::ListenAddress& bound, bool tls,
                                    const platform::AddressList& machine) {
    const std::string scheme = tls ? "https://" : "http://";
    const auto url = [&](const std::string& host) {
        return scheme + platform::addressText(platform::ListenAddress{host, bound.port}) + "/";
    };
    if (!bound.everyInterface()) return {url(bound.host)};
    const bool ipv4Only = bound.host.find(':') == std::string::npos;
    std::vector<std::string> beyond;
    std::vector<std::string> loopback;
    for (const std::string& address : machine.addresses) {
        if (ipv4Only && address.find(':') != std::string::npos) continue;
        (platform::ListenAddress{address, bound.port}.loopback() ? loopback : beyond).push_back(url(address));
    }
    if (!beyond.empty()) return beyond;
    if (!loopback.empty()) return loopback;
    return {url(ipv4Only ? "127.0.0.1" : "::1")};
}

std::string addressListWarning(const platform::ListenAddress& bound, const platform::AddressList& machine) {
    if (!bound.everyInterface() || machine.failure.empty()) return "";
    return "warning: the list of this machine's addresses cannot be had (" + machine.failure +
           "), so the browser remote answers only to localhost and its certificate names no address: a service "
           "must allow netlink sockets (RestrictAddressFamilies= with AF_NETLINK), or give web one address of "
           "the machine";
}

std::vector<std::string> urlLines(const std::string& label, const platform::ListenAddress& address, bool tls) {
    if (address.port == 0) return {};
    std::vector<std::string> lines;
    for (const std::string& url : remoteUrls(address, tls, platform::listAddresses()))
        lines.push_back((lines.empty() ? label : std::string(label.size(), ' ')) + url);
    return lines;
}

WebRemote startWebRemote(const platform::ListenAddress& address, const Options& options, platform::Clock& clock,
                         std::ostream& err, bool errIsTerminal, const std::function<void(const std::string&)>& log) {
    const auto say = [&](const std::string& line) {
        err << "paragon: " << line << std::endl;
        if (log) log(line);
    };
    WebRemote remote;
    remote.pairing = std::make_unique<net::web::Pairing>(platform::stateDirectoryToUse());
    net::web::WebConfig config;
    config.address = address;
    if (!address.loopback() || options.webHttps) {
        config.tls = credentialsFor(address);
        remote.fingerprint = platform::fingerprintOf(config.tls->certificatePem);
    }
    try {
        remote.server = std::make_unique<net::web::WebServer>(clock, *remote.pairing, config);
    } catch (const platform::Failure& f) {
        refuseMistakenAddress(f, "cannot serve the browser remote on ", settingOrigin(options, "web"));
        throw;
    }
    remote.bound = address;
    remote.bound.port = remote.server->port();
    const platform::AddressList machine =
        address.everyInterface() ? platform::listAddresses() : platform::AddressList{};
    std::string urls;
    for (const std::string& url : remoteUrls(remote.bound, remote.server->tls(), machine))
        urls += (urls.empty() ? "" : ", ") + url;
    say("browser remote on " + urls);
    if (const std::string warning = addressListWarning(remote.bound, machine); !warning.empty()) say(warning);
    if (options.audio) {
        remote.audio = std::make_unique<audio::AudioFeed>();
        remote.server->attachAudio(*remote.audio, *options.audio);
        remote.capture =
            std::make_unique<platform::CaptureThread>(*options.audio, platform::openAlsaCapture, *remote.audio);
        say("receiver audio from " + *options.audio + " for the pages");
    }
    // The token goes to a terminal only, never to the log.
    const std::string kept =
        "pairing token kept in " + remote.pairing->path() + " (mode 0600; not printed where it could be logged)";
    if (!errIsTerminal) {
        say(kept);
    } else {
        err << "paragon: pairing token " << remote.pairing->token() << std::endl;
        if (log) log(kept);
    }
    if (!remote.fingerprint.empty()) say("certificate " + remote.fingerprint);
    if (!address.loopback())
        say("warning: the browser remote is reachable beyond this machine at " + platform::addressText(remote.bound) +
            "; only a browser given the pairing token can use it, over HTTPS with the certificate above");
    return remote;
}

std::vector<std::string> pairingLines(WebRemote& remote) {
    remote.pairing->refresh();
    // At most four addresses: the window has room for them and the token.
    std::vector<std::string> lines = urlLines("BROWSER REMOTE  ", remote.bound, remote.server->tls());
    if (lines.size() > 4) lines.resize(4);
    // A token file spoiled meanwhile: no token to show, and the log says why.
    const std::string token = remote.pairing->token();
    lines.push_back("PAIRING TOKEN   " + (token.empty() ? std::string("none: see server.log") : token));
    if (!remote.fingerprint.empty()) {
        // "SHA256 " and 32 bytes as AB: pairs: 16 bytes a line.
        const std::string hex = remote.fingerprint.substr(7);
        lines.push_back("CERTIFICATE     SHA256 " + hex.substr(0, 47));
        lines.push_back("                       " + hex.substr(48));
    }
    return lines;
}

PairingText pairingText(bool renew) {
    net::web::Pairing pairing(platform::stateDirectoryToUse());
    if (renew) pairing.renew();
    PairingText text{pairing.token(), "", pairing.path()};
    if (const auto cert = platform::readPrivateFile(platform::stateDirectoryToUse() + CERTIFICATE_FILE))
        text.fingerprint = platform::fingerprintOf(*cert);
    return text;
}

}  // namespace paragon::shell
