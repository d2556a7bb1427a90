// http.cpp - libmicrohttpd in its external-poll (epoll) mode, and the
// upgraded connections' frames through libwslay; see http.h.
#include "http.h"

#include <arpa/inet.h>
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
#include <cstring>
#include <map>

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
    std::string lower(header);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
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

std::string peerOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return "?";
    char text[INET6_ADDRSTRLEN] = "";
    const sockaddr* a = info->client_addr;
    if (a->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(a);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        return std::string(text) + ":" + std::to_string(ntohs(in->sin_port));
    }
    if (a->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        std::string peer = "[";
        peer += text;
        peer += "]:";
        peer += std::to_string(ntohs(in6->sin6_port));
        return peer;
    }
    return "?";
}

// What the access handler keeps between its calls for one request.
struct Pending {
    std::string body;
    bool tooLarge = false;
};

}  // namespace

struct HttpServer::Impl {
    struct WebSocket {
        ConnectionId id = 0;
        int fd = -1;
        MHD_UpgradeResponseHandle* urh = nullptr;
        wslay_event_context_ptr ctx = nullptr;
        std::string early;  // bytes the library read past the handshake
        HttpRequest request;
        Impl* impl = nullptr;
        bool failed = false;  // the socket failed or the peer is gone
        bool announced = false;
        std::string why;
        short revents = 0;
    };

    HttpHandler& handler;
    MHD_Daemon* daemon = nullptr;
    bool tls = false;
    std::uint16_t port = 0;
    ConnectionId nextId = 1;
    std::map<ConnectionId, std::unique_ptr<WebSocket>> sockets;
    std::vector<WebSocket*> fresh;  // upgraded during MHD_run, opened after it
    TlsCredentials credentials;     // kept alive: the library reads them in place

    explicit Impl(HttpHandler& h) : handler(h) {}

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

    static void completed(void* /*cls*/, MHD_Connection* /*connection*/, void** conCls,
                          MHD_RequestTerminationCode /*code*/) {
        delete static_cast<Pending*>(*conCls);
        *conCls = nullptr;
    }

