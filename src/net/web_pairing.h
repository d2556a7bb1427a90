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
// no list of paired browsers is kept anywhere. A file that can no longer be
// used (others may read it, a directory or a link put in its place, no
// token in it) leaves the running server with no token: nobody can pair
// and every paired browser loses its right, until a good one is there; the
// server goes on.
//
// Failed attempts are counted per source address (SourceFailures), so
// that they slow down whoever makes them and nobody else.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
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
    // Re-reads the file when another process replaced or changed it; true
    // when the token changed, also when it became unusable. Never throws.
    bool refresh();
    // Why there is no token to pair with ("" while there is one): the file
    // and the cause, with the cure.
    const std::string& problem() const { return problem_; }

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
    std::string problem_;
};

// The value of a cookie in a Cookie header ("a=1; paragon_session=..."); ""
// when it is not there.
std::string cookieIn(std::string_view header, std::string_view name);

// Failed attempts (a wrong token, a handshake without the paired cookie)
// per source address. A source's first FREE_FAILURES cost nothing (a typing
// mistake); after each further one its next attempt is refused unchecked
// until it has waited, FIRST_WAIT at first and twice as long each time up
// to MAX_WAIT. Nobody else waits for it, and a paired cookie is never
// refused for it. A source is forgotten FORGET after its last failure; the
// table holds at most SOURCES, the one that failed longest ago making room.
class SourceFailures {
public:
    static constexpr int FREE_FAILURES = 5;
    static constexpr std::chrono::seconds FIRST_WAIT{1};
    static constexpr std::chrono::seconds MAX_WAIT{64};
    static constexpr std::chrono::minutes FORGET{15};
    static constexpr std::size_t SOURCES = 1024;
    using TimePoint = std::chrono::steady_clock::time_point;

    // How long the source must still wait before its next attempt is
    // looked at; 0 when it may try now.
    std::chrono::milliseconds wait(const std::string& source, TimePoint now) const;
    // Counts a failure of the source; the wait it has now.
    std::chrono::milliseconds failed(const std::string& source, TimePoint now);
    std::size_t sources() const { return sources_.size(); }

private:
    struct Entry {
        int failures = 0;
        TimePoint last{};
        TimePoint until{};
    };
    std::map<std::string, Entry> sources_;
};

}  // namespace paragon::net::web
