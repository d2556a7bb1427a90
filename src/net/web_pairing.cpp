// web_pairing.cpp - see web_pairing.h.
#include "web_pairing.h"

#include <algorithm>
#include <cctype>

#include "platform/ascii_case.h"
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
        if (!std::isspace(static_cast<unsigned char>(c))) out += platform::asciiLower(c);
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
    std::string token;
    try {
        const auto content = platform::readPrivateFile(path_);
        token = content ? trimmedLower(*content) : "";
        if (!content)
            problem_ = path_ + ": gone";
        else if (!isToken(token))
            problem_ = path_ + ": not a pairing token";
    } catch (const platform::Failure& f) {
        token.clear();
        problem_ = f.what();
    } catch (const std::exception& e) {
        token.clear();
        problem_ = path_ + ": " + e.what();
    }
    if (!isToken(token)) {
        // Gone or spoiled: nobody can pair until a good one is there, and
        // nobody paired before stays so.
        problem_ += "; pairing is refused until it holds a token again (paragon web-token --new makes one)";
        const bool had = !token_.empty();
        token_.clear();
        tokenDigest_.clear();
        cookieHex_ = platform::hexOf(platform::randomBytes(32));  // matches no cookie ever given
        return had;
    }
    problem_.clear();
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

std::chrono::milliseconds SourceFailures::wait(const std::string& source, TimePoint now) const {
    const auto it = sources_.find(source);
    if (it == sources_.end() || now >= it->second.until) return std::chrono::milliseconds(0);
    return std::chrono::ceil<std::chrono::milliseconds>(it->second.until - now);
}

std::chrono::milliseconds SourceFailures::failed(const std::string& source, TimePoint now) {
    std::erase_if(sources_, [now](const auto& e) { return now - e.second.last >= FORGET; });
    if (!sources_.count(source) && sources_.size() >= SOURCES) {
        const auto oldest = std::min_element(sources_.begin(), sources_.end(), [](const auto& a, const auto& b) {
            return a.second.last < b.second.last;
        });
        sources_.erase(oldest);
    }
    Entry& e = sources_[source];
    ++e.failures;
    e.last = now;
    if (e.failures <= FREE_FAILURES) return std::chrono::milliseconds(0);
    const int doublings = std::min(e.failures - FREE_FAILURES - 1, 16);
    const auto wait = std::min<std::chrono::milliseconds>(FIRST_WAIT * (1 << doublings), MAX_WAIT);
    e.until = now + wait;
    return wait;
}

}  // namespace paragon::net::web
