// web_client.h - a browser's side of the web server for tests and
// benchmarks: one HTTP request and its response over TCP (optionally TLS,
// trusting any certificate), and a WebSocket connection whose frames go
// through libwslay's client side. Blocking, every wait bounded. A
// connection may come from a given local address (a test's own network
// namespace has several) and offer only some TLS versions.
#pragma once

#include <arpa/inet.h>
#include <gnutls/gnutls.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wslay/wslay.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/ascii_case.h"
#include "support/tcp_connect.h"

namespace paragon::test {

// A TCP connection to an IPv4 address from the given local one.
inline int connectFrom(const std::string& from, const std::string& host, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{}, remote{};
    local.sin_family = remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    ::inet_pton(AF_INET, host.c_str(), &remote.sin_addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        const std::string why = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("connect from " + from + " to " + host + ": " + why);
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

class WebConnection {
public:
    // priority: the TLS versions and ciphers offered, in GnuTLS's words;
    // from: the local address to connect from ("" for any).
    WebConnection(const std::string& host, std::uint16_t port, bool tls = false, const char* priority = nullptr,
                  const std::string& from = "")
        : fd_(from.empty() ? connectTcp(host, port) : connectFrom(from, host, port)) {
        // connectTcp sets TCP_NODELAY, as browsers do: a frame's header and
        // payload may go in two writes.
        if (tls) {
            gnutls_certificate_allocate_credentials(&cred_);
            gnutls_init(&session_, GNUTLS_CLIENT);
            if (priority)
                gnutls_priority_set_direct(session_, priority, nullptr);
            else
                gnutls_set_default_priority(session_);
            gnutls_credentials_set(session_, GNUTLS_CRD_CERTIFICATE, cred_);
            gnutls_transport_set_int(session_, fd_);
            gnutls_handshake_set_timeout(session_, 5000);
            int r;
            do r = gnutls_handshake(session_);
            while (r < 0 && !gnutls_error_is_fatal(r));
            if (r < 0) {
                gnutls_deinit(session_);
                gnutls_certificate_free_credentials(cred_);
                ::close(fd_);
                throw std::runtime_error(std::string("TLS handshake: ") + gnutls_strerror(r));
            }
        }
    }
    ~WebConnection() {
        if (ctx_) wslay_event_context_free(ctx_);
        if (session_) gnutls_deinit(session_);
        if (cred_) gnutls_certificate_free_credentials(cred_);
        if (fd_ >= 0) ::close(fd_);
    }
    WebConnection(const WebConnection&) = delete;
    WebConnection& operator=(const WebConnection&) = delete;

    int fd() const { return fd_; }
    // The negotiated TLS version ("TLS1.3"), "" over plain TCP.
    std::string tlsVersion() const {
        return session_ ? gnutls_protocol_get_name(gnutls_protocol_get_version(session_)) : "";
    }
    // The connection's end without a close frame or a TLS close, as a
    // killed tab or a lost network leaves it.
    void drop() {
        ::close(fd_);
        fd_ = -1;
    }

    void writeAll(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = session_ ? gnutls_record_send(session_, bytes.data() + done, bytes.size() - done)
                                       : ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && !session_ && errno == EINTR) continue;
            if (n <= 0) throw std::runtime_error("write to the web server failed");
            done += static_cast<std::size_t>(n);
        }
    }
    // Some bytes, within the time; "" on time-out, none when closed.
    std::optional<std::string> readSome(int timeoutMs) {
        if (!(session_ && gnutls_record_check_pending(session_) > 0)) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return std::string();
        }
        char buffer[16384];
        const ssize_t n =
            session_ ? gnutls_record_recv(session_, buffer, sizeof buffer) : ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        return std::string(buffer, static_cast<std::size_t>(n));
    }

    struct Response {
        int status = 0;
        std::string head;  // the status line and the headers
        std::string body;
        std::string header(const std::string& name) const {
            std::string lowerHead = platform::asciiLower(head), key = "\r\n" + platform::asciiLower(name) + ":";
            auto at = lowerHead.find(key);
            if (at == std::string::npos) return "";
            at += key.size();
            auto end = head.find("\r\n", at);
            std::string v = head.substr(at, end - at);
            while (!v.empty() && v.front() == ' ') v.erase(0, 1);
            return v;
        }
    };
    // The response to a request already written: headers, then a body of
    // Content-Length bytes (none for 101). Throws on time-out.
    Response readResponse(int timeoutMs = 5000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::size_t end;
        while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) fill(until);
        Response r;
        r.head = buffer_.substr(0, end);
        buffer_.erase(0, end + 4);
        r.status = std::stoi(r.head.substr(9, 3));
        if (r.status != 101) {
            const std::string length = r.header("Content-Length");
            const std::size_t n = length.empty() ? 0 : std::stoul(length);
            while (buffer_.size() < n) fill(until);
            r.body = buffer_.substr(0, n);
            buffer_.erase(0, n);
        }
        return r;
    }
    Response request(const std::string& text, int timeoutMs = 5000) {
        writeAll(text);
        return readResponse(timeoutMs);
    }

    // After a 101: frames from here on.
    void startWebSocket() {
        static const wslay_event_callbacks callbacks = {
            &WebConnection::recvCb, &WebConnection::sendCb, &WebConnection::maskCb, nullptr, nullptr, nullptr,
            &WebConnection::msgCb};
        wslay_event_context_client_init(&ctx_, &callbacks, this);
    }
    void sendText(const std::string& text, std::uint8_t opcode = WSLAY_TEXT_FRAME) {
        wslay_event_msg m{opcode, reinterpret_cast<const uint8_t*>(text.data()), text.size()};
        wslay_event_queue_msg(ctx_, &m);
        while (wslay_event_want_write(ctx_))
            if (wslay_event_send(ctx_) != 0) throw std::runtime_error("WebSocket send failed");
    }
    // The next text message within the time; none on time-out or close.
    std::optional<std::string> nextMessage(int timeoutMs = 5000) {
        receiveUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs), false);
        if (messages_.empty()) return std::nullopt;
        std::string m = messages_.front();
        messages_.pop_front();
        return m;
    }
    // Waits within the time until a message of either kind is there; true
    // then. A reader of the audio stream sees each binary message as it
    // comes, where nextMessage would go on waiting for a text.
    bool nextAny(int timeoutMs) {
        receiveUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs), true);
        return !messages_.empty() || !binaries_.empty();
    }
    // Messages until one contains the text, within the time.
    std::optional<std::string> messageWith(const std::string& text, int timeoutMs = 5000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0) return std::nullopt;
            auto m = nextMessage(static_cast<int>(left));
            if (!m) return std::nullopt;
            if (m->find(text) != std::string::npos) return m;
        }
    }
    bool closed() const { return closed_; }
    int pings() const { return pings_; }  // pings the server sent (each answered)
    int pongs() const { return pongs_; }  // answers to ours
    std::uint16_t closeCode() const { return closeCode_; }
    // The binary messages (the audio stream) read so far, in order; they
    // arrive while nextMessage() reads.
    std::deque<std::string>& binaries() { return binaries_; }

