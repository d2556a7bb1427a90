// tcp_connect.h - a blocking connection to a listening port, for the clients
// the tests, the fuzzers and the benchmarks play (rig_client.h,
// web_client.h). Replies are small and each should go out at once, so it
// has TCP_NODELAY, as the program's sockets and browsers have.
#pragma once

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace paragon::test {

// The descriptor of a connection to a numeric address; throws when there
// is none.
inline int connectTcp(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || found == nullptr)
        throw std::runtime_error(host + ": not a numeric address");
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        err = errno;
        // A signal (a fuzzer's timer raises SIGALRM every second) cuts the
        // wait short while the system goes on connecting: then its outcome
        // is waited for.
        if (err == EINTR) {
            pollfd p{fd, POLLOUT, 0};
            int ready;
            do ready = ::poll(&p, 1, 5000);
            while (ready < 0 && errno == EINTR);
            socklen_t size = sizeof err;
            if (ready == 0)
                err = ETIMEDOUT;
            else if (ready < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &size) != 0)
                err = errno;
        }
    }
    ::freeaddrinfo(found);
    if (err != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error(host + ":" + std::to_string(port) + ": " + std::strerror(err));
    }
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

}  // namespace paragon::test
