// server.h - the network server: the station's other programs (logging,
// digital modes, satellite tracking) share the radio through us, speaking
// the radio-control network protocol (protocol.h) over TCP.
//
// Principles of operation. The server has no thread and no loop of its
// own: it is a WaitHook (platform/signals.h), so every wait of the program
// (a key at the main screen, in a pop-up or a memory screen, a radio byte,
// a pause; or in `paragon serve` the idle wait) also watches the listening
// socket and the clients, and calls serve() when one is ready or a client's
// time is up. What serve() may do depends on where the wait stands:
//
// - FREE: a wait between exchanges (a key wait, the idle wait) while no
//   command sequence holds the line and the server is not already in an
//   exchange of its own. The server may use the line for ONE operation (a
//   status read shared by every waiting get, or one set), then returns to
//   the wait, which looks at its own descriptor (the keyboard) before the
//   next operation: the operator and the clients take turns, an exchange
//   at a time.
// - BUSY: inside an exchange (a radio byte, a pause, or the server's own
//   operation). Nothing is sent; gets are answered from a status that still
//   shows the radio (no command since it was read, younger than the status
//   age), the rest wait for a free moment, but never longer than the queue
//   limit: then a get is answered from the latest status and a set gets
//   "bus busy".
// - HELD: a long operation holds the line (radio::LineHold: a memory
//   transfer, a pop-up's command sequence waiting for the operator). Gets
//   are answered from the latest status at once, sets get "bus busy" at once.
//
// A client's requests are answered in order, each reply in one piece. Each
// client has its own read buffer; a line longer than LINE_CAP is thrown away
// with one "RPRT -8"; a client is read only while little of its input waits
// and is closed when its unsent replies pass OUTPUT_CAP, so no client can
// make the server's memory grow or hold up the others. Past MAX_CLIENTS a
// new connection is told "RPRT -14" and closed.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/signals.h"
#include "platform/socket.h"
#include "protocol.h"
#include "radio/link.h"
#include "radio/status.h"

namespace paragon::net {

inline constexpr std::size_t MAX_CLIENTS = 64;
inline constexpr std::size_t LINE_CAP = 1024;         // bytes of one request line
inline constexpr std::size_t INPUT_CAP = 4096;        // unread input kept per client
inline constexpr std::size_t OUTPUT_CAP = 64 * 1024;  // unsent replies per client

struct ServerSettings {
    // A get is answered from a status younger than this.
    std::chrono::milliseconds statusAge{1000};
    // The radio port's wait for a byte (0: for ever), for the time-out the
    // clients are told to allow.
    std::chrono::milliseconds replyTimeout{2000};
};

// How long a request may wait for the line before it is answered anyway,
// and the reply time-out the clients are told (\dump_state): the queue
// limit, one operation (a frequency and a status read take under 1.5 s at
// 1200 baud) and the radio's own reply time-out.
inline constexpr std::chrono::milliseconds QUEUE_LIMIT{1500};
int clientTimeoutMs(const ServerSettings& settings);

struct ServerEvents {
    std::function<void(const std::string&)> log;  // one line, without its end
    // The server's own status read or set changed the status; true when the
    // screen was repainted.
    std::function<bool()> statusChanged;
    // The number of clients changed; true when the screen was repainted.
    std::function<bool(std::size_t)> clientsChanged;
};

class Server : public platform::WaitHook {
public:
    Server(radio::Link& link, radio::Status& status, platform::Clock& clock, ServerSettings settings,
           ServerEvents events);
    ~Server() override;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    void listenOn(platform::TcpListener& listener) { listener_ = &listener; }
    // A connected socket to serve as a client (taken over and closed later).
    void adopt(int fd);

    void watch(std::vector<pollfd>& fds) override;
    int sleepLimitMs(platform::WaitPlace place) override;
    bool serve(const std::vector<pollfd>& fds, platform::WaitPlace place) override;

    std::size_t clientCount() const;
    // Status reads and sets the server has made on the line, for figures.
    std::uint64_t statusReads() const { return statusReads_; }
    std::uint64_t operations() const { return operations_; }

private:
    struct Client;
    enum class Line { FREE, BUSY, HELD };

    Line lineAt(platform::WaitPlace place) const;
    bool fresh();
    void acceptAll();
    void readFrom(Client& client);
    void takeLines(Client& client);
    bool advance(Client& client, Line line);
    void respond(Client& client, const Reply& reply);
    bool useLine();
    void flush(Client& client);
    void close(Client& client, const std::string& why);
    void log(const std::string& text) const;

    radio::Link& link_;
    radio::Status& status_;
    platform::Clock& clock_;
    ServerSettings settings_;
    ServerEvents events_;
    platform::TcpListener* listener_ = nullptr;
    std::vector<std::unique_ptr<Client>> clients_;
    std::size_t nextTurn_ = 0;  // round robin over the clients for the line
    std::uint64_t nextId_ = 1;
    std::size_t shownCount_ = 0;
    int depth_ = 0;      // serve() calls under way (an operation's waits serve too)
    bool busy_ = false;  // the server's own exchange is under way
    // The status as the server last saw it: the frame count it was read at,
    // and since when the server knows it.
    std::uint64_t seenMark_ = ~std::uint64_t{0};
    std::chrono::steady_clock::time_point seenAt_{};
    // A status read that failed is not tried again within the status age;
    // gets meanwhile get its error.
    std::optional<Error> readFailure_;
    std::chrono::steady_clock::time_point failedAt_{};
    std::uint64_t statusReads_ = 0;
    std::uint64_t operations_ = 0;
};

}  // namespace paragon::net