    MHD_Result queue(MHD_Connection* connection, const HttpResponse& r) {
        MHD_Response* response =
            MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
        if (!response) return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType.c_str());
        for (const auto& [name, value] : r.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
        const MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(r.status), response);
        MHD_destroy_response(response);
        return result;
    }

    MHD_Result respond(MHD_Connection* connection, const char* url, const char* method, Pending& pending) {
        if (pending.tooLarge)
            return queue(connection, HttpResponse{413, "text/plain; charset=utf-8", "too large\n", {}});
        HttpRequest request;
        request.method = method;
        request.path = url;
        request.host = header(connection, MHD_HTTP_HEADER_HOST);
        request.origin = header(connection, "Origin");
        request.cookie = header(connection, MHD_HTTP_HEADER_COOKIE);
        request.contentType = header(connection, MHD_HTTP_HEADER_CONTENT_TYPE);
        request.body = std::move(pending.body);
        request.peer = peerOf(connection);
        const std::string key = header(connection, "Sec-WebSocket-Key");
        request.webSocket = request.method == "GET" &&
                            containsToken(header(connection, MHD_HTTP_HEADER_UPGRADE), "websocket") &&
                            containsToken(header(connection, MHD_HTTP_HEADER_CONNECTION), "upgrade") && !key.empty() &&
                            header(connection, "Sec-WebSocket-Version") == "13";
        HttpResponse answer = handler.request(request);
        if (answer.status != 101) return queue(connection, answer);
        if (!request.webSocket)
            return queue(connection, HttpResponse{400, "text/plain; charset=utf-8", "not a WebSocket request\n", {}});

        auto socket = std::make_unique<WebSocket>();
        socket->id = nextId++;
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

    static void upgraded(void* cls, MHD_Connection* /*connection*/, void* /*conCls*/, const char* extraIn,
                         size_t extraInSize, MHD_socket sock, MHD_UpgradeResponseHandle* urh) {
        auto* ws = static_cast<WebSocket*>(cls);
        ws->fd = sock;
        ws->urh = urh;
        ws->early.assign(extraIn ? extraIn : "", extraIn ? extraInSize : 0);
        const int flags = fcntl(sock, F_GETFL);
        if (flags >= 0) fcntl(sock, F_SETFL, flags | O_NONBLOCK);
        // A state and the reply that names it go out back to back: without
        // this the second waits for the browser's delayed acknowledgement
        // of the first (tens of milliseconds). Over TLS the descriptor is
        // the library's socket pair, where the option does not apply.
        const int on = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        static const wslay_event_callbacks callbacks = {&Impl::recvBytes, &Impl::sendBytes, nullptr,        nullptr,
                                                        nullptr,          nullptr,          &Impl::received};
        if (wslay_event_context_server_init(&ws->ctx, &callbacks, ws) != 0) {
            ws->ctx = nullptr;
            ws->failed = true;
            ws->why = "out of memory";
        } else {
            wslay_event_config_set_max_recv_msg_length(ws->ctx, MESSAGE_CAP);
        }
        ws->impl->fresh.push_back(ws);
    }

    static ssize_t recvBytes(wslay_event_context_ptr ctx, uint8_t* buf, size_t len, int /*flags*/, void* user) {
        auto* ws = static_cast<WebSocket*>(user);
        if (!ws->early.empty()) {
            const std::size_t n = std::min(len, ws->early.size());
            std::memcpy(buf, ws->early.data(), n);
            ws->early.erase(0, n);
            return static_cast<ssize_t>(n);
        }
        const ssize_t n = ::recv(ws->fd, buf, len, 0);
        if (n > 0) return n;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            wslay_event_set_error(ctx, WSLAY_ERR_WOULDBLOCK);
        } else {
            if (ws->why.empty()) ws->why = n == 0 ? "closed by the browser" : std::strerror(errno);
            wslay_event_set_error(ctx, WSLAY_ERR_CALLBACK_FAILURE);
        }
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
        if (arg->opcode == WSLAY_TEXT_FRAME && ws->announced && !ws->failed)
            ws->impl->handler.message(ws->id,
                                      std::string_view(reinterpret_cast<const char*>(arg->msg), arg->msg_length));
        else if (arg->opcode == WSLAY_CONNECTION_CLOSE && ws->why.empty())
            ws->why = "closed by the browser (" + std::to_string(arg->status_code) + ")";
        else if (arg->opcode == WSLAY_BINARY_FRAME && ws->ctx)
            wslay_event_queue_close(ws->ctx, 1003, nullptr, 0);
    }

    // One message onto a connection's queue (send, sendBinary).
    bool queue(ConnectionId id, std::string_view text, std::uint8_t opcode);

    void pump(WebSocket& ws, bool read, bool write) {
        if (ws.failed || !ws.ctx) return;
        if (read && wslay_event_want_read(ws.ctx) && wslay_event_recv(ws.ctx) != 0) ws.failed = true;
        if (!ws.failed && (write || wslay_event_want_write(ws.ctx)) && wslay_event_want_write(ws.ctx) &&
            wslay_event_send(ws.ctx) != 0)
            ws.failed = true;
        if (ws.failed && ws.why.empty()) ws.why = "failed";
    }

    bool finished(const WebSocket& ws) const {
        return ws.failed || !ws.ctx || (!wslay_event_want_read(ws.ctx) && !wslay_event_want_write(ws.ctx));
    }

    void release(WebSocket& ws) {
        if (ws.ctx) wslay_event_context_free(ws.ctx);
        ws.ctx = nullptr;
        // The library closes the socket (over TLS, its end of the pair).
        if (ws.urh) MHD_upgrade_action(ws.urh, MHD_UPGRADE_ACTION_CLOSE);
        ws.urh = nullptr;
    }
};

HttpServer::HttpServer(const ListenAddress& address, std::optional<TlsCredentials> tls, HttpHandler& handler)
    : impl_(std::make_unique<Impl>(handler)) {
    sockaddr_storage storage{};
    const bool v6 = address.host.find(':') != std::string::npos;
    if (v6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(address.port);
        if (inet_pton(AF_INET6, address.host.c_str(), &in6->sin6_addr) != 1)
            throw Failure(DEVICE_UNAVAILABLE, addressText(address) + ": not a numeric address");
    } else {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(address.port);
        if (inet_pton(AF_INET, address.host.c_str(), &in->sin_addr) != 1)
            throw Failure(DEVICE_UNAVAILABLE, addressText(address) + ": not a numeric address");
    }
    unsigned flags = MHD_USE_EPOLL | MHD_ALLOW_UPGRADE | MHD_USE_SUSPEND_RESUME;
    if (v6) flags |= MHD_USE_IPv6;
    if (tls) {
        flags |= MHD_USE_TLS;
        impl_->tls = true;
        impl_->credentials = *tls;
    }
    std::vector<MHD_OptionItem> options = {
        {MHD_OPTION_SOCK_ADDR, 0, &storage},
        {MHD_OPTION_LISTENING_ADDRESS_REUSE, 1, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(HTTP_MAX_CONNECTIONS), nullptr},
        // A request that stops halfway is dropped; an upgraded connection
        // is ours and not timed by the library.
        {MHD_OPTION_CONNECTION_TIMEOUT, 30, nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Impl::completed), nullptr},
    };
    if (tls) {
        options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(impl_->credentials.keyPem.c_str())});
        options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(impl_->credentials.certificatePem.c_str())});
    }
    options.push_back({MHD_OPTION_END, 0, nullptr});
    impl_->daemon = MHD_start_daemon(flags, address.port, nullptr, nullptr, &Impl::access, impl_.get(),
                                     MHD_OPTION_ARRAY, options.data(), MHD_OPTION_END);
    if (!impl_->daemon) {
        if (errno) throw listenFailure(address, errno);
        throw Failure(DEVICE_UNAVAILABLE, addressText(address) + ": the HTTP server would not start");
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_BIND_PORT);
    impl_->port = info ? info->port : address.port;
}

