// socket.cpp - listening and connected TCP sockets; see socket.h.
#include "socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "failure.h"

namespace paragon::platform {

namespace {

// Copies the message at once, because strerror may reuse its buffer on a later call.
std::string errorText(int err) { return std::strerror(err); }

// Throws without closing fd, so the caller still owns it: both the listener's constructor and
// accept() close it in their catch blocks. The current flags are read first and O_NONBLOCK is
// added to them, so other status flags survive.
void setNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
        throw Failure(DEVICE_IO_ERROR, "cannot make a socket non-blocking: " + errorText(errno));
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// The numeric address into a sockaddr; false when it is not one.
bool toSockaddr(const ListenAddress& a, sockaddr_storage& out, socklen_t& length) {
    // Clears the whole storage so that the fields not set below, such as the IPv6 flow label and
    // scope, go to the kernel as zero.
    std::memset(&out, 0, sizeof out);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
    // inet_pton does no name lookup, so "localhost" fails both this attempt and the IPv6 one.
    // Address and port are stored in network byte order, and length is set only on success, to the
    // size of the family found.
    if (::inet_pton(AF_INET, a.host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(a.port);
        length = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out);
    if (::inet_pton(AF_INET6, a.host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(a.port);
        length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

}  // namespace

std::string PeerAddress::text() const {
    const std::string p = ":" + std::to_string(port);
    return address.find(':') == std::string::npos ? address + p : "[" + address + "]" + p;
}

PeerAddress peerAddress(const sockaddr_storage& s) {
    PeerAddress peer;
    char text[INET6_ADDRSTRLEN] = "?";
    if (s.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&s);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        peer.port = ntohs(in->sin_port);
        peer.loopback = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    } else if (s.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&s);
        peer.port = ntohs(in6->sin6_port);
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
            ::inet_ntop(AF_INET, &in6->sin6_addr.s6_addr[12], text, sizeof text);
            peer.loopback = in6->sin6_addr.s6_addr[12] == 127;
        } else {
            ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
            peer.loopback = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
        }
    }
    peer.address = text;
    return peer;
}

bool ListenAddress::loopback() const {
    sockaddr_storage s{};
    socklen_t length = 0;
    if (!toSockaddr(*this, s, length)) return false;
    if (s.ss_family == AF_INET) return (ntohl(reinterpret_cast<const sockaddr_in*>(&s)->sin_addr.s_addr) >> 24) == 127;
    return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(&s)->sin6_addr);
}

bool ListenAddress::everyInterface() const {
    sockaddr_storage s{};
    socklen_t length = 0;
    if (!toSockaddr(*this, s, length)) return false;
    if (s.ss_family == AF_INET) return reinterpret_cast<const sockaddr_in*>(&s)->sin_addr.s_addr == htonl(INADDR_ANY);
    return IN6_IS_ADDR_UNSPECIFIED(&reinterpret_cast<const sockaddr_in6*>(&s)->sin6_addr);
}

std::optional<ListenAddress> parseListenAddress(std::string_view text) {
    ListenAddress a;
    std::string_view portText = text;
    if (!text.empty() && text.front() == '[') {
        auto close = text.find("]:");
        if (close == std::string_view::npos) return std::nullopt;
        // For "[::1]:80" the "]:" is found at index 4, so the host is the 3 characters from index
        // 1 and the port starts at index 6.
        a.host = std::string(text.substr(1, close - 1));
        portText = text.substr(close + 2);
    } else if (auto colon = text.rfind(':'); colon != std::string_view::npos) {
        a.host = std::string(text.substr(0, colon));
        portText = text.substr(colon + 1);
        if (a.host.find(':') != std::string::npos) return std::nullopt;  // IPv6 needs brackets
    }
    unsigned port = 0;
    // Parsed into an unsigned, wider than the port, so 70000 is seen as too large instead of
    // wrapping to 4464. The end pointer must reach the end of the text, which refuses "80x"; a
    // sign or leading space fails too. Port 0 passes.
    auto [ptr, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (portText.empty() || ec != std::errc() || ptr != portText.data() + portText.size() || port > 65535)
        return std::nullopt;
    a.port = static_cast<std::uint16_t>(port);
    sockaddr_storage s{};
    socklen_t length = 0;
    if (a.host.empty() || !toSockaddr(a, s, length)) return std::nullopt;
    return a;
}

std::string addressText(const ListenAddress& a) {
    std::string out = a.host.find(':') == std::string::npos ? a.host : "[" + a.host + "]";
    out += ":";
    out += std::to_string(a.port);
    return out;
}

Failure listenFailure(const ListenAddress& address, int error) {
    const std::string name = addressText(address) + ": " + errorText(error);
    if ((error == EACCES || error == EPERM) && address.port != 0 && address.port < 1024)
        return Failure(PERMISSION_DENIED, name + ": ports below 1024 need privileges; choose a port from 1024 up");
    if (error == EACCES || error == EPERM) return Failure(PERMISSION_DENIED, name);
    if (error == EADDRNOTAVAIL)
        return Failure(BAD_FILE_NAME, name +
                                          ": no interface of this machine has that address (`ip address` lists "
                                          "them); 0.0.0.0 is every one");
    if (error == EADDRINUSE)
        return Failure(DEVICE_UNAVAILABLE, name + ": another program listens there (`ss -ltnp` shows which)");
    return Failure(DEVICE_UNAVAILABLE, name);
}

TcpStream::~TcpStream() {
    if (fd_ >= 0) ::close(fd_);
}

std::string TcpStream::peer() const {
    sockaddr_storage s{};
    socklen_t length = sizeof s;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&s), &length) != 0) return "?";
    return peerAddress(s).text();
}

