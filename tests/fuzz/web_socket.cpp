// web_socket.cpp - fuzz target: the HTTP server's WebSocket connections
// fed any bytes by a peer after a good handshake (frames of any opcode,
// length, mask and fragmentation, cut anywhere), through the platform
// layer's wrapper and the frame library, over a real loopback socket.
//
// What must hold for any bytes: the program neither crashes nor hangs (a
// bounded number of turns of its poll); the handler is given only whole
// text messages of at most MESSAGE_CAP bytes, only between opened() and
// closed(); closed() comes at most once and only for an opened
// connection; and afterwards the server still takes a new connection and
// answers a request on it.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/http.h"
#include "support/web_client.h"

using namespace paragon;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

struct Judge : platform::HttpHandler {
    int opens = 0;
    int closes = 0;
    platform::HttpResponse request(const platform::HttpRequest& r) override {
        if (r.webSocket) return platform::HttpResponse{101, "", "", {}, false};
        return platform::HttpResponse{200, "text/plain", "ok", {}, false};
    }
    void opened(platform::ConnectionId, const platform::HttpRequest&) override { ++opens; }
    void message(platform::ConnectionId, std::string_view text) override {
        require(opens > closes);
        require(text.size() <= platform::MESSAGE_CAP);
    }
    void closed(platform::ConnectionId, const std::string&) override {
        ++closes;
        require(closes <= opens);
    }
    void refused(const std::string&, const std::string&) override {}
};

void turn(platform::HttpServer& server, int timeoutMs) {
    std::vector<pollfd> fds;
    server.watch(fds);
    ::poll(fds.data(), fds.size(), timeoutMs);
    server.run(fds);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Judge judge;
    static platform::HttpServer server({"127.0.0.1", 0}, std::nullopt, judge);
    const int openedBefore = judge.opens;
    {
        test::WebConnection peer("127.0.0.1", server.port());
        const std::string host = "127.0.0.1:" + std::to_string(server.port());
        peer.writeAll(test::upgradeRequest(host, "", ""));
        for (int i = 0; i < 50 && judge.opens == openedBefore; ++i) turn(server, 5);
        require(judge.opens == openedBefore + 1);
        const std::string bytes(reinterpret_cast<const char*>(data), size);
        ::send(peer.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        for (int i = 0; i < 20; ++i) turn(server, 0);
    }
    // The peer has gone: its connection ends.
    for (int i = 0; i < 50 && judge.closes < judge.opens; ++i) turn(server, 5);
    require(judge.closes == judge.opens);
    // And the server still serves.
    test::WebConnection next("127.0.0.1", server.port());
    next.writeAll("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string got;
    for (int i = 0; i < 100 && got.find("\r\n\r\nok") == std::string::npos; ++i) {
        turn(server, 5);
        if (auto some = next.readSome(0)) got += *some;
    }
    require(got.rfind("HTTP/1.1 200", 0) == 0);
    return 0;
}
