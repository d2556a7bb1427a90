// server.h - the network server: the station's other programs (logging,
// digital modes, satellite tracking) share the radio through us, speaking
// the radio-control network protocol (protocol.h) over TCP.
//
// Principles of operation. The server has no thread and no loop of its
// own: it is a WaitHook (platform/signals.h), so every wait of the program
// (a key at the main screen, in a pop-up or a memory screen, a radio byte,
// a pause; or in `paragon serve` the idle wait) also watches the listening
// socket and the clients, and calls serve() when one is ready or a client's
// time is up. What serve() may do depends on where the line stands
// (turns.h):
//
// - FREE: the server may use the line for ONE exchange (one client's set,
//   or a status read), then returns to the wait, which looks at its own
//   descriptor (the keyboard) before the next: the operator and the
//   clients take turns, an exchange at a time. The clients whose requests
//   need the line take it in turn. While any client is connected the
//   server reads the status on its own once per status age, a little
//   before the status grows old, so a get finds a status that answers it;
//   with no client nothing is read.
// - BUSY: inside an exchange. Nothing is sent; gets are answered from the
//   status while it answers (turns.h: younger than the status age, plus the
//   exchange under way), the rest wait for a free moment, but never longer
//   than the queue limit: then a get is answered from the latest status and
//   a set gets "bus busy".
// - HELD: a long operation holds the line. Gets are answered from the
//   latest status at once, sets get "bus busy" at once.
//
// A client's requests are answered in order, each reply in one piece, so a
// client's own set and its next get stay in step. One serving pass answers
// at most TURN_SHARE requests of each client in turn and writes each
// client's replies before it goes to the next, so no client's backlog holds
// up the others' replies. Each client has its own read buffer; a line
// longer than LINE_CAP is thrown away with one "RPRT -8"; a client is read
// only while little of its input waits and is closed, before anything more
// is formatted for it, once its unsent replies reach OUTPUT_CAP, so no
// client can make the server's memory grow. Past MAX_CLIENTS a new
// connection is told "RPRT -14" and closed. When the process or the system
// runs out of descriptors, the listener is left alone for ACCEPT_PAUSE (a
// connection waits in the backlog meanwhile) and the refusal is logged
// once, rather than the wait waking at once for ever for a connection it
// cannot take.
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
#include "requests.h"
#include "turns.h"

namespace paragon::net {

inline constexpr std::size_t MAX_CLIENTS = 64;
inline constexpr std::size_t LINE_CAP = 1024;         // bytes of one request line
inline constexpr std::size_t INPUT_CAP = 4096;        // unread input kept per client
inline constexpr std::size_t OUTPUT_CAP = 64 * 1024;  // unsent replies per client
inline constexpr int TURN_SHARE = 16;                 // requests of a client answered in one pass
inline constexpr std::chrono::milliseconds ACCEPT_PAUSE{500};
// The server's own status read starts this long before the status grows
// old: a wait wakes a little late, and a read that begins when the status
// is already old would leave the gets during it waiting for its end.
inline constexpr std::chrono::milliseconds READ_AHEAD{25};

struct ServerSettings {
    // A get is answered from a status younger than this, counted from its
    // read; while clients are connected the server reads once per this.
    std::chrono::milliseconds statusAge{1000};
    // The radio port's wait for a byte (0: for ever), for the time-out the
    // clients are told to allow.
    std::chrono::milliseconds replyTimeout{2000};
};

// The reply time-out the clients are told (\dump_state): the queue limit
// (turns.h), one operation (a frequency and a status read take under 1.5 s
// at 1200 baud) and the radio's own reply time-out.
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

    bool readFailedLately() const;
    bool readsOnItsOwn() const;
    bool readDue() const;
    void acceptAll();
    void readFrom(Client& client);
    void takeLines(Client& client);
    void answerRound(Line line);
    void answerShare(Client& client, Line line);
    // `readForIt`: a read begun since the task came to the front of its
    // client's queue shows the radio.
    bool answerable(const Task& task, Line line, bool late, bool readForIt) const;
    std::optional<Reply> answerNow(const Task& task, Line line, bool late, bool readForIt) const;
    void respond(Client& client, const Reply& reply);
    bool useLine();
    bool readStatus();
    void flush(Client& client);
    void close(Client& client, const std::string& why);
    void log(const std::string& text) const;

    radio::Link& link_;
    radio::Status& status_;
    platform::Clock& clock_;
    ServerSettings settings_;
    ServerEvents events_;
    LineTurns turns_;
    platform::TcpListener* listener_ = nullptr;
    // Out of descriptors: the listener is not watched until then.
    std::optional<std::chrono::steady_clock::time_point> acceptPausedUntil_;
    bool refusalLogged_ = false;
    std::vector<std::unique_ptr<Client>> clients_;
    std::size_t nextTurn_ = 0;  // round robin over the clients for the line
    std::size_t shownCount_ = 0;
    int depth_ = 0;  // serve() calls under way (an exchange's waits serve too)
    // A status read that failed is not tried again within the status age;
    // gets meanwhile get its error.
    std::optional<Error> readFailure_;
    std::chrono::steady_clock::time_point failedAt_{};
    std::uint64_t statusReads_ = 0;
    std::uint64_t operations_ = 0;
};

}  // namespace paragon::net
