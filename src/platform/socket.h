// socket.h - TCP on the local machine's addresses for the network server:
// a listening socket and the connections it accepts.
//
// Principles of operation: every descriptor is non-blocking and owned by
// one object that closes it on every way out, so the program never sleeps
// in a socket call; the waits are the SignalWatch's polls (signals.h), which
// watch these descriptors through the server's WaitHook. A listener binds
// with SO_REUSEADDR, so a restarted server takes its port again at once, and
// a port of 0 lets the system choose one (port() tells which). Writes never
// raise SIGPIPE: a peer that has gone is an ordinary closed connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "failure.h"

struct sockaddr_storage;

namespace paragon::platform {

// An address to listen on: a numeric IPv4 or IPv6 address and a port.
struct ListenAddress {
    std::string host = "127.0.0.1";
    std::uint16_t port = 4532;
    bool loopback() const;  // 127.0.0.0/8 or ::1
    // The unspecified address (IPv4's or IPv6's, however it is written),
    // which an operator names to be reached from other machines: never a
    // default, only what was asked for.
    bool everyInterface() const;
};
// "[ADDR:]PORT", "[v6addr]:PORT"; none when it is not of that form.
std::optional<ListenAddress> parseListenAddress(std::string_view text);
// The other way: "127.0.0.1:4532", "[::1]:4532".
std::string addressText(const ListenAddress& address);

// Why an address cannot be listened on, as a Failure naming it, the cause
// and the cure. Its number tells a setting that stays wrong until it is
// mended from what may pass: PERMISSION_DENIED for a port below 1024
// without the privilege, BAD_FILE_NAME for an address that is not this
// machine's; DEVICE_UNAVAILABLE for the rest (another program listens
// there, it may end). Both servers' sockets report through it.
Failure listenFailure(const ListenAddress& address, int error);

// The far end of a connection: its address alone ("192.0.2.7", "::1"), its
// port, and whether it is this machine. An IPv4 address mapped into IPv6 (a
// client of a listener on "::") is shown and judged as the IPv4 address it
// is, so one machine is one source whichever way it came.
struct PeerAddress {
    std::string address;
    std::uint16_t port = 0;
    bool loopback = false;
    std::string text() const;  // "192.0.2.7:51234", "[::1]:51234", for the log
};
// From what getpeername or accept gave.
PeerAddress peerAddress(const ::sockaddr_storage& address);

class TcpStream {
public:
    explicit TcpStream(int fd) : fd_(fd) {}
    ~TcpStream();
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    int fd() const { return fd_; }
    std::string peer() const;  // "127.0.0.1:51234", for the log
    // Bytes read, 0 when nothing is there now; none when the peer has
    // closed the connection or it failed.
    std::optional<std::size_t> readSome(char* buffer, std::size_t size);
    // Bytes taken by the system, possibly fewer than given (0 when its
    // buffer is full); none when the connection is gone.
    std::optional<std::size_t> writeSome(std::string_view bytes);

private:
    int fd_;
};

// What an accept gave: a connection (fd), or none because nobody waits, or
// none because the process or the system has no descriptor left
// (outOfDescriptors, with the cause: the connection waits in the backlog
// and the listener stays readable meanwhile).
struct Accepted {
    int fd = -1;
    bool outOfDescriptors = false;
    std::string cause;
};

class TcpListener {
public:
    // Throws Failure(DEVICE_UNAVAILABLE) naming the address and the cause.
    explicit TcpListener(const ListenAddress& address);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    int fd() const { return fd_; }
    std::uint16_t port() const { return port_; }  // the one bound, also when 0 was asked
    // The next waiting connection, non-blocking.
    Accepted accept();

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace paragon::platform
