// http.cpp - our listening socket and the connection slots, libmicrohttpd
// in its external-poll (epoll) mode, and the upgraded connections' frames
// through libwslay; see http.h.
#include "http.h"

#include <fcntl.h>
#include <gnutls/crypto.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wslay/wslay.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

#include "ascii_case.h"
#include "failure.h"

namespace paragon::platform {

namespace {

constexpr std::string_view WEBSOCKET_GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

std::string base64(std::string_view bytes) {
    static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += DIGITS[(v >> s) & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += DIGITS[(v >> 18) & 63];
        out += DIGITS[(v >> 12) & 63];
        out += rest == 2 ? DIGITS[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The handshake's answer to the browser's key (RFC 6455, 4.2.2).
std::string acceptKey(std::string_view key) {
    const std::string text = std::string(key) + std::string(WEBSOCKET_GUID);
    unsigned char digest[20];
    gnutls_hash_fast(GNUTLS_DIG_SHA1, text.data(), text.size(), digest);
    return base64(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

bool containsToken(std::string_view header, std::string_view token) {
    // Comma-separated tokens, compared without regard to case.
    const std::string lower = asciiLower(header);
    std::size_t start = 0;
    while (start <= lower.size()) {
        std::size_t end = lower.find(',', start);
        if (end == std::string::npos) end = lower.size();
        std::string_view part(lower.data() + start, end - start);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
        if (part == token) return true;
        start = end + 1;
    }
    return false;
}

std::string header(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    return value ? value : "";
}

HttpResponse plainAnswer(int status, const std::string& text) {
    return HttpResponse{status, "text/plain; charset=utf-8", text + "\n", {{"Cache-Control", "no-store"}}, false};
}

// The answer to plain HTTP on the HTTPS port, whole, as bytes: the TLS
// library cannot answer it, and a browser shows an empty reply as a
// broken server.
std::string useHttpsPage() {
    const std::string body =
        "<!DOCTYPE html><meta charset=\"utf-8\"><title>Use https://</title>"
        "<p>This is the paragon browser remote over HTTPS: open the same address with https:// in front.</p>\n";
    return "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}

constexpr unsigned char TLS_HANDSHAKE_RECORD = 0x16;
// TLS 1.2 and 1.3 only: the older ones have known weaknesses and every
// browser of the last years speaks these.
constexpr const char* TLS_PRIORITIES = "NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2";
constexpr int ACCEPTS_PER_RUN = 64;

using Clock = std::chrono::steady_clock;

// What the access handler keeps between its calls for one request.
struct Pending {
    std::string body;
    bool tooLarge = false;
};

}  // namespace

struct HttpServer::Impl {
    // One accepted TCP connection, until it closes.
    struct Connection {
        std::uint64_t id = 0;
        int fd = -1;
        sockaddr_storage address{};
        socklen_t length = 0;
        PeerAddress peer;
        bool peeking = false;  // ours still (over TLS, until its first byte)
        bool started = false;  // the library has it
    };
    struct WebSocket {
        ConnectionId id = 0;
        std::uint64_t connection = 0;  // its entry in connections
        int fd = -1;
        int tcpFd = -1;  // over TLS: the TCP socket the library forwards from
        MHD_UpgradeResponseHandle* urh = nullptr;
        wslay_event_context_ptr ctx = nullptr;
        HttpRequest request;
        Impl* impl = nullptr;
        bool failed = false;  // the socket failed or the peer is gone
        bool announced = false;
        bool orphan = false;  // its connection closed before the upgrade
        std::string why;
        short revents = 0;
        short tcpRevents = 0;
        // Read from the socket, not yet given to the frame library; and how
        // much of the frame under way is still to give.
        std::string input;
        std::uint64_t frameLeft = 0;
        int pingTokens = 0;
        Clock::time_point tokensAt{};
        std::optional<Clock::time_point> throttledUntil;
        Clock::time_point heardAt{};
        std::optional<Clock::time_point> pingedAt;
        std::optional<Clock::time_point> closingSince;
    };

    HttpHandler& handler;
    HttpLimits limits;
    ConnectionSlots slots;
    std::unique_ptr<TcpListener> listener;
    MHD_Daemon* daemon = nullptr;
    bool tls = false;
    std::optional<Clock::time_point> acceptPausedUntil;
    std::uint64_t nextConnection = 1;
    std::map<std::uint64_t, Connection> connections;
    ConnectionId nextId = 1;
    std::map<ConnectionId, std::unique_ptr<WebSocket>> sockets;
    std::vector<WebSocket*> fresh;  // upgraded during MHD_run, opened after it
    TlsCredentials credentials;     // kept alive: the library reads them in place

    Impl(HttpHandler& h, HttpLimits l) : handler(h), limits(l), slots(l.slots) {}

    // --- Accepting --------------------------------------------------------

    void refusedBy(const PeerAddress& peer, const std::string& why) {
        try {
            handler.refused(peer.address, why);
        } catch (...) {
            // The log is the handler's; the connection is refused either way.
        }
    }

    void acceptWaiting() {
        for (int i = 0; i < ACCEPTS_PER_RUN; ++i) {
            Accepted a = listener->accept();
            if (a.outOfDescriptors) {
                // The connection waits in the backlog; a tenth of a second
                // before trying again rather than a busy wait.
                acceptPausedUntil = Clock::now() + std::chrono::milliseconds(100);
                return;
            }
            if (a.fd < 0) return;
            Connection c;
            c.id = nextConnection++;
            c.fd = a.fd;
            c.length = sizeof c.address;
            if (::getpeername(a.fd, reinterpret_cast<sockaddr*>(&c.address), &c.length) != 0) {
                ::close(a.fd);
                continue;
            }
            c.peer = peerAddress(c.address);
            const Admission admission = slots.admit(c.id, c.peer.address, c.peer.loopback, Clock::now());
            if (!admission.accepted) {
                ::close(a.fd);
                refusedBy(c.peer, "connection refused: " + admission.refusal);
                continue;
            }
            if (admission.displaced) end(*admission.displaced, "", false);
            const std::uint64_t id = c.id;
            c.peeking = tls;
            connections.emplace(id, c);
            if (!tls) handOver(id);
        }
    }

    // The connection to the library; it owns the descriptor from here.
    void handOver(std::uint64_t id) {
        Connection& c = connections.at(id);
        c.peeking = false;
        if (MHD_add_connection(daemon, c.fd, reinterpret_cast<const sockaddr*>(&c.address), c.length) != MHD_YES) {
            // The library has closed it.
            slots.closed(id);
            connections.erase(id);
        }
    }

    // Over TLS: the first byte of a TLS connection is a handshake record;
    // anything else is most likely a browser asked for http://.
    void peek(std::uint64_t id) {
        Connection& c = connections.at(id);
        unsigned char first = 0;
        const ssize_t n = ::recv(c.fd, &first, 1, MSG_PEEK);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (n == 1 && first == TLS_HANDSHAKE_RECORD) {
            handOver(id);
            return;
        }
        if (n == 1) {
            // What the browser sent is read first, so the close after the
            // page is an orderly end and not a reset that could lose it.
            char drain[4096];
            for (int i = 0; i < 16 && ::recv(c.fd, drain, sizeof drain, MSG_DONTWAIT) > 0; ++i) {
            }
            const std::string page = useHttpsPage();
            [[maybe_unused]] const ssize_t sent = ::send(c.fd, page.data(), page.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            ::shutdown(c.fd, SHUT_WR);
            refusedBy(c.peer, "refused: plain HTTP to the HTTPS port");
        }
        ::close(c.fd);
        slots.closed(id);
        connections.erase(id);
    }

    // Ends a connection whose request is overdue or that gave way: ours is
    // closed at once; the library's is shut down, so that the library sees
    // its end, closes it and says so (notify).
    void end(std::uint64_t id, const std::string& why, bool tell) {
        auto it = connections.find(id);
        if (it == connections.end()) return;
        if (tell) refusedBy(it->second.peer, why);
        if (it->second.peeking) {
            ::close(it->second.fd);
            connections.erase(it);
        } else {
            ::shutdown(it->second.fd, SHUT_RDWR);
        }
    }

    static void notify(void* cls, MHD_Connection* connection, void** socketContext,
                       MHD_ConnectionNotificationCode code) {
        auto* self = static_cast<Impl*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            if (!info) return;
            for (auto& [id, c] : self->connections)
                if (c.fd == info->connect_fd && !c.started && !c.peeking) {
                    c.started = true;
                    *socketContext = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
                    return;
                }
            return;
        }
        const auto id = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(*socketContext));
        if (id == 0) return;
        self->slots.closed(id);
        self->connections.erase(id);
        // A handshake answered 101 whose connection went before the upgrade.
        for (auto& [wsId, ws] : self->sockets)
            if (ws->connection == id && ws->fd < 0) ws->orphan = true;
    }

    static std::uint64_t idOf(MHD_Connection* connection) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(info->socket_context)) : 0;
    }

    // --- Requests -----------------------------------------------------------

    static MHD_Result access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                             const char* /*version*/, const char* uploadData, size_t* uploadSize, void** conCls) {
        auto* self = static_cast<Impl*>(cls);
        if (!*conCls) {
            *conCls = new Pending;
            return MHD_YES;
        }
        auto* pending = static_cast<Pending*>(*conCls);
        if (*uploadSize > 0) {
            if (pending->body.size() + *uploadSize > BODY_CAP)
                pending->tooLarge = true;
            else
                pending->body.append(uploadData, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        return self->respond(connection, url, method, *pending);
    }

    static void completed(void* cls, MHD_Connection* connection, void** conCls, MHD_RequestTerminationCode /*code*/) {
        auto* self = static_cast<Impl*>(cls);
        delete static_cast<Pending*>(*conCls);
        *conCls = nullptr;
        // A kept-alive connection's next request is timed from here.
        self->slots.answered(idOf(connection), Clock::now());
    }

    MHD_Result queue(MHD_Connection* connection, const HttpResponse& r, bool close = false) {
        MHD_Response* response =
            MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
        if (!response) return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType.c_str());
        for (const auto& [name, value] : r.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
        if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        const MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(r.status), response);
        MHD_destroy_response(response);
        return result;
    }

    MHD_Result respond(MHD_Connection* connection, const char* url, const char* method, Pending& pending) {
        const std::uint64_t connectionId = idOf(connection);
        slots.requestArrived(connectionId);
        if (pending.tooLarge) return queue(connection, plainAnswer(413, "too large"));
        HttpRequest request;
        request.method = method;
        request.path = url;
        request.host = header(connection, MHD_HTTP_HEADER_HOST);
        request.origin = header(connection, "Origin");
        request.cookie = header(connection, MHD_HTTP_HEADER_COOKIE);
        request.contentType = header(connection, MHD_HTTP_HEADER_CONTENT_TYPE);
        request.body = std::move(pending.body);
        if (const auto c = connections.find(connectionId); c != connections.end()) {
            request.peer = c->second.peer.text();
            request.source = c->second.peer.address;
        } else {
            request.peer = request.source = "?";
        }
        request.reserved = slots.trial(connectionId);
        const std::string key = header(connection, "Sec-WebSocket-Key");
        request.webSocket = request.method == "GET" &&
                            containsToken(header(connection, MHD_HTTP_HEADER_UPGRADE), "websocket") &&
                            containsToken(header(connection, MHD_HTTP_HEADER_CONNECTION), "upgrade") && !key.empty() &&
                            header(connection, "Sec-WebSocket-Version") == "13";
        HttpResponse answer;
        try {
            answer = handler.request(request);
        } catch (const std::exception&) {
            return queue(connection, plainAnswer(500, "the server failed to answer this request"), true);
        }
        if (answer.vouched) slots.vouched(connectionId);
        if (request.reserved && !answer.vouched) {
            refusedBy(PeerAddress{request.source, 0, false}, "refused: every open connection is in use");
            return queue(connection, plainAnswer(503, "the server is busy; try again shortly"), true);
        }
        if (answer.status != 101) return queue(connection, answer);
        if (!request.webSocket) return queue(connection, plainAnswer(400, "not a WebSocket request"));

        auto socket = std::make_unique<WebSocket>();
        socket->id = nextId++;
        socket->connection = connectionId;
        socket->request = std::move(request);
        socket->impl = this;
        WebSocket* raw = socket.get();
        MHD_Response* response = MHD_create_response_for_upgrade(&Impl::upgraded, raw);
        if (!response) return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_UPGRADE, "websocket");
        MHD_add_response_header(response, "Sec-WebSocket-Accept", acceptKey(key).c_str());
        for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
        const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_SWITCHING_PROTOCOLS, response);
        MHD_destroy_response(response);
        if (result == MHD_YES) sockets.emplace(raw->id, std::move(socket));
        return result;
    }

    // --- WebSockets ---------------------------------------------------------

    static void upgraded(void* cls, MHD_Connection* /*connection*/, void* /*conCls*/, const char* extraIn,
                         size_t extraInSize, MHD_socket sock, MHD_UpgradeResponseHandle* urh) {
        auto* ws = static_cast<WebSocket*>(cls);
        Impl& im = *ws->impl;
        ws->fd = sock;
        ws->urh = urh;
        ws->input.assign(extraIn ? extraIn : "", extraIn ? extraInSize : 0);
        im.slots.upgraded(ws->connection);
        if (im.tls)
            if (const auto c = im.connections.find(ws->connection); c != im.connections.end()) ws->tcpFd = c->second.fd;
        const auto now = Clock::now();
        ws->heardAt = now;
        ws->tokensAt = now;
        ws->pingTokens = im.limits.pingBurst;
        const int flags = fcntl(sock, F_GETFL);
        if (flags >= 0) fcntl(sock, F_SETFL, flags | O_NONBLOCK);
        // A state and the reply that names it go out back to back: without
        // this the second waits for the browser's delayed acknowledgement
        // of the first (tens of milliseconds). Over TLS the descriptor is
        // the library's socket pair, and the TCP socket it forwards to is
        // the one to set, uncorked as the library may have left it after
        // the 101.
        const int on = 1, off = 0;
        const int tcp = ws->tcpFd >= 0 ? ws->tcpFd : sock;
        ::setsockopt(tcp, IPPROTO_TCP, TCP_CORK, &off, sizeof off);
        ::setsockopt(tcp, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        static const wslay_event_callbacks callbacks = {&Impl::recvBytes, &Impl::sendBytes, nullptr,        nullptr,
                                                        nullptr,          nullptr,          &Impl::received};
        if (wslay_event_context_server_init(&ws->ctx, &callbacks, ws) != 0) {
            ws->ctx = nullptr;
            ws->failed = true;
            ws->why = "out of memory";
        } else {
            wslay_event_config_set_max_recv_msg_length(ws->ctx, MESSAGE_CAP);
        }
        im.fresh.push_back(ws);
    }

    // A ping may be answered now (one of the burst, or one per pingEvery
    // since); if not, the input waits until one may.
    bool takePing(WebSocket& ws, Clock::time_point now) {
        while (ws.pingTokens < limits.pingBurst && now - ws.tokensAt >= limits.pingEvery) {
            ++ws.pingTokens;
            ws.tokensAt += limits.pingEvery;
        }
        if (ws.pingTokens >= limits.pingBurst) ws.tokensAt = now;
        if (ws.pingTokens > 0) {
            --ws.pingTokens;
            return true;
        }
        ws.throttledUntil = ws.tokensAt + limits.pingEvery;
        return false;
    }

    // How many bytes of the input may go to the frame library (at most
    // len): whole frame headers only, so that each frame's kind is known,
    // and nothing from a ping on while pings may not be answered.
    std::size_t givable(WebSocket& ws, std::size_t len, Clock::time_point now) {
        std::size_t give = 0;
        while (give < len && give < ws.input.size()) {
            if (ws.frameLeft == 0) {
                const auto* b = reinterpret_cast<const unsigned char*>(ws.input.data() + give);
                const std::size_t have = ws.input.size() - give;
                if (have < 2) break;
                const unsigned length7 = b[1] & 0x7f;
                const std::size_t extended = length7 == 126 ? 2 : length7 == 127 ? 8 : 0;
                const std::size_t head = 2 + extended + ((b[1] & 0x80) ? 4 : 0);
                if (have < head) break;
                std::uint64_t payload = length7;
                if (extended) {
                    payload = 0;
                    for (std::size_t i = 0; i < extended; ++i) payload = (payload << 8) | b[2 + i];
                }
                if ((b[0] & 0x0f) == WSLAY_PING && !takePing(ws, now)) break;
                // A length past any cap ends in the frame library's error.
                ws.frameLeft = payload > (std::uint64_t{1} << 62) ? payload : payload + head;
            }
            const std::size_t n = static_cast<std::size_t>(
                std::min<std::uint64_t>(ws.frameLeft, std::min(len - give, ws.input.size() - give)));
            give += n;
            ws.frameLeft -= n;
        }
        return give;
    }

    static ssize_t recvBytes(wslay_event_context_ptr ctx, uint8_t* buf, size_t len, int /*flags*/, void* user) {
        auto* ws = static_cast<WebSocket*>(user);
        const auto now = Clock::now();
        for (;;) {
            if (ws->throttledUntil) break;
            if (const std::size_t give = ws->impl->givable(*ws, len, now); give > 0) {
                std::memcpy(buf, ws->input.data(), give);
                ws->input.erase(0, give);
                return static_cast<ssize_t>(give);
            }
            if (ws->throttledUntil) break;
            char chunk[16384];
            const ssize_t n = ::recv(ws->fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                ws->input.append(chunk, static_cast<std::size_t>(n));
                ws->heardAt = now;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
            if (ws->why.empty()) ws->why = n == 0 ? "closed by the browser" : std::strerror(errno);
            wslay_event_set_error(ctx, WSLAY_ERR_CALLBACK_FAILURE);
            return -1;
        }
        wslay_event_set_error(ctx, WSLAY_ERR_WOULDBLOCK);
        return -1;
    }

    static ssize_t sendBytes(wslay_event_context_ptr ctx, const uint8_t* data, size_t len, int /*flags*/, void* user) {
        auto* ws = static_cast<WebSocket*>(user);
        const ssize_t n = ::send(ws->fd, data, len, MSG_NOSIGNAL);
        if (n >= 0) return n;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            wslay_event_set_error(ctx, WSLAY_ERR_WOULDBLOCK);
        } else {
            if (ws->why.empty()) ws->why = std::strerror(errno);
            wslay_event_set_error(ctx, WSLAY_ERR_CALLBACK_FAILURE);
        }
        return -1;
    }

    static void received(wslay_event_context_ptr /*ctx*/, const wslay_event_on_msg_recv_arg* arg, void* user) {
        auto* ws = static_cast<WebSocket*>(user);
        if (arg->opcode == WSLAY_TEXT_FRAME && ws->announced && !ws->failed) {
            try {
                ws->impl->handler.message(ws->id,
                                          std::string_view(reinterpret_cast<const char*>(arg->msg), arg->msg_length));
            } catch (const std::exception&) {
                ws->failed = true;
                ws->why = "the server failed on its message";
            }
        } else if (arg->opcode == WSLAY_CONNECTION_CLOSE && ws->why.empty()) {
            ws->why = "closed by the browser (" + std::to_string(arg->status_code) + ")";
        } else if (arg->opcode == WSLAY_BINARY_FRAME && ws->ctx) {
            wslay_event_queue_close(ws->ctx, 1003, nullptr, 0);
        }
    }

    // One message onto a connection's queue (send, sendBinary).
    bool queue(ConnectionId id, std::string_view text, std::uint8_t opcode);

    void pump(WebSocket& ws, bool read, bool write) {
        if (ws.failed || !ws.ctx) return;
        if (read && wslay_event_want_read(ws.ctx) && wslay_event_recv(ws.ctx) != 0) ws.failed = true;
        if (!ws.failed && (write || wslay_event_want_write(ws.ctx)) && wslay_event_want_write(ws.ctx) &&
            wslay_event_send(ws.ctx) != 0)
            ws.failed = true;
        // What the frame library queued on its own (the answers to pings)
        // counts as what we queued.
        if (!ws.failed && ws.ctx && wslay_event_get_queued_msg_length(ws.ctx) > UNSENT_CAP) {
            ws.failed = true;
            ws.why = "closed: it does not read what is sent";
        }
        if (ws.failed && ws.why.empty()) ws.why = "failed";
    }

    // Pings a silent page, and fails one that does not answer, or that does
    // not answer our close.
    void keepAlive(WebSocket& ws, Clock::time_point now) {
        if (ws.failed || !ws.ctx) return;
        if (wslay_event_get_close_sent(ws.ctx) && !ws.closingSince) ws.closingSince = now;
        if (ws.pingedAt && ws.heardAt > *ws.pingedAt) ws.pingedAt.reset();
        if (ws.closingSince) {
            if (now - *ws.closingSince >= limits.pingAnswerTime) {
                ws.failed = true;
                ws.why += "; no answer to the close";
            }
        } else if (ws.pingedAt) {
            if (now - *ws.pingedAt >= limits.pingAnswerTime) {
                ws.failed = true;
                ws.why = "gone: it answered no ping";
            }
        } else if (now - ws.heardAt >= limits.idleBeforePing && !wslay_event_get_close_sent(ws.ctx)) {
            wslay_event_msg ping{WSLAY_PING, nullptr, 0};
            wslay_event_queue_msg(ws.ctx, &ping);
            ws.pingedAt = now;
            pump(ws, false, true);
        }
    }

    std::optional<Clock::time_point> keepAliveDue(const WebSocket& ws) const {
        if (ws.failed || !ws.ctx) return std::nullopt;
        if (ws.closingSince) return *ws.closingSince + limits.pingAnswerTime;
        return ws.pingedAt ? *ws.pingedAt + limits.pingAnswerTime : ws.heardAt + limits.idleBeforePing;
    }

    bool finished(const WebSocket& ws) const {
        return ws.failed || !ws.ctx || (!wslay_event_want_read(ws.ctx) && !wslay_event_want_write(ws.ctx));
    }

    void release(WebSocket& ws) {
        if (ws.ctx) wslay_event_context_free(ws.ctx);
        ws.ctx = nullptr;
        // Over TLS the library would hold a failed connection open until
        // the browser read what is still to be forwarded, which a browser
        // that stopped reading never does: its TCP connection ends here.
        if (ws.failed && ws.tcpFd >= 0) ::shutdown(ws.tcpFd, SHUT_RDWR);
        // The library closes the socket (over TLS, its end of the pair, and
        // the TCP connection).
        if (ws.urh) MHD_upgrade_action(ws.urh, MHD_UPGRADE_ACTION_CLOSE);
        ws.urh = nullptr;
    }
};

HttpServer::HttpServer(const ListenAddress& address, std::optional<TlsCredentials> tls, HttpHandler& handler,
                       HttpLimits limits)
    : impl_(std::make_unique<Impl>(handler, limits)) {
    impl_->listener = std::make_unique<TcpListener>(address);
    unsigned flags = MHD_USE_EPOLL | MHD_ALLOW_UPGRADE | MHD_USE_SUSPEND_RESUME | MHD_USE_NO_LISTEN_SOCKET;
    if (tls) {
        flags |= MHD_USE_TLS;
        impl_->tls = true;
        impl_->credentials = *tls;
    }
    // The library's own cap is only a backstop: the slots judge first, and
    // the pages have their own cap.
    const std::size_t backstop = limits.slots.requestSlots + 64;
    std::vector<MHD_OptionItem> options = {
        {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(backstop), nullptr},
        // A response that a peer reads too slowly is dropped; the request
        // before it is timed by the slots, and an upgraded connection is
        // ours and not timed by the library.
        {MHD_OPTION_CONNECTION_TIMEOUT, 30, nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Impl::completed), impl_.get()},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Impl::notify), impl_.get()},
    };
    if (tls) {
        options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(impl_->credentials.keyPem.c_str())});
        options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(impl_->credentials.certificatePem.c_str())});
        options.push_back({MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(TLS_PRIORITIES)});
    }
    options.push_back({MHD_OPTION_END, 0, nullptr});
    impl_->daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &Impl::access, impl_.get(), MHD_OPTION_ARRAY,
                                     options.data(), MHD_OPTION_END);
    if (!impl_->daemon)
        throw Failure(DEVICE_UNAVAILABLE,
                      addressText(address) + ": " + (errno ? std::strerror(errno) : "the HTTP server would not start"));
}

