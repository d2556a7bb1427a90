// web_pairing.h - who may use the browser remote: the pairing token, the
// cookie a paired browser holds, and the limit on failed attempts.
//
// The token is 128 random bits, made at the first start and kept in the
// state directory (web-token, mode 0600) as 32 hexadecimal digits. The file
// holds the token itself, not a hash of it, because `paragon web-token`
// must be able to show it again to pair another browser; what the server
// keeps in memory and compares against is only hashes: the SHA-256 of the
// token (a typed token is hashed and the two digests compared in constant
// time) and the cookie, which is derived from the token. Making a new token
// (`paragon web-token --new`) therefore revokes every cookie ever given, in
// the running server too (it notices the file changed) and across restarts;
// no list of paired browsers is kept anywhere.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace paragon::net::web {

inline constexpr std::string_view COOKIE_NAME = "paragon_session";

class Pairing {
public:
    // The token file in the directory; made with a fresh token when there
    // is none. Throws Failure naming the file and the cause.
    explicit Pairing(std::string directory);

    const std::string& path() const { return path_; }
    std::string token() const { return token_; }  // 32 hexadecimal digits
    // A new token replaces the old: every paired browser must pair again.
    void renew();
    // Re-reads the file when another process replaced it; true when the
    // token changed.
    bool refresh();

    // Whether a typed token (blanks around it and letter case ignored) is
    // the token.
    bool tokenMatches(std::string_view typed) const;
    // The cookie's value a paired browser holds.
    std::string cookieValue() const { return cookieHex_; }
    // Whether a Cookie header holds the right cookie.
    bool cookieMatches(std::string_view cookieHeader) const;

private:
    void take(const std::string& token);

    std::string directory_;
    std::string path_;
    std::string stamp_;
    std::string token_;
    std::string tokenDigest_;
    std::string cookieHex_;
};

// The value of a cookie in a Cookie header ("a=1; paragon_session=..."); ""
// when it is not there.
std::string cookieIn(std::string_view header, std::string_view name);

// At most LIMIT failed attempts (a wrong token, a handshake without the
// cookie) in each WINDOW; past that, attempts are refused unchecked until
// the window ends, and the log gets one line for it, not one per attempt.
class FailureLimit {
public:
    static constexpr int LIMIT = 10;
    static constexpr std::chrono::seconds WINDOW{60};
    using TimePoint = std::chrono::steady_clock::time_point;

    bool allowed(TimePoint now);
    // Counts a failure; true when this one reached the limit (log it once).
    bool failed(TimePoint now);

private:
    TimePoint windowStart_{};
    int failures_ = 0;
    bool started_ = false;
};

}  // namespace paragon::net::web
