// server.h - the network server: the station's other programs (logging,
// digital modes, satellite tracking) share the radio through us, speaking
// the radio-control network protocol (protocol.h) over TCP.
//
// Principles of operation. The server is a protocol front end of the
// arbiter (arbiter.h): it has no thread and no loop of its own, and never
// touches the radio line. Every wait of the program serves it; it reads
// what the clients send, judges each request into a task (requests.h),
// answers at once what needs no radio, and submits the rest to the
// arbiter: a get as a job for a status that shows the radio, a set as an
// operation. The completion comes back as a reply: a get from the status
// the arbiter says shows the radio (or, held or late, the latest there
// is), a set "RPRT 0" only when the radio shows it, any refusal as its
// RPRT code (errorOf). The turns on the line, the status read while
// clients are connected, the failure window and the queue limit are all
// the arbiter's.
//
// A client's requests are answered in order, each reply in one piece, so a
// client's own set and its next get stay in step: only the first request
// waiting of each client is submitted, and the next one when it is
// answered. One serving pass answers at most TURN_SHARE requests of each
// client in turn and writes each client's replies before it goes to the
// next, so no client's backlog holds up the others' replies. Each client
// has its own read buffer; a line longer than LINE_CAP is thrown away with
// one "RPRT -8"; a client is read only while little of its input waits and
// is closed, before anything more is formatted for it, once its unsent
// replies reach OUTPUT_CAP, so no client can make the server's memory grow.
// Past MAX_CLIENTS a new connection is told "RPRT -14" and closed. When the
// process or the system runs out of descriptors, the listener is left
// alone for ACCEPT_PAUSE (a connection waits in the backlog meanwhile) and
// the refusal is logged once, rather than the wait waking at once for ever
// for a connection it cannot take.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "arbiter.h"
#include "platform/socket.h"
#include "protocol.h"
#include "radio/vocabulary.h"
#include "requests.h"

namespace paragon::net {

inline constexpr std::size_t MAX_CLIENTS = 64;
inline constexpr std::size_t LINE_CAP = 1024;         // bytes of one request line
inline constexpr std::size_t INPUT_CAP = 4096;        // unread input kept per client
inline constexpr std::size_t OUTPUT_CAP = 64 * 1024;  // unsent replies per client
inline constexpr int TURN_SHARE = 16;                 // requests of a client answered in one pass
inline constexpr std::chrono::milliseconds ACCEPT_PAUSE{500};

struct ServerSettings {
    // The radio port's wait for a byte (0: for ever), for the time-out the
    // clients are told to allow.
    std::chrono::milliseconds replyTimeout{2000};
};

// The reply time-out the clients are told (\dump_state): the queue limit
// (arbiter.h), one operation (a frequency and a status read take under
// 1.5 s at 1200 baud) and the radio's own reply time-out.
int clientTimeoutMs(const ServerSettings& settings);

// A refusal's class as the protocol's error.
Error errorOf(radio::Refusal refusal);

struct ServerEvents {
    std::function<void(const std::string&)> log;  // one line, without its end
    // The number of clients changed; true when the screen was repainted.
    std::function<bool(std::size_t)> clientsChanged;
};

class Server : public FrontEnd {
public:
    // Served by the arbiter from now until it is destroyed.
    Server(Arbiter& arbiter, platform::Clock& clock, ServerSettings settings, ServerEvents events);
    ~Server() override;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    void listenOn(platform::TcpListener& listener) { listener_ = &listener; }
    // A connected socket to serve as a client (taken over and closed later).
    void adopt(int fd);

    void watch(std::vector<pollfd>& fds) override;
    int sleepLimitMs() override;
    bool serve(const std::vector<pollfd>& fds) override;
    bool answer() override;
    std::size_t peers() const override { return clientCount(); }

    std::size_t clientCount() const;
    // Sets the server has had carried out on the line, for figures.
    std::uint64_t operations() const { return operations_; }

private:
    struct Client;

    void acceptAll();
    void readFrom(Client& client);
    void takeLines(Client& client);
    void answerRound();
    void answerShare(Client& client);
    Reply replyTo(Client& client, const Task& task, const Outcome& outcome);
    void respond(Client& client, const Reply& reply);
    void flush(Client& client);
    void close(Client& client, const std::string& why);
    void log(const std::string& text) const;
    bool showCount();

    Arbiter& arbiter_;
    platform::Clock& clock_;
    ServerSettings settings_;
    ServerEvents events_;
    platform::TcpListener* listener_ = nullptr;
    // Out of descriptors: the listener is not watched until then.
    std::optional<std::chrono::steady_clock::time_point> acceptPausedUntil_;
    bool refusalLogged_ = false;
    std::vector<std::unique_ptr<Client>> clients_;
    std::size_t shownCount_ = 0;
    std::uint64_t operations_ = 0;
};

}  // namespace paragon::net