HttpServer::~HttpServer() {
    for (auto& [id, ws] : impl_->sockets) impl_->release(*ws);
    if (impl_->daemon) MHD_stop_daemon(impl_->daemon);
    for (auto& [id, c] : impl_->connections)
        if (c.peeking) ::close(c.fd);
}

std::uint16_t HttpServer::port() const { return impl_->listener->port(); }
bool HttpServer::tls() const { return impl_->tls; }

void HttpServer::watch(std::vector<pollfd>& fds) {
    Impl& im = *impl_;
    const MHD_DaemonInfo* info = MHD_get_daemon_info(im.daemon, MHD_DAEMON_INFO_EPOLL_FD);
    if (info) fds.push_back({info->epoll_fd, POLLIN, 0});
    if (!im.acceptPausedUntil) fds.push_back({im.listener->fd(), POLLIN, 0});
    for (auto& [id, c] : im.connections)
        if (c.peeking) fds.push_back({c.fd, POLLIN, 0});
    for (auto& [id, ws] : im.sockets) {
        if (ws->fd < 0 || !ws->ctx || ws->failed) continue;
        short events = 0;
        // A page held back for its pings is still watched for its end.
        if (wslay_event_want_read(ws->ctx)) events |= ws->throttledUntil ? POLLRDHUP : POLLIN;
        if (wslay_event_want_write(ws->ctx)) events |= POLLOUT;
        fds.push_back({ws->fd, events, 0});
        if (ws->tcpFd >= 0) fds.push_back({ws->tcpFd, POLLRDHUP, 0});
    }
}

