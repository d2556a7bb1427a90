// web_pairing.cpp - see web_pairing.h.
#include "web_pairing.h"

#include <cctype>

#include "platform/crypto.h"
#include "platform/failure.h"
#include "platform/private_files.h"

namespace paragon::net::web {

namespace {

constexpr std::string_view TOKEN_FILE = "web-token";
constexpr std::string_view COOKIE_DERIVATION = "paragon browser session\n";

std::string trimmedLower(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isToken(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

Pairing::Pairing(std::string directory)
    : directory_(std::move(directory)), path_(directory_ + "/" + std::string(TOKEN_FILE)) {
    if (directory_.empty())
        throw platform::Failure(platform::PATH_ERROR,
                                "no state directory for the pairing token (set HOME or XDG_STATE_HOME)");
    const auto content = platform::readPrivateFile(path_);
    const std::string token = content ? trimmedLower(*content) : "";
    if (!content) {
        renew();
        return;
    }
    if (!isToken(token))
        throw platform::Failure(platform::PATH_ERROR,
                                path_ + ": not a pairing token (remove it, or run paragon web-token --new)");
    stamp_ = platform::fileStamp(path_);
    take(token);
}

void Pairing::renew() {
    const std::string token = platform::hexOf(platform::randomBytes(16));
    platform::writePrivateFile(path_, token + "\n");
    stamp_ = platform::fileStamp(path_);
    take(token);
}

bool Pairing::refresh() {
    const std::string stamp = platform::fileStamp(path_);
    if (stamp == stamp_) return false;
    stamp_ = stamp;
    const auto content = platform::readPrivateFile(path_);
    const std::string token = content ? trimmedLower(*content) : "";
    if (!isToken(token)) {
        // Gone or spoiled: nobody can pair until a good one is there, and
        // nobody paired before stays so.
        take(platform::hexOf(platform::randomBytes(16)));
        token_.clear();
        return true;
    }
    if (token == token_) return false;
    take(token);
    return true;
}

void Pairing::take(const std::string& token) {
    token_ = token;
    tokenDigest_ = platform::sha256(token);
    cookieHex_ = platform::hexOf(platform::sha256(std::string(COOKIE_DERIVATION) + token));
}

bool Pairing::tokenMatches(std::string_view typed) const {
    if (token_.empty()) return false;
    return platform::equalInConstantTime(platform::sha256(trimmedLower(typed)), tokenDigest_);
}

bool Pairing::cookieMatches(std::string_view cookieHeader) const {
    if (token_.empty()) return false;
    const std::string value = cookieIn(cookieHeader, COOKIE_NAME);
    // Both hashed again, so the comparison's time tells nothing even about
    // the length of what was sent.
    return platform::equalInConstantTime(platform::sha256(value), platform::sha256(cookieHex_));
}

std::string cookieIn(std::string_view header, std::string_view name) {
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find(';', start);
        if (end == std::string_view::npos) end = header.size();
        std::string_view part = header.substr(start, end - start);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        const auto eq = part.find('=');
        if (eq != std::string_view::npos && part.substr(0, eq) == name) return std::string(part.substr(eq + 1));
        start = end + 1;
    }
    return "";
}

bool FailureLimit::allowed(TimePoint now) {
    if (!started_ || now - windowStart_ >= WINDOW) return true;
    return failures_ < LIMIT;
}

bool FailureLimit::failed(TimePoint now) {
    if (!started_ || now - windowStart_ >= WINDOW) {
        started_ = true;
        windowStart_ = now;
        failures_ = 0;
    }
    ++failures_;
    return failures_ == LIMIT;
}

}  // namespace paragon::net::web
