// web_server.h - the browser remote: the page, its pairing, and its
// messages (web_messages.h) carried out on the radio.
//
// Principles of operation. Like the rigctl server (server.h) the web server
// has no thread and no loop of its own: it is a WaitHook, so every wait of
// the program also serves the HTTP server (platform/http.h) and the pages'
// WebSockets. The turns on the radio line are the rigctl server's:
//
// - FREE (a wait between exchanges, nothing holds the line, the server is
//   not in an exchange of its own): ONE operation for the pages, then back
//   to the wait, which looks at the keyboard before the next: a page's
//   command, one step of a page's memory transfer, or a status read when
//   pages are connected and the status is older than the status age. So
//   the operator always goes first, and while pages are connected the
//   radio is read once per status age, never more for more pages.
// - BUSY (inside an exchange): nothing is sent; a command waits, but no
//   longer than QUEUE_LIMIT, then it is refused as busy.
// - HELD (a sequence at the keyboard holds the line: a memory transfer, a
//   pop-up waiting for the operator): the pages are told ("line":
//   "operator") and their commands are refused as busy at once.
//
// A page's memory transfer goes one step per turn, so the keyboard and the
// rigctl clients are served between channels: a read steps through the
// channels as the full screen's read does (memory tune, "0" "0", then a
// status read and "[" per turn until channel 00 comes back) and puts the
// radio back as it found it; a load types one channel per turn. Meanwhile
// the pages' other commands are refused as busy. Each page is sent the state whenever
// it changes, whoever changed it: every serve() compares what the pages
// would show now with what they were sent. The memory table is the
// program's one, shared with the full screen's memory screens: each page is
// sent it again whenever its revision moves, whoever moved it, and a
// serve() that moved it counts as a change of the screen (a memory screen
// showing the table paints itself again).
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
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "audio/feed.h"
#include "memory/store.h"
#include "memory/transfer.h"
#include "platform/devices.h"
#include "platform/http.h"
#include "platform/signals.h"
#include "radio/link.h"
#include "radio/status.h"
#include "refusal_log.h"
#include "turns.h"
#include "web_messages.h"
#include "web_pairing.h"

namespace paragon::net::web {

inline constexpr std::size_t MAX_BROWSERS = 32;
inline constexpr std::size_t QUEUED_PER_BROWSER = 8;  // commands of one page waiting for the line

struct WebConfig {
    platform::ListenAddress address{"127.0.0.1", 8532};
    std::optional<platform::TlsCredentials> tls;
    std::chrono::milliseconds statusAge{1000};
    platform::HttpLimits limits;  // the program's own; tests shorten the times
};

struct WebEvents {
    std::function<void(const std::string&)> log;  // one line, without its end
    // The web server's own read or set changed the status; true when the
    // screen was repainted.
    std::function<bool()> statusChanged;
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

class WebServer : public platform::WaitHook, public platform::HttpHandler {
public:
    // Listens at once (so the port is known before the screen is taken);
    // throws Failure(DEVICE_UNAVAILABLE) naming the address. Serves nothing
    // until attached to the radio.
    WebServer(platform::Clock& clock, Pairing& pairing, WebConfig config);
    // The memory table is the program's one (memory/store.h): the full
    // screen's memory screens show and change the same.
    void attach(radio::Link& link, radio::Status& status, memory::MemoryStore& store, WebEvents events);
    // Serves nothing more: for a link that ends before the server does.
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
    std::string url() const;  // "http://127.0.0.1:8532/"

    void watch(std::vector<pollfd>& fds) override;
    int sleepLimitMs(platform::WaitPlace place) override;
    bool serve(const std::vector<pollfd>& fds, platform::WaitPlace place) override;

    std::size_t browserCount() const { return browsers_.size(); }
    std::uint64_t statusReads() const { return statusReads_; }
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
        bool helloed = false;
        std::uint64_t sentRev = 0;
        std::uint64_t sentMemoryRev = 0;
        std::uint64_t generation = 0;  // of the token it was paired under
        bool closing = false;
        Codec listening = Codec::NONE;
    };
    struct Job {
        platform::ConnectionId browser;
        std::uint64_t id;
        std::variant<Operation, MemoryRead, MemoryLoad> what;
        std::chrono::steady_clock::time_point since;
    };
    struct Transfer {
        TransferKind kind;
        platform::ConnectionId browser;
        std::uint64_t id;
        std::vector<int> channels;  // a load's, in order
        std::size_t next = 0;
        // A read's steps through the channels, as the full screen's read
        // takes them: one status read and "[" per turn.
        std::optional<memory::ChannelRead> read;
        // Where the radio stood before, to put it back after a read or a
        // load that only cleared channels.
        radio::Status before{};
        bool typedIn = false;  // a load has typed a channel in
    };
    enum class Line { FREE, BUSY, HELD };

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

    Line lineAt(platform::WaitPlace place) const;
    bool fresh() const;
    void take(platform::ConnectionId browser, const FromPage& message);
    void refuseQueued(Line line);
    bool useLine();
    void perform(const Operation& op);
    void transferStep();
    void finishTransfer(const std::string& failure);
    void noteFailure(const platform::Failure& failure);
    Refusal refusalOf(const platform::Failure& failure) const;

    PageState pageState();
    void pushState();
    void pushMemory();
    void sendTo(platform::ConnectionId id, const std::string& text);
    void forwardAudio();
    void log(const std::string& text) const;

    // The program's link and decoded status, shared with the screen and the
    // rigctl server: one owner of the line, one picture of the radio.
    radio::Link* linkPtr_ = nullptr;
    radio::Status* statusPtr_ = nullptr;
    memory::MemoryStore* storePtr_ = nullptr;
    radio::Link& link() const { return *linkPtr_; }
    radio::Status& status() const { return *statusPtr_; }
    memory::MemoryStore& store() const { return *storePtr_; }
    platform::Clock& clock_;
    Pairing& pairing_;
    WebConfig config_;
    WebEvents events_;
    std::unique_ptr<platform::HttpServer> http_;
    std::vector<std::string> hosts_;
    std::map<platform::ConnectionId, Browser> browsers_;
    std::deque<Job> queue_;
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
    LinkState linkState_ = LinkState::UNKNOWN;
    std::optional<std::chrono::steady_clock::time_point> linkFailedAt_;
    int depth_ = 0;
    bool busy_ = false;
    std::chrono::steady_clock::time_point failedAt_{};
    bool readFailed_ = false;
    std::uint64_t statusReads_ = 0;
    std::uint64_t operations_ = 0;

    audio::AudioFeed* audio_ = nullptr;
    std::string audioDevice_;
    audio::AudioState audioLogged_;
};

}  // namespace paragon::net::web