int HttpServer::timeoutMs() {
    Impl& im = *impl_;
    // A socket that failed or input waiting is work for now.
    for (auto& [id, ws] : im.sockets)
        if (ws->orphan || (ws->fd >= 0 && (ws->failed || im.finished(*ws) ||
                                           (!ws->input.empty() && !ws->throttledUntil && ws->announced))))
            return 0;
    if (!im.fresh.empty()) return 0;
    const auto now = Clock::now();
    long long limit = -1;
    const auto shorter = [&limit, now](Clock::time_point due) {
        const long long ms = std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(due - now).count());
        if (limit < 0 || ms < limit) limit = ms;
    };
    MHD_UNSIGNED_LONG_LONG timeout = 0;
    if (MHD_get_timeout(im.daemon, &timeout) == MHD_YES)
        limit = static_cast<long long>(std::min<MHD_UNSIGNED_LONG_LONG>(timeout, 60'000));
    if (const auto due = im.slots.nextDeadline()) shorter(*due);
    if (im.acceptPausedUntil) shorter(*im.acceptPausedUntil);
    for (auto& [id, ws] : im.sockets) {
        if (!ws->announced) continue;
        if (ws->throttledUntil) shorter(*ws->throttledUntil);
        if (const auto due = im.keepAliveDue(*ws)) shorter(*due);
    }
    return static_cast<int>(limit);
}

void HttpServer::run(const std::vector<pollfd>& fds) {
    Impl& im = *impl_;
    bool listenerReady = false;
    std::vector<std::uint64_t> peeked;
    for (auto& [id, ws] : im.sockets) ws->revents = ws->tcpRevents = 0;
    for (const auto& p : fds) {
        if (p.fd == im.listener->fd()) listenerReady = p.revents != 0;
        for (auto& [id, c] : im.connections)
            if (c.peeking && c.fd == p.fd && p.revents) peeked.push_back(id);
        for (auto& [id, ws] : im.sockets) {
            if (ws->fd >= 0 && ws->fd == p.fd) ws->revents = p.revents;
            if (ws->tcpFd >= 0 && ws->tcpFd == p.fd) ws->tcpRevents = p.revents;
        }
    }
    MHD_run(im.daemon);
    for (auto it = im.sockets.begin(); it != im.sockets.end();)
        it = it->second->orphan ? im.sockets.erase(it) : std::next(it);
    const auto now = Clock::now();
    if (im.acceptPausedUntil && now >= *im.acceptPausedUntil) im.acceptPausedUntil.reset();
    if (listenerReady && !im.acceptPausedUntil) im.acceptWaiting();
    for (std::uint64_t id : peeked)
        if (im.connections.count(id) && im.connections.at(id).peeking) im.peek(id);
    for (std::uint64_t id : im.slots.overdue(now)) {
        const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(
            im.slots.trial(id) ? im.limits.slots.trialTime : im.limits.slots.requestTime);
        char text[96];
        std::snprintf(text, sizeof text, "ended: no whole request within %.1f s", seconds.count());
        im.end(id, text, true);
    }
    // Upgraded in this run: told to the handler before their first message.
    std::vector<Impl::WebSocket*> fresh;
    fresh.swap(im.fresh);
    for (Impl::WebSocket* ws : fresh) {
        ws->announced = true;
        try {
            im.handler.opened(ws->id, ws->request);
        } catch (const std::exception&) {
            ws->failed = true;
            ws->why = "the server failed to open it";
        }
        im.pump(*ws, !ws->input.empty(), true);
    }
    for (auto& [id, ws] : im.sockets) {
        if (ws->fd < 0 || !ws->announced) continue;
        if (ws->throttledUntil && now >= *ws->throttledUntil) ws->throttledUntil.reset();
        const bool readable = (ws->revents & (POLLIN | POLLHUP | POLLERR)) || !ws->input.empty();
        im.pump(*ws, readable && !ws->throttledUntil, ws->revents & POLLOUT);
        if (ws->throttledUntil && (ws->revents & (POLLRDHUP | POLLHUP | POLLERR))) {
            ws->failed = true;
            if (ws->why.empty()) ws->why = "closed by the browser";
        }
        if (ws->tcpRevents & (POLLRDHUP | POLLHUP | POLLERR)) {
            // The browser's end of the TLS connection: what the library
            // forwarded before it is read above; nothing more will come.
            ws->failed = true;
            if (ws->why.empty()) ws->why = "closed: the connection ended";
        }
        im.keepAlive(*ws, now);
    }
    for (auto it = im.sockets.begin(); it != im.sockets.end();) {
        Impl::WebSocket& ws = *it->second;
        if (ws.fd >= 0 && ws.announced && im.finished(ws)) {
            const ConnectionId id = ws.id;
            const std::string why = ws.why.empty() ? "closed" : ws.why;
            im.release(ws);
            it = im.sockets.erase(it);
            try {
                im.handler.closed(id, why);
            } catch (const std::exception&) {
                // Gone either way.
            }
        } else {
            ++it;
        }
    }
}

bool HttpServer::send(ConnectionId id, std::string_view text) { return impl_->queue(id, text, WSLAY_TEXT_FRAME); }

bool HttpServer::sendBinary(ConnectionId id, std::string_view bytes) {
    return impl_->queue(id, bytes, WSLAY_BINARY_FRAME);
}

bool HttpServer::Impl::queue(ConnectionId id, std::string_view text, std::uint8_t opcode) {
    auto it = sockets.find(id);
    if (it == sockets.end()) return false;
    WebSocket& ws = *it->second;
    if (ws.failed || !ws.ctx || wslay_event_get_close_sent(ws.ctx)) return false;
    if (wslay_event_get_queued_msg_length(ws.ctx) + text.size() > UNSENT_CAP) {
        // Its socket is full already: a close frame would wait there too.
        ws.why = "closed: it does not read what is sent";
        ws.failed = true;
        return false;
    }
    wslay_event_msg msg{opcode, reinterpret_cast<const uint8_t*>(text.data()), text.size()};
    if (wslay_event_queue_msg(ws.ctx, &msg) != 0) return false;
    pump(ws, false, true);
    return true;
}

void HttpServer::close(ConnectionId id, std::uint16_t code, std::string_view reason) {
    auto it = impl_->sockets.find(id);
    if (it == impl_->sockets.end()) return;
    Impl::WebSocket& ws = *it->second;
    if (!ws.ctx || ws.failed) return;
    if (ws.why.empty()) ws.why = "closed: " + std::string(reason);
    if (!wslay_event_get_close_sent(ws.ctx))
        wslay_event_queue_close(ws.ctx, code, reinterpret_cast<const uint8_t*>(reason.data()),
                                std::min<std::size_t>(reason.size(), 120));
    wslay_event_shutdown_read(ws.ctx);
    impl_->pump(ws, false, true);
}

std::size_t HttpServer::webSocketCount() const {
    return static_cast<std::size_t>(
        std::count_if(impl_->sockets.begin(), impl_->sockets.end(), [](const auto& e) { return !e.second->orphan; }));
}

std::size_t HttpServer::connectionCount() const { return impl_->connections.size(); }

}  // namespace paragon::platform
