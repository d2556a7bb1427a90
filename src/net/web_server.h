// web_server.h - the browser remote: the page, its pairing, and its
// messages (web_messages.h) carried out on the radio.
//
// Principles of operation. Like the rigctl server (server.h) the web server
// is a protocol front end of the arbiter (arbiter.h): every wait of the
// program serves the HTTP server (platform/http.h) and the pages'
// WebSockets; each page is a party of the arbiter, and what needs the line
// is submitted to it as a job: a command as an operation, a memory transfer
// as a job of steps, one step a turn. The arbiter decides which job runs
// and which is refused (busy in the operator's name while a sequence at the
// keyboard holds the line, busy past the queue limit, silent or gone in the
// read-failure window), and the server words its completion as the page's
// reply. The status read while pages are connected is the arbiter's, once
// per status age whoever is connected.
//
// A page's memory transfer has a lane of its own in the arbiter's round, so
// the keyboard, the rigctl clients and the pages' commands (its own page's
// too) take their turns between its steps: a read steps through the
// channels as the full screen's read does (memory tune, "0" "0", then a
// status read and "[" per turn until channel 00 comes back) and puts the
// radio back as it found it; a load types one channel per turn. Meanwhile
// edits, uploads and another transfer are refused as busy (the table is
// being read or loaded). Each page is sent the state whenever it changes,
// whoever changed it: every serve() compares what the pages would show now
// with what they were sent. The memory table is the program's one, shared
// with the full screen's memory screens: each page is sent it again
// whenever its revision moves, whoever moved it, and a serve that moved it
// counts as a change of the screen (a memory screen showing the table
// paints itself again).
//
// The receiver's audio needs no line: its blocks go out at every serve(),
// mid-exchange and inside a page's own operation too, so a status read or
// a memory load never makes a gap. Only a page that is paired and has
// asked for it ("listen") is sent audio, and its binary messages count
// towards the connection's cap as its state does.
//
// Who may do anything: every request's Host must be one of the addresses
// the server listens on (a page from another site reached through DNS
// rebinding names its own host) and an Origin, where one is sent, must be
// this server; pairing (POST /pair with the token) gives an HttpOnly,
// SameSite=Strict cookie (Secure over HTTPS); the WebSocket handshake and
// every message on it check the cookie against the current token. Failed
// attempts slow down their own source only (web_pairing.h). A request with
// the paired cookie or the right token is vouched for, so its connection
// may use the reserve of connections (platform/connection_slots.h). The
// refusals go to the log a few lines per flood (refusal_log.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arbiter.h"
#include "audio/feed.h"
#include "memory/store.h"
#include "memory/transfer.h"
#include "platform/devices.h"
#include "platform/http.h"
#include "radio/status.h"
#include "refusal_log.h"
#include "web_messages.h"
#include "web_pairing.h"

namespace paragon::net::web {

inline constexpr std::size_t MAX_BROWSERS = 32;
inline constexpr std::size_t QUEUED_PER_BROWSER = 8;  // commands of one page waiting for the line

struct WebConfig {
    platform::ListenAddress address{"127.0.0.1", 8532};
    std::optional<platform::TlsCredentials> tls;
    platform::HttpLimits limits;  // the program's own; tests shorten the times
};

struct WebEvents {
    std::function<void(const std::string&)> log;  // one line, without its end
    // The rigctl clients connected, for the pages' count.
    std::function<std::size_t()> clients;
};

// The Host headers a server on this address and port answers: the address
// with the port ("127.0.0.1:8532", "[::1]:8532"), "localhost:PORT" on
// loopback, every interface address for 0.0.0.0 and ::; on the scheme's
// own port (80, or 443 over TLS), where browsers leave the port out, each
// also without it.
std::vector<std::string> acceptedHosts(const platform::ListenAddress& address, std::uint16_t port,
                                       const std::vector<std::string>& interfaces, bool tls = false);

class WebServer : public FrontEnd, public platform::HttpHandler {
public:
    // Listens at once (so the port is known before the screen is taken);
    // throws Failure(DEVICE_UNAVAILABLE) naming the address. Serves nothing
    // until attached to the arbiter of the radio's line.
    WebServer(platform::Clock& clock, Pairing& pairing, WebConfig config);
    // The memory table is the program's one (memory/store.h): the full
    // screen's memory screens show and change the same.
    void attach(Arbiter& arbiter, memory::MemoryStore& store, WebEvents events);
    // Served no more: for an arbiter that ends before the server does.
    void detach();
    // The receiver's audio (--audio): each block the feed makes goes to
    // every page that asked for it, in the form it asked for; the feed's
    // state is in every page's state. The feed must outlive the server's
    // serving.
    void attachAudio(audio::AudioFeed& feed, std::string device);
    ~WebServer() override;
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    std::uint16_t port() const;
    bool tls() const;

