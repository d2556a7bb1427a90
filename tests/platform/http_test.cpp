// The HTTP server run from our own poll: requests whole, the WebSocket
// upgrade with its frames, the caps, and all of it over TLS; and against
// hostile clients: pages dropped without a close, silent ones, ping floods,
// slow requests, many connections from a few addresses (in a network
// namespace of the test's own, beyond loopback). The server runs its poll
// loop in a thread of the test; the client is a browser's side
// (support/web_client.h).
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/crypto.h"
#include "platform/failure.h"
#include "platform/http.h"
#include "support/network_namespace.h"
#include "support/web_client.h"

namespace paragon::platform {
namespace {

struct Echo : HttpHandler {
    HttpServer* server = nullptr;
    std::mutex mutex;
    std::vector<std::string> events;
    HttpResponse request(const HttpRequest& r) override {
        std::lock_guard lock(mutex);
        events.push_back(r.method + " " + r.path + " body=" + std::to_string(r.body.size()) + " host=" + r.host +
                         " origin=" + r.origin + " cookie=" + r.cookie + " from=" + r.source);
        // The cookie a paired browser would show.
        const bool vouched = r.cookie == "paired";
        if (r.webSocket) return HttpResponse{101, "", "", {}, vouched};
        return HttpResponse{200, "text/plain", "hello " + r.path, {{"Set-Cookie", "a=b; HttpOnly"}}, vouched};
    }
    void opened(ConnectionId id, const HttpRequest&) override {
        std::lock_guard lock(mutex);
        events.push_back("opened " + std::to_string(id));
        server->send(id, "welcome");
    }
    void message(ConnectionId id, std::string_view text) override {
        if (text == "flood") {
            // More than the unsent cap to a client that does not read.
            const std::string chunk(32 * 1024, 'x');
            for (int i = 0; i < 1024 && server->send(id, chunk); ++i) {
            }
            return;
        }
        if (text == "bye") {
            server->close(id, 1000, "bye");
            return;
        }
        server->send(id, "echo " + std::string(text));
    }
    void closed(ConnectionId id, const std::string& why) override {
        std::lock_guard lock(mutex);
        events.push_back("closed " + std::to_string(id) + " " + why);
    }
    void refused(const std::string& source, const std::string& why) override {
        std::lock_guard lock(mutex);
        events.push_back("refused " + source + " " + why);
    }
    bool saw(const std::string& text) { return count(text) > 0; }
    int count(const std::string& text) {
        std::lock_guard lock(mutex);
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [&](const auto& e) { return e.find(text) != std::string::npos; }));
    }
};