// The caller must pass a size above 0: recv returns 0 for an empty buffer as well, which here
// counts as a closed connection. A signal that interrupts the call only repeats it.
std::optional<std::size_t> TcpStream::readSome(char* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, size, 0);
        if (n > 0) return static_cast<std::size_t>(n);
        if (n == 0) return std::nullopt;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return std::nullopt;
    }
}

// Makes one successful send at most and keeps nothing back: the caller holds on to the bytes
// beyond the returned count and offers them again later.
std::optional<std::size_t> TcpStream::writeSome(std::string_view bytes) {
    for (;;) {
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return std::nullopt;
    }
}

TcpListener::TcpListener(const ListenAddress& address) {
    sockaddr_storage s{};
    socklen_t length = 0;
    const std::string name = address.host + ":" + std::to_string(address.port);
    if (!toSockaddr(address, s, length)) throw Failure(BAD_FILE_NAME, name + ": not a numeric address");
    fd_ = ::socket(s.ss_family, SOCK_STREAM, 0);
    if (fd_ < 0) throw Failure(DEVICE_UNAVAILABLE, name + ": " + errorText(errno));
    try {
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&s), length) != 0 || ::listen(fd_, 64) != 0)
            throw listenFailure(address, errno);
        setNonBlocking(fd_);
        sockaddr_storage bound{};
        socklen_t boundLength = sizeof bound;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &boundLength);
        port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                  : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

TcpListener::~TcpListener() {
    if (fd_ >= 0) ::close(fd_);
}

Accepted TcpListener::accept() {
    for (;;) {
        int fd = ::accept(fd_, nullptr, nullptr);
        if (fd >= 0) {
            try {
                setNonBlocking(fd);
            } catch (...) {
                ::close(fd);
                throw;
            }
            // Replies are small and each should go out at once.
            int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            // A peer that does not read is noticed by the program's own
            // output cap, not hidden behind megabytes of system buffer.
            int buffer = 64 * 1024;
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
            return Accepted{fd, false, {}};
        }
        if (errno == EINTR || errno == ECONNABORTED) continue;
        // No descriptor for it: the connection waits in the backlog, and the
        // listener stays readable until one is free.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            return Accepted{-1, true, errorText(errno)};
        // EAGAIN: nobody waits.
        return Accepted{-1, false, {}};
    }
}

}  // namespace paragon::platform