HttpServer::~HttpServer() {
    for (auto& [id, ws] : impl_->sockets) impl_->release(*ws);
    if (impl_->daemon) MHD_stop_daemon(impl_->daemon);
}

std::uint16_t HttpServer::port() const { return impl_->port; }
bool HttpServer::tls() const { return impl_->tls; }

void HttpServer::watch(std::vector<pollfd>& fds) {
    const MHD_DaemonInfo* info = MHD_get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_EPOLL_FD);
    if (info) fds.push_back({info->epoll_fd, POLLIN, 0});
    for (auto& [id, ws] : impl_->sockets) {
        if (ws->fd < 0 || !ws->ctx || ws->failed) continue;
        short events = 0;
        if (wslay_event_want_read(ws->ctx)) events |= POLLIN;
        if (wslay_event_want_write(ws->ctx)) events |= POLLOUT;
        fds.push_back({ws->fd, events, 0});
    }
}

int HttpServer::timeoutMs() {
    // A socket that failed or an early message waiting is work for now.
    for (auto& [id, ws] : impl_->sockets)
        if (ws->fd >= 0 && (ws->failed || !ws->early.empty() || impl_->finished(*ws))) return 0;
    if (!impl_->fresh.empty()) return 0;
    MHD_UNSIGNED_LONG_LONG timeout = 0;
    if (MHD_get_timeout(impl_->daemon, &timeout) != MHD_YES) return -1;
    return static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(timeout, 60'000));
}

void HttpServer::run(const std::vector<pollfd>& fds) {
    Impl& im = *impl_;
    for (auto& [id, ws] : im.sockets) ws->revents = 0;
    for (const auto& p : fds)
        for (auto& [id, ws] : im.sockets)
            if (ws->fd >= 0 && ws->fd == p.fd) ws->revents = p.revents;
    MHD_run(im.daemon);
    // Upgraded in this run: told to the handler before their first message.
    std::vector<Impl::WebSocket*> fresh;
    fresh.swap(im.fresh);
    for (Impl::WebSocket* ws : fresh) {
        ws->announced = true;
        im.handler.opened(ws->id, ws->request);
        im.pump(*ws, !ws->early.empty(), true);
    }
    for (auto& [id, ws] : im.sockets) {
        if (ws->fd < 0 || !ws->announced) continue;
        const bool readable = (ws->revents & (POLLIN | POLLHUP | POLLERR)) || !ws->early.empty();
        im.pump(*ws, readable, ws->revents & POLLOUT);
    }
    for (auto it = im.sockets.begin(); it != im.sockets.end();) {
        Impl::WebSocket& ws = *it->second;
        if (ws.fd >= 0 && ws.announced && im.finished(ws)) {
            const ConnectionId id = ws.id;
            const std::string why = ws.why.empty() ? "closed" : ws.why;
            im.release(ws);
            it = im.sockets.erase(it);
            im.handler.closed(id, why);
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

std::size_t HttpServer::unsent(ConnectionId id) const {
    auto it = impl_->sockets.find(id);
    if (it == impl_->sockets.end() || !it->second->ctx) return 0;
    return wslay_event_get_queued_msg_length(it->second->ctx);
}

std::size_t HttpServer::webSocketCount() const {
    return static_cast<std::size_t>(
        std::count_if(impl_->sockets.begin(), impl_->sockets.end(), [](const auto& e) { return e.second->announced; }));
}

}  // namespace paragon::platform