class Running {
public:
    Running(std::optional<TlsCredentials> tls, Echo& echo, HttpLimits limits = {},
            ListenAddress address = {"127.0.0.1", 0})
        : server_(address, std::move(tls), echo, limits) {
        echo.server = &server_;
        thread_ = std::thread([this] {
            while (!stop_) {
                std::vector<pollfd> fds;
                server_.watch(fds);
                int timeout = server_.timeoutMs();
                if (timeout < 0 || timeout > 20) timeout = 20;
                ::poll(fds.data(), fds.size(), timeout);
                server_.run(fds);
            }
        });
    }
    ~Running() { stop(); }
    // The server's own counts may be read once it stands still.
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    std::uint16_t port() const { return server_.port(); }
    const HttpServer& server() const { return server_; }

private:
    HttpServer server_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

bool eventually(const std::function<bool()>& what) {
    for (int i = 0; i < 1000; ++i) {
        if (what()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::optional<TlsCredentials> credentialsIf(bool tls) {
    if (!tls) return std::nullopt;
    const Certificate c = makeSelfSigned({"127.0.0.1", "192.0.2.1"});
    return TlsCredentials{c.certificatePem, c.keyPem};
}

int openDescriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

// A paired page's connection, its welcome read.
std::unique_ptr<test::WebConnection> page(std::uint16_t port, bool tls, const std::string& from = "",
                                          const std::string& to = "127.0.0.1") {
    auto c = std::make_unique<test::WebConnection>(to, port, tls, nullptr, from);
    const std::string host = to + ":" + std::to_string(port);
    if (c->request(test::upgradeRequest(host, "", "paired")).status != 101) return nullptr;
    c->startWebSocket();
    if (c->nextMessage() != "welcome") return nullptr;
    return c;
}

void requestsAndFrames(bool tls) {
    Echo echo;
    std::optional<TlsCredentials> credentials;
    if (tls) {
        const Certificate c = makeSelfSigned({"127.0.0.1"});
        credentials = TlsCredentials{c.certificatePem, c.keyPem};
    }
    Running running(credentials, echo);
    const std::string host = "127.0.0.1:" + std::to_string(running.port());

    {
        test::WebConnection c("127.0.0.1", running.port(), tls);
        const auto r = c.request("POST /pair HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host +
                                 "\r\nContent-Length: 5\r\n\r\nabcde");
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "hello /pair");
        EXPECT_EQ(r.header("Set-Cookie"), "a=b; HttpOnly");
        EXPECT_TRUE(echo.saw("POST /pair body=5 host=" + host + " origin=http://" + host));
    }
    {
        // A body past the cap is refused without reaching the handler.
        test::WebConnection c("127.0.0.1", running.port(), tls);
        const std::string body(BODY_CAP + 1, 'x');
        const auto r = c.request("POST /big HTTP/1.1\r\nHost: " + host +
                                 "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        EXPECT_EQ(r.status, 413);
        EXPECT_FALSE(echo.saw("POST /big"));
    }
    {
        test::WebConnection c("127.0.0.1", running.port(), tls);
        const auto r = c.request(test::upgradeRequest(host, "http://" + host, "s=1"));
        ASSERT_EQ(r.status, 101);
        EXPECT_EQ(r.header("Sec-WebSocket-Accept"), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");  // RFC 6455's example
        c.startWebSocket();
        EXPECT_EQ(c.nextMessage(), "welcome");
        c.sendText("one");
        c.sendText(std::string(40000, 'y'));
        EXPECT_EQ(c.nextMessage(), "echo one");
        EXPECT_EQ(c.nextMessage(), "echo " + std::string(40000, 'y'));
        c.sendText("bye");
        EXPECT_FALSE(c.nextMessage(2000));
        EXPECT_TRUE(c.closed());
        EXPECT_EQ(c.closeCode(), 1000);
        EXPECT_TRUE(eventually([&] { return echo.saw("closed 1 closed: bye"); }));
    }
    {
        // A message past the cap closes the connection (1009).
        test::WebConnection c("127.0.0.1", running.port(), tls);
        ASSERT_EQ(c.request(test::upgradeRequest(host, "", "")).status, 101);
        c.startWebSocket();
        EXPECT_EQ(c.nextMessage(), "welcome");
        c.sendText(std::string(MESSAGE_CAP + 1, 'z'));
        EXPECT_FALSE(c.nextMessage(2000));
        EXPECT_EQ(c.closeCode(), 1009);
    }
    {
        // A browser that stops reading is closed once its unsent data
        // passes the cap.
        test::WebConnection c("127.0.0.1", running.port(), tls);
        ASSERT_EQ(c.request(test::upgradeRequest(host, "", "")).status, 101);
        c.startWebSocket();
        c.sendText("flood");
        EXPECT_TRUE(eventually([&] { return echo.saw("does not read"); }));
    }
}

TEST(Http, RequestsAndWebSocketFrames) { requestsAndFrames(false); }
TEST(Http, RequestsAndWebSocketFramesOverTls) { requestsAndFrames(true); }

// A browser asked for http:// on the HTTPS port is told what to do, where
// the TLS library alone would close it without a byte.
TEST(Http, PlainHttpToTheHttpsPortIsToldToUseHttps) {
    Echo echo;
    Running running(credentialsIf(true), echo);
    test::WebConnection c("127.0.0.1", running.port(), false);
    const auto r = c.request("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(r.body.find("https://"), std::string::npos) << r.body;
    EXPECT_FALSE(echo.saw("GET /"));
    EXPECT_TRUE(eventually([&] { return echo.saw("refused 127.0.0.1 refused: plain HTTP to the HTTPS port"); }));
    // And TLS still works beside it.
    test::WebConnection t("127.0.0.1", running.port(), true);
    EXPECT_EQ(t.request("GET /x HTTP/1.1\r\nHost: h\r\n\r\n").status, 200);
}

TEST(Http, OnlyTls12And13AreSpoken) {
    Echo echo;
    Running running(credentialsIf(true), echo);
    const struct {
        const char* version;
        bool spoken;
    } cases[] = {{"TLS1.0", false}, {"TLS1.1", false}, {"TLS1.2", true}, {"TLS1.3", true}};
    for (const auto& c : cases) {
        const std::string priority = std::string("NORMAL:-VERS-ALL:+VERS-") + c.version;
        try {
            test::WebConnection w("127.0.0.1", running.port(), true, priority.c_str());
            EXPECT_TRUE(c.spoken) << c.version << " was accepted";
            EXPECT_EQ(w.tlsVersion(), c.version);
            EXPECT_EQ(w.request("GET / HTTP/1.1\r\nHost: h\r\n\r\n").status, 200) << c.version;
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(c.spoken) << c.version << ": " << e.what();
        }
    }
}

// Pages whose connection ends with no close frame (a killed tab, a lost
// network): each is let go at once, its descriptors with it; more of them
// than the pages' cap, so a page slot kept would show.
void droppedPagesAreLetGo(bool tls, const std::string& from, const std::string& to) {
    Echo echo;
    Running running(credentialsIf(tls), echo, {}, {to, 0});
    const int before = openDescriptors();
    constexpr int PAGES = 40;
    for (int i = 0; i < PAGES; ++i) {
        auto p = page(running.port(), tls, from, to);
        ASSERT_TRUE(p) << "page " << i;
        p->drop();
    }
    EXPECT_TRUE(eventually([&] { return echo.count("closed ") == PAGES; })) << echo.count("closed ") << " let go";
    EXPECT_TRUE(eventually([&] { return openDescriptors() <= before; }))
        << openDescriptors() - before << " descriptors kept";
    running.stop();
    EXPECT_EQ(running.server().webSocketCount(), 0u);
    EXPECT_EQ(running.server().connectionCount(), 0u);
}

TEST(Http, DroppedPagesAreLetGoAtOnce) { droppedPagesAreLetGo(false, "", "127.0.0.1"); }
TEST(Http, DroppedPagesAreLetGoAtOnceOverTls) { droppedPagesAreLetGo(true, "", "127.0.0.1"); }

// A page that answers pings stays however silent it is; one that answers
// nothing (a phone that left the network) is closed.
TEST(Http, SilentPagesArePingedAndClosedWhenTheyDoNotAnswer) {
    for (bool tls : {false, true}) {
        Echo echo;
        HttpLimits limits;
        limits.idleBeforePing = std::chrono::milliseconds(50);
        limits.pingAnswerTime = std::chrono::milliseconds(1000);
        Running running(credentialsIf(tls), echo, limits);
        auto answering = page(running.port(), tls);
        auto gone = page(running.port(), tls);
        ASSERT_TRUE(answering && gone);
        // Reading answers the pings (the client library's own pongs).
        for (int i = 0; i < 500 && answering->pings() < 3; ++i) answering->nextMessage(20);
        EXPECT_GE(answering->pings(), 3) << "tls " << tls;
        EXPECT_TRUE(eventually([&] { return echo.saw("closed 2 gone: it answered no ping"); })) << "tls " << tls;
        answering->sendText("still here");
        EXPECT_EQ(answering->messageWith("echo"), "echo still here") << "tls " << tls;
        EXPECT_FALSE(echo.saw("closed 1")) << "tls " << tls;
    }
}

// A flood of pings gets a bounded number of answers; the rest of what the
// page sends waits until the rate allows more.
TEST(Http, PingsAreAnsweredAtABoundedRate) {
    for (bool tls : {false, true}) {
        Echo echo;
        HttpLimits limits;
        limits.pingBurst = 3;
        limits.pingEvery = std::chrono::hours(1);
        Running running(credentialsIf(tls), echo, limits);
        auto p = page(running.port(), tls);
        ASSERT_TRUE(p);
        for (int i = 0; i < 50; ++i) p->sendText("", WSLAY_PING);
        p->sendText("after");
        for (int i = 0; i < 250 && p->pongs() < 3; ++i) p->nextMessage(20);
        EXPECT_EQ(p->pongs(), 3) << "tls " << tls;
        // Nothing more comes: no fourth answer, and the message behind the
        // pings is not read yet.
        EXPECT_FALSE(p->nextMessage(300)) << "tls " << tls;
        EXPECT_EQ(p->pongs(), 3) << "tls " << tls;
        EXPECT_FALSE(echo.saw("after")) << "tls " << tls;
    }
}

// The answers to pings count against the unsent cap like any message: a
// page that pings and never reads is closed, and the server's memory does
// not grow with what it sends.
TEST(Http, AnswersToPingsCountAgainstTheUnsentCap) {
    for (bool tls : {false, true}) {
        Echo echo;
        HttpLimits limits;
        limits.pingBurst = 1 << 30;  // no rate: the cap alone
        Running running(credentialsIf(tls), echo, limits);
        auto p = page(running.port(), tls);
        ASSERT_TRUE(p);
        const int small = 4096;
        ::setsockopt(p->fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        // Pings of the largest payload, masked with zeros, 500 to a write.
        std::string pings;
        for (int i = 0; i < 500; ++i) pings += std::string("\x89\xfd\0\0\0\0", 6) + std::string(125, 'p');
        try {
            for (int i = 0; i < 100 && !echo.saw("does not read"); ++i) p->writeAll(pings);
        } catch (const std::runtime_error&) {
            // The server closed it under the writes.
        }
        EXPECT_TRUE(eventually([&] { return echo.saw("closed 1 closed: it does not read what is sent"); }))
            << "tls " << tls;
    }
}

// A request that trickles in, each byte within the library's idle time-out,
// is ended when its whole time is up; so is a kept-alive connection that
// sends nothing more.
TEST(Http, AWholeRequestMustComeWithinItsTime) {
    Echo echo;
    HttpLimits limits;
    limits.slots.requestTime = std::chrono::milliseconds(300);
    Running running(std::nullopt, echo, limits);
    test::WebConnection slow("127.0.0.1", running.port());
    const std::string request = "GET /slow HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + std::string(200, 'a');
    bool ended = false;
    try {
        for (std::size_t i = 0; i < request.size() && !ended; ++i) {
            slow.writeAll(request.substr(i, 1));
            ended = !slow.readSome(20);
        }
    } catch (const std::runtime_error&) {
        ended = true;
    }
    EXPECT_TRUE(ended || !slow.readSome(5000)) << "the trickle was let go on";
    EXPECT_FALSE(echo.saw("GET /slow"));
    EXPECT_TRUE(eventually([&] { return echo.saw("ended: no whole request within 0.3 s"); }));

    test::WebConnection idle("127.0.0.1", running.port());
    EXPECT_EQ(idle.request("GET /once HTTP/1.1\r\nHost: h\r\n\r\n").status, 200);
    EXPECT_FALSE(idle.readSome(5000)) << "the kept-alive connection stayed open with nothing to do";
}

// Beyond loopback, in a network of the test's own: many connections from a
// few addresses cannot shut out the operator. One address holds at most
// its share; the open slots filled by slow connections from several leave
// the reserve to a browser with a paired cookie and to loopback; a
// connection in the reserve without the cookie is refused. (After it: TLS
// pages from an address of their own, dropped, are every one let go.)
TEST(Http, ManySlowConnectionsFromAFewAddressesLeaveTheOperatorIn) {
    const std::vector<std::string> addresses = {"192.0.2.1", "192.0.2.2", "192.0.2.3", "192.0.2.4", "192.0.2.9"};
    const auto skipped = test::inNetworkNamespace(addresses, [] {
        Echo echo;
        HttpLimits limits;
        limits.slots.requestSlots = 12;
        limits.slots.openSlots = 8;
        limits.slots.perSource = 4;
        limits.slots.requestTime = std::chrono::seconds(20);  // the slow ones hold for the whole test
        limits.slots.trialTime = std::chrono::seconds(20);
        // One address of the namespace's own; loopback reaches it too, by
        // its source address, so nothing listens on every interface.
        Running running(credentialsIf(true), echo, limits, {"192.0.2.1", 0});
        const std::uint16_t port = running.port();
        // Connections that send half a request and wait.
        std::vector<std::unique_ptr<test::WebConnection>> slow;
        const auto holdFrom = [&](const std::string& from) {
            auto c = std::make_unique<test::WebConnection>("192.0.2.1", port, true, nullptr, from);
            c->writeAll("GET /slow HTTP/1.1\r\nHost: 192.0.2.1\r\n");
            slow.push_back(std::move(c));
        };
        for (int i = 0; i < 4; ++i) holdFrom("192.0.2.2");
        // The fifth from the same address is refused at once.
        EXPECT_THROW(
            {
                test::WebConnection fifth("192.0.2.1", port, true, nullptr, "192.0.2.2");
                fifth.request("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
            },
            std::runtime_error);
        EXPECT_TRUE(eventually([&] { return echo.saw("refused 192.0.2.2 connection refused: this address has 4"); }));
        for (int i = 0; i < 4; ++i) holdFrom("192.0.2.3");
        // The open slots are full: a browser without the cookie is refused.
        {
            test::WebConnection stranger("192.0.2.1", port, true, nullptr, "192.0.2.9");
            EXPECT_EQ(stranger.request("GET /page HTTP/1.1\r\nHost: h\r\n\r\n").status, 503);
        }
        // The reserve fills with slow ones from a third address...
        for (int i = 0; i < 4; ++i) holdFrom("192.0.2.4");
        // ...and the operator's paired browser still gets in, one of them
        // giving way; so does loopback.
        // (Both kept open: each found every slot taken.)
        test::WebConnection paired("192.0.2.1", port, true, nullptr, "192.0.2.9");
        EXPECT_EQ(paired.request("GET /mine HTTP/1.1\r\nHost: h\r\nCookie: paired\r\n\r\n").status, 200);
        test::WebConnection local("192.0.2.1", port, true, nullptr, "127.0.0.1");
        EXPECT_EQ(local.request("GET /local HTTP/1.1\r\nHost: h\r\n\r\n").status, 200);
        EXPECT_FALSE(echo.saw("GET /slow"));
    });
    if (skipped) GTEST_SKIP() << *skipped;
}

TEST(Http, DroppedTlsPagesOnAnAddressBeyondLoopbackAreLetGo) {
    const auto skipped = test::inNetworkNamespace({"192.0.2.1", "192.0.2.5"},
                                                  [] { droppedPagesAreLetGo(true, "192.0.2.5", "192.0.2.1"); });
    if (skipped) GTEST_SKIP() << *skipped;
}

TEST(Crypto, DigestsAndComparison) {
    EXPECT_EQ(hexOf(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(randomBytes(16).size(), 16u);
    EXPECT_NE(randomBytes(16), randomBytes(16));
    EXPECT_TRUE(equalInConstantTime("abc", "abc"));
    EXPECT_FALSE(equalInConstantTime("abc", "abd"));
    EXPECT_FALSE(equalInConstantTime("abc", "abcd"));
    const Certificate c = makeSelfSigned({"192.0.2.7", "shack"});
    EXPECT_NE(c.certificatePem.find("BEGIN CERTIFICATE"), std::string::npos);
    const std::string f = fingerprintOf(c.certificatePem);
    EXPECT_EQ(f.rfind("SHA256 ", 0), 0u);
    EXPECT_EQ(f.size(), 7u + 32 * 3 - 1);
    EXPECT_THROW(fingerprintOf("not a certificate"), Failure);
}

}  // namespace
}  // namespace paragon::platform
