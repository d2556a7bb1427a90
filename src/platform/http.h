// http.h - an HTTP server with WebSocket connections, for the browser
// remote, run from the program's own waits.
//
// Principles of operation. The HTTP library (libmicrohttpd) parses the
// requests and writes the responses; it runs in its external-poll mode,
// with no thread of its own: watch() adds its descriptors to a wait of the
// SignalWatch (through the web server's WaitHook, signals.h), timeoutMs()
// bounds that wait by the library's own time-out and ours, and run() lets
// it do what the poll found ready. A request is handed to the handler whole
// (its body read up to BODY_CAP), and the handler's response is sent as it
// is.
//
// The listening socket is ours: each connection is judged at accept by the
// connection slots (connection_slots.h: a cap per source, a reserve for
// loopback and for browsers the handler vouches for, a time limit on each
// request) and only then handed to the library. Over TLS its first byte is
// awaited first: a plain HTTP request there is answered with a short 400
// page that says to use https://, since the TLS library would only close
// it. TLS 1.2 and 1.3 only.
//
// A request whose handler answers 101 is upgraded to a WebSocket: the
// library hands the connection over (over TLS, through its own forwarding
// of the decrypted bytes), and from then on the frames are read and written
// by the WebSocket library (libwslay) on that descriptor, non-blocking,
// inside the same run(). Text messages arrive whole, up to MESSAGE_CAP
// bytes (a larger one closes the connection with 1009); a close is answered
// and ends the connection. Every frame queued for a connection, the
// library's own answers to pings included, counts against UNSENT_CAP: past
// it the connection is closed, so a browser that stops reading cannot make
// the program's memory grow. Pings are answered at a bounded rate: past it
// the connection's input is left unread until the rate allows more, which
// slows the sender down to it.
//
// A connection's end is its page's end at once: over TLS the library
// forwards no end of its TCP connection to the upgraded one, so that socket
// is watched here too and its end (a close, a reset) releases the page. A
// page silent for a while is pinged, and closed when nothing comes back
// within the answer time (a phone that left the network sends no end).
//
// Each descriptor is owned here and closed on every way out; the handler is
// called only from inside run(), never from a destructor, and what it
// throws is caught here: a request gets 500, a WebSocket is closed.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "connection_slots.h"
#include "socket.h"

namespace paragon::platform {

inline constexpr std::size_t BODY_CAP = 64 * 1024;     // bytes of a request body (a CSV upload)
inline constexpr std::size_t MESSAGE_CAP = 64 * 1024;  // bytes of one WebSocket message
inline constexpr std::size_t UNSENT_CAP = 256 * 1024;  // unsent bytes of one WebSocket connection

// The time limits and slots; the defaults are the program's (tests shorten
// the times).
struct HttpLimits {
    SlotLimits slots;
    std::chrono::milliseconds idleBeforePing{20000};  // a page silent this long is pinged
    std::chrono::milliseconds pingAnswerTime{10000};  // and closed when silent this long after
    int pingBurst = 8;                                // pings answered at once
    std::chrono::milliseconds pingEvery{250};         // then one per this
};

struct HttpRequest {
    std::string method;  // "GET", "POST"
    std::string path;    // "/", "/pair" (without the query)
    std::string host;    // the Host header, "" when missing
    std::string origin;  // the Origin header, "" when missing
    std::string cookie;  // the Cookie header, "" when missing
    std::string contentType;
    std::string body;
    std::string peer;    // "127.0.0.1:51234", for the log
    std::string source;  // "127.0.0.1", "::1": the peer's address alone
    // The connection holds a reserved slot (connection_slots.h): unless
    // the response is vouched for, the server answers 503 instead.
    bool reserved = false;
    // Upgrade: websocket with Connection: upgrade and the WebSocket key and
    // version 13; the handler answers 101 to accept it.
    bool webSocket = false;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // extra ones (Set-Cookie, ...)
    // The request showed what the handler trusts (a paired cookie, the
    // right token): its connection may use the reserved slots.
    bool vouched = false;
};

using ConnectionId = std::uint64_t;

class HttpHandler {
public:
    virtual ~HttpHandler() = default;
    // A whole request. For a WebSocket request, 101 accepts the upgrade
    // (the handshake's headers are added here); anything else is sent as
    // the refusal.
    virtual HttpResponse request(const HttpRequest& request) = 0;
    // The upgraded connection of a request answered 101, ready for
    // messages; called with the same request.
    virtual void opened(ConnectionId id, const HttpRequest& request) = 0;
    virtual void message(ConnectionId id, std::string_view text) = 0;
    // The connection is gone (the peer closed it, it failed, it passed a
    // cap, or close() was called); no more calls for this id.
    virtual void closed(ConnectionId id, const std::string& why) = 0;
    // A connection refused or ended before its request reached request():
    // at accept, overdue, plain HTTP to the HTTPS port, a reserved slot not
    // vouched for. For the log.
    virtual void refused(const std::string& source, const std::string& why) = 0;
};

struct TlsCredentials {
    std::string certificatePem;
    std::string keyPem;
};

class HttpServer {
public:
    // Listens on the address (a port of 0 lets the system choose). Throws
    // Failure(DEVICE_UNAVAILABLE) naming the address and the cause.
    HttpServer(const ListenAddress& address, std::optional<TlsCredentials> tls, HttpHandler& handler,
               HttpLimits limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    std::uint16_t port() const;
    bool tls() const;

    void watch(std::vector<pollfd>& fds);
    // The longest the next wait may sleep before run() is due (-1: none).
    int timeoutMs();
    // After a poll, with the revents of what watch() added (all zero on a
    // time-out): the library's work, then the WebSocket connections' reads
    // and writes. Calls the handler.
    void run(const std::vector<pollfd>& fds);

    // Queues one text message; false (and nothing queued) when the
    // connection is gone or closing. Written from run() and at once as far
    // as the socket takes it.
    bool send(ConnectionId id, std::string_view text);
    // The same for one binary message (the audio stream), under the same cap.
    bool sendBinary(ConnectionId id, std::string_view bytes);
    // Sends a close frame (1000 normal, 1008 policy) and ends the connection
    // once it is out; closed() follows from a later run().
    void close(ConnectionId id, std::uint16_t code, std::string_view reason);
    // WebSocket connections not yet closed, counted from the 101 on (so a
    // cap on them holds for handshakes that come back to back).
    std::size_t webSocketCount() const;
    // Accepted connections not yet closed (HTTP and WebSocket), for tests.
    std::size_t connectionCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace paragon::platform
