// The HTTP server run from our own poll: requests whole, the WebSocket
// upgrade with its frames, the caps, and all of it over TLS. The server
// runs its poll loop in a thread of the test; the client is a browser's
// side (support/web_client.h).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/crypto.h"
#include "platform/failure.h"
#include "platform/http.h"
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
                         " origin=" + r.origin + " cookie=" + r.cookie);
        if (r.webSocket) return HttpResponse{101, "", "", {}};
        return HttpResponse{200, "text/plain", "hello " + r.path, {{"Set-Cookie", "a=b; HttpOnly"}}};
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
    bool saw(const std::string& text) {
        std::lock_guard lock(mutex);
        for (const auto& e : events)
            if (e.find(text) != std::string::npos) return true;
        return false;
    }
};

class Running {
public:
    Running(std::optional<TlsCredentials> tls, Echo& echo) : server_({"127.0.0.1", 0}, std::move(tls), echo) {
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
    ~Running() {
        stop_ = true;
        thread_.join();
    }
    std::uint16_t port() const { return server_.port(); }

private:
    HttpServer server_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

bool eventually(const std::function<bool()>& what) {
    for (int i = 0; i < 200; ++i) {
        if (what()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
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

TEST(Http, PlainRequestToTlsServerIsNotServed) {
    Echo echo;
    const Certificate cert = makeSelfSigned({"127.0.0.1"});
    Running running(TlsCredentials{cert.certificatePem, cert.keyPem}, echo);
    test::WebConnection c("127.0.0.1", running.port(), false);
    c.writeAll("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    for (int i = 0; i < 20; ++i) {
        auto got = c.readSome(100);
        if (!got) break;
    }
    EXPECT_FALSE(echo.saw("GET /"));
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