    void watch(std::vector<pollfd>& fds) override;
    int sleepLimitMs() override;
    bool serve(const std::vector<pollfd>& fds) override;
    bool answer() override;
    std::size_t peers() const override { return browsers_.size(); }

    std::size_t browserCount() const { return browsers_.size(); }
    // Commands and transfers the pages have had carried out on the line.
    std::uint64_t operations() const { return operations_; }
    std::uint64_t revision() const { return rev_; }

    // The HTTP server's handler (called from inside serve()).
    platform::HttpResponse request(const platform::HttpRequest& request) override;
    void opened(platform::ConnectionId id, const platform::HttpRequest& request) override;
    void message(platform::ConnectionId id, std::string_view text) override;
    void closed(platform::ConnectionId id, const std::string& why) override;
    void refused(const std::string& source, const std::string& why) override;

private:
    struct Browser {
        std::string peer;
        Party party = 0;
        bool helloed = false;
        std::uint64_t sentRev = 0;
        std::uint64_t sentMemoryRev = 0;
        std::uint64_t generation = 0;  // of the token it was paired under
        bool closing = false;
        Codec listening = Codec::NONE;
    };
    struct Transfer {
        TransferKind kind = TransferKind::READ;
        platform::ConnectionId browser = 0;
        std::uint64_t id = 0;
        std::vector<int> channels;  // a load's, in order
        std::size_t next = 0;
        bool started = false;
        // A read's steps through the channels, as the full screen's read
        // takes them: one status read and "[" per turn.
        std::optional<memory::ChannelRead> read;
        // Where the radio stood before, to put it back after a read or a
        // load that only cleared channels.
        radio::Status before{};
        bool typedIn = false;  // a load has typed a channel in
    };
    bool hostAccepted(const std::string& host) const;
    bool originAccepted(const std::string& origin) const;
    platform::HttpResponse pair(const platform::HttpRequest& request);
    platform::HttpResponse refuse(const platform::HttpRequest& request, const std::string& reason,
                                  const std::string& line, platform::HttpResponse answer);
    platform::HttpResponse tooSoon(const platform::HttpRequest& request, std::chrono::milliseconds wait);
    void logRefusal(const std::string& source, const std::string& reason, const std::string& line);
    bool paired(const std::string& cookieHeader);
    void refreshPairing();
    void closeUnpaired();

    void take(platform::ConnectionId browser, const FromPage& message);
    void submit(platform::ConnectionId browser, std::uint64_t id, Job job, Completion done);
    void completed(platform::ConnectionId browser, std::uint64_t id, const Outcome& outcome);
    bool transferStep();
    void finishTransfer(const Outcome& outcome);
    bool memoryMoved();

    PageState pageState();
    void pushState();
    void pushMemory();
    void sendTo(platform::ConnectionId id, const std::string& text);
    void forwardAudio();
    void log(const std::string& text) const;

    // The arbiter of the program's line, shared with the screen and the
    // rigctl server: one owner of the line, one picture of the radio.
    Arbiter* arbiter_ = nullptr;
    memory::MemoryStore* storePtr_ = nullptr;
    radio::Link& link() const { return arbiter_->link(); }
    radio::Status& status() const { return arbiter_->status(); }
    memory::MemoryStore& store() const { return *storePtr_; }
    platform::Clock& clock_;
    Pairing& pairing_;
    WebConfig config_;
    WebEvents events_;
    std::unique_ptr<platform::HttpServer> http_;
    std::vector<std::string> hosts_;
    std::map<platform::ConnectionId, Browser> browsers_;
    std::optional<Transfer> transfer_;
    SourceFailures failures_;
    RefusalLog refusals_;
    std::string pairingProblem_;  // the last one logged
    // Each new token found in the file counts one up; the file is looked at
    // on every pairing, handshake and message, and while pages are
    // connected at least every PAIRING_CHECK.
    static constexpr std::chrono::milliseconds PAIRING_CHECK{500};
    std::uint64_t pairingGeneration_ = 0;
    std::chrono::steady_clock::time_point pairingCheckedAt_{};

    PageState shown_;
    std::uint64_t rev_ = 0;
    std::uint64_t operations_ = 0;
    // The table's revision as last told to the screen (memoryMoved).
    std::uint64_t memoryShown_ = 0;

    audio::AudioFeed* audio_ = nullptr;
    std::string audioDevice_;
    audio::AudioState audioLogged_;
};

}  // namespace paragon::net::web