private:
    // Reads until a text message (or, with binaryToo, a binary one) is
    // there, the connection closes or the time is up.
    void receiveUntil(std::chrono::steady_clock::time_point until, bool binaryToo) {
        while (messages_.empty() && !(binaryToo && !binaries_.empty())) {
            if (closed_) return;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0) return;
            if (buffer_.empty()) {
                auto got = readSome(static_cast<int>(left));
                if (!got) {
                    closed_ = true;
                    return;
                }
                buffer_ += *got;
            }
            if (!buffer_.empty() && wslay_event_recv(ctx_) != 0) closed_ = true;
            while (!closed_ && wslay_event_want_write(ctx_) && wslay_event_send(ctx_) == 0) {
            }
        }
    }
    void fill(std::chrono::steady_clock::time_point until) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0) throw std::runtime_error("no response from the web server in time");
        auto got = readSome(static_cast<int>(left));
        if (!got) throw std::runtime_error("the web server closed the connection: " + buffer_);
        buffer_ += *got;
    }
    static ssize_t recvCb(wslay_event_context_ptr ctx, uint8_t* buf, size_t len, int, void* user) {
        auto* self = static_cast<WebConnection*>(user);
        if (self->buffer_.empty()) {
            wslay_event_set_error(ctx, WSLAY_ERR_WOULDBLOCK);
            return -1;
        }
        const std::size_t n = std::min(len, self->buffer_.size());
        std::memcpy(buf, self->buffer_.data(), n);
        self->buffer_.erase(0, n);
        return static_cast<ssize_t>(n);
    }
    static ssize_t sendCb(wslay_event_context_ptr ctx, const uint8_t* data, size_t len, int, void* user) {
        auto* self = static_cast<WebConnection*>(user);
        try {
            self->writeAll(std::string(reinterpret_cast<const char*>(data), len));
        } catch (const std::runtime_error&) {
            self->closed_ = true;
            wslay_event_set_error(ctx, WSLAY_ERR_CALLBACK_FAILURE);
            return -1;
        }
        return static_cast<ssize_t>(len);
    }
    static int maskCb(wslay_event_context_ptr, uint8_t* buf, size_t len, void*) {
        for (size_t i = 0; i < len; ++i) buf[i] = static_cast<uint8_t>(i * 37 + 11);
        return 0;
    }
    static void msgCb(wslay_event_context_ptr, const wslay_event_on_msg_recv_arg* arg, void* user) {
        auto* self = static_cast<WebConnection*>(user);
        if (arg->opcode == WSLAY_TEXT_FRAME)
            self->messages_.emplace_back(reinterpret_cast<const char*>(arg->msg), arg->msg_length);
        else if (arg->opcode == WSLAY_BINARY_FRAME)
            self->binaries_.emplace_back(reinterpret_cast<const char*>(arg->msg), arg->msg_length);
        else if (arg->opcode == WSLAY_PING)
            ++self->pings_;
        else if (arg->opcode == WSLAY_PONG)
            ++self->pongs_;
        else if (arg->opcode == WSLAY_CONNECTION_CLOSE) {
            self->closed_ = true;
            self->closeCode_ = arg->status_code;
        }
    }

    int fd_ = -1;
    gnutls_session_t session_ = nullptr;
    gnutls_certificate_credentials_t cred_ = nullptr;
    wslay_event_context_ptr ctx_ = nullptr;
    std::string buffer_;
    std::deque<std::string> messages_;
    std::deque<std::string> binaries_;
    bool closed_ = false;
    std::uint16_t closeCode_ = 0;
    int pings_ = 0;
    int pongs_ = 0;
};

// An upgrade request as a browser sends it.
inline std::string upgradeRequest(const std::string& host, const std::string& origin, const std::string& cookie,
                                  const std::string& path = "/ws") {
    std::string r = "GET " + path + " HTTP/1.1\r\nHost: " + host +
                    "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                    "Sec-WebSocket-Version: 13\r\n";
    if (!origin.empty()) r += "Origin: " + origin + "\r\n";
    if (!cookie.empty()) r += "Cookie: " + cookie + "\r\n";
    return r + "\r\n";
}

}  // namespace paragon::test
