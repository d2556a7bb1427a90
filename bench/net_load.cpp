// net_load.cpp - clients of the program's network server for the
// benchmarks: answer times of gets under a polling load (with hostile
// clients beside it, if asked), and wall times of sets. Plain sockets and
// the standard library only, so bench/run.sh builds it on its own like
// line_meter.
//
//   net_load poll PORT CLIENTS SECONDS   each client asks f, m, v, s ten times
//                                        a second; prints "answers N median_ms
//                                        p50 p99_ms p99 max_ms max errors E"
//   net_load load PORT CLIENTS SECONDS   the same, and meanwhile the hostile
//                                        ones: one sending a byte at a time,
//                                        one bursting 300 requests twice a
//                                        second, one that never reads (and
//                                        connects again when closed), one
//                                        sending lines of random bytes, and
//                                        one setting the frequency every 2 s;
//                                        the same line, then "sets N"
//   net_load set PORT COUNT              COUNT frequency sets one after the
//                                        other; prints "sets N wall_ms
//                                        median_ms errors E"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "samples.h"

namespace {

using Clock = std::chrono::steady_clock;
using paragon::bench::largest;
using paragon::bench::percentile;

int dial(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        std::perror("net_load: connect");
        std::exit(1);
    }
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// Sends the request and reads its reply of `lines` lines; false on an
// error reply, a closed connection or 10 s without it.
bool ask(int fd, const std::string& request, int lines) {
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return false;
    std::string got;
    int seen = 0;
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (seen < lines) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
        char buffer[1024];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        got.append(buffer, static_cast<std::size_t>(n));
        seen = static_cast<int>(std::count(got.begin(), got.end(), '\n'));
        if (got.rfind("RPRT -", 0) == 0) return false;
    }
    return true;
}

// Replies read and thrown away, without waiting.
void drain(int fd) {
    char buffer[4096];
    while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

// The hostile clients, until stop; each connects again when the server
// closes it.
void hostile(int port, Clock::time_point stop, std::atomic<int>& sets) {
    std::vector<std::thread> threads;
    // A byte at a time, reading its replies.
    threads.emplace_back([=] {
        const std::string text = "+\\get_freq\n";
        int fd = dial(port);
        for (std::size_t i = 0; Clock::now() < stop; ++i) {
            ::send(fd, &text[i % text.size()], 1, MSG_NOSIGNAL);
            drain(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(fd);
    });
    // Bursts of 300 gets twice a second, read after each burst.
    threads.emplace_back([=] {
        std::string burst;
        for (int i = 0; i < 300; ++i) burst += "f\n";
        int fd = dial(port);
        while (Clock::now() < stop) {
            if (::send(fd, burst.data(), burst.size(), MSG_NOSIGNAL) < 0) {
                ::close(fd);
                fd = dial(port);
            }
            const auto next = Clock::now() + std::chrono::milliseconds(500);
            while (Clock::now() < next) {
                drain(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        ::close(fd);
    });
    // Never reads: asks for long replies until it is closed, then again.
    threads.emplace_back([=] {
        std::string many;
        for (int i = 0; i < 20; ++i) many += "\\dump_state\n";
        int fd = dial(port);
        while (Clock::now() < stop) {
            if (::send(fd, many.data(), many.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) {
                ::close(fd);
                fd = dial(port);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::close(fd);
    });
    // Lines of random bytes, 50 a second, never one that quits.
    threads.emplace_back([=] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> length(1, 200), byte(1, 255);
        int fd = dial(port);
        while (Clock::now() < stop) {
            std::string line;
            for (int n = length(rng); n > 0; --n) {
                const char c = static_cast<char>(byte(rng));
                if (c != '\n' && c != 'q' && c != 'Q') line += c;
            }
            line += '\n';
            if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) < 0) {
                ::close(fd);
                fd = dial(port);
            }
            drain(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(fd);
    });
    // A tracker's set every 2 s.
    threads.emplace_back([=, &sets] {
        int fd = dial(port);
        for (int i = 0; Clock::now() < stop; ++i) {
            if (ask(fd, std::string("F ") + (i % 2 ? "14074000" : "7074000") + "\n", 1)) ++sets;
            std::this_thread::sleep_until(std::min(stop, Clock::now() + std::chrono::seconds(2)));
        }
        ::close(fd);
    });
    for (auto& t : threads) t.join();
}

int poll(int port, int clients, int seconds, bool withHostile) {
    std::mutex m;
    std::vector<double> times;
    std::atomic<int> errors{0};
    std::atomic<int> sets{0};
    std::vector<std::thread> threads;
    const auto stop = Clock::now() + std::chrono::seconds(seconds);
    if (withHostile) threads.emplace_back([&] { hostile(port, stop, sets); });
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            int fd = dial(port);
            const struct {
                const char* text;
                int lines;
            } requests[] = {{"f\n", 1}, {"m\n", 2}, {"v\n", 1}, {"s\n", 2}};
            // The first get after the server starts waits for its first
            // status read (nothing is read while no client is connected);
            // the figures are of the polling after it.
            if (!ask(fd, "f\n", 1)) ++errors;
            // Spread the clients over the 100 ms period.
            auto next = Clock::now() + std::chrono::milliseconds(100 * c / clients);
            while (next < stop) {
                std::this_thread::sleep_until(next);
                next += std::chrono::milliseconds(100);
                for (const auto& r : requests) {
                    const auto t0 = Clock::now();
                    const bool ok = ask(fd, r.text, r.lines);
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                    if (!ok) {
                        ++errors;
                        continue;
                    }
                    std::lock_guard lock(m);
                    times.push_back(ms);
                }
            }
            ::close(fd);
        });
    }
    for (auto& t : threads) t.join();
    const double worst = largest(times);
    std::printf("answers %zu median_ms %.2f p99_ms %.2f max_ms %.2f errors %d", times.size(), percentile(times, 0.5),
                percentile(times, 0.99), worst, errors.load());
    if (withHostile) std::printf(" sets %d", sets.load());
    std::printf("\n");
    return 0;
}

int set(int port, int count) {
    int fd = dial(port);
    std::vector<double> times;
    int errors = 0;
    const auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
        const std::string request = std::string("F ") + (i % 2 ? "14074000" : "7074000") + "\n";
        const auto s0 = Clock::now();
        if (!ask(fd, request, 1)) ++errors;
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s0).count());
    }
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    ::close(fd);
    std::printf("sets %d wall_ms %.1f median_ms %.1f errors %d\n", count, wall, percentile(times, 0.5), errors);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && (std::string(argv[1]) == "poll" || std::string(argv[1]) == "load"))
        return poll(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::string(argv[1]) == "load");
    if (argc == 4 && std::string(argv[1]) == "set") return set(std::atoi(argv[2]), std::atoi(argv[3]));
    std::fprintf(stderr, "usage: net_load poll|load PORT CLIENTS SECONDS | net_load set PORT COUNT\n");
    return 2;
}
