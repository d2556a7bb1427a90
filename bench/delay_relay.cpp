// delay_relay.cpp - a slow network for the benchmarks (bench/run.sh): a
// TCP relay on loopback that passes each connection on to a server on
// loopback and holds every chunk it reads for DELAY_MS before writing it on,
// in both directions and in order, as a link with that one-way delay would
// (this kernel has no netem). An end closed on one side is passed on as
// late as the data before it.
//
//   delay_relay TARGET_PORT DELAY_MS SECONDS
//       listens on 127.0.0.1 at a port of its own and prints "port P" on
//       its first line; ends by itself after SECONDS.
//
// TCP's own acknowledgements are not held (the kernel sends them between
// each side and the relay), so a sender's window never waits for the delay:
// a link of that delay with room for whatever is sent. For the audio, a few
// kilobytes a second, the difference is nil.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// What one direction holds before it stops reading: a reader that is
// never read from cannot make the relay grow without bound.
constexpr std::size_t HELD_CAP = 4 << 20;

struct Chunk {
    Clock::time_point due;
    std::string bytes;  // empty: the end of the stream
    std::size_t written = 0;
};

struct Direction {
    int from = -1, to = -1;
    std::deque<Chunk> held;
    std::size_t heldBytes = 0;
    bool ended = false;    // read its end
    bool shut = false;     // passed its end on
    bool blocked = false;  // the receiving socket was full: wait for room
};

struct Pair {
    Direction up, down;  // to the server, to the client
    bool broken = false;
};

void nonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

void readFrom(Direction& d, Clock::duration delay) {
    char buffer[65536];
    const ssize_t n = ::read(d.from, buffer, sizeof buffer);
    if (n > 0) {
        d.held.push_back({Clock::now() + delay, std::string(buffer, static_cast<std::size_t>(n))});
        d.heldBytes += static_cast<std::size_t>(n);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        d.ended = true;
        d.held.push_back({Clock::now() + delay, {}});
    }
}

// Writes what is due; false when the other side has gone.
bool writeDue(Direction& d) {
    if (d.blocked) return true;
    const auto now = Clock::now();
    while (!d.held.empty() && d.held.front().due <= now) {
        Chunk& c = d.held.front();
        if (c.bytes.empty()) {
            ::shutdown(d.to, SHUT_WR);
            d.shut = true;
            d.held.pop_front();
            continue;
        }
        const ssize_t n = ::send(d.to, c.bytes.data() + c.written, c.bytes.size() - c.written, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (n > 0) c.written += static_cast<std::size_t>(n);
        if (c.written < c.bytes.size()) {
            d.blocked = true;
            return true;
        }
        d.heldBytes -= c.bytes.size();
        d.held.pop_front();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: delay_relay TARGET_PORT DELAY_MS SECONDS\n");
        return 2;
    }
    const auto target = static_cast<std::uint16_t>(std::atoi(argv[1]));
    const auto delay = std::chrono::milliseconds(std::atoi(argv[2]));
    const auto end = Clock::now() + std::chrono::seconds(std::atoi(argv[3]));
    ::signal(SIGPIPE, SIG_IGN);

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in here = loopback(0);
    socklen_t length = sizeof here;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&here), sizeof here) != 0 ||
        ::listen(listener, 64) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&here), &length) != 0) {
        std::fprintf(stderr, "delay_relay: cannot listen on 127.0.0.1: %s\n", std::strerror(errno));
        return 1;
    }
    std::printf("port %u\n", ntohs(here.sin_port));
    std::fflush(stdout);

    std::list<Pair> pairs;
    while (Clock::now() < end) {
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        // Each with its place in fds.
        std::vector<std::pair<Direction*, std::size_t>> readers, writers;
        auto wake = end;
        for (Pair& p : pairs)
            for (Direction* d : {&p.up, &p.down}) {
                if (!d->ended && d->heldBytes < HELD_CAP) {
                    readers.emplace_back(d, fds.size());
                    fds.push_back({d->from, POLLIN, 0});
                }
                if (d->blocked) {
                    writers.emplace_back(d, fds.size());
                    fds.push_back({d->to, POLLOUT, 0});
                } else if (!d->held.empty() && d->held.front().due < wake) {
                    wake = d->held.front().due;
                }
            }
        // Rounded up: a chunk is never passed on before its time.
        const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count();
        ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(waitMs, 0)));

        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                const sockaddr_in there = loopback(target);
                if (server >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&there), sizeof there) == 0) {
                    nonBlocking(client);
                    nonBlocking(server);
                    Pair& p = pairs.emplace_back();
                    p.up.from = p.down.to = client;
                    p.up.to = p.down.from = server;
                } else {
                    std::fprintf(stderr, "delay_relay: cannot reach port %u: %s\n", target, std::strerror(errno));
                    if (server >= 0) ::close(server);
                    ::close(client);
                }
            }
        }
        for (auto [d, at] : readers)
            if (fds[at].revents & (POLLIN | POLLHUP | POLLERR)) readFrom(*d, delay);
        for (auto [d, at] : writers)
            if (fds[at].revents & (POLLOUT | POLLHUP | POLLERR)) d->blocked = false;
        for (Pair& p : pairs)
            for (Direction* d : {&p.up, &p.down})
                if (!writeDue(*d)) p.broken = true;
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->broken || (it->up.shut && it->down.shut)) {
                ::close(it->up.from);
                ::close(it->up.to);
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
    }
    return 0;
}
