// net_load.cpp - clients of the program's network server for the
// benchmarks: answer times of gets under a polling load, and wall times of
// sets. Plain sockets and the standard library only, so bench/run.sh builds
// it on its own like line_meter.
//
//   net_load poll PORT CLIENTS SECONDS   each client asks f, m, v, s ten times
//                                        a second; prints "answers N median_ms
//                                        p99_ms errors E"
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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

int poll(int port, int clients, int seconds) {
    std::mutex m;
    std::vector<double> times;
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    const auto stop = Clock::now() + std::chrono::seconds(seconds);
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            int fd = dial(port);
            const struct {
                const char* text;
                int lines;
            } requests[] = {{"f\n", 1}, {"m\n", 2}, {"v\n", 1}, {"s\n", 2}};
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
    std::printf("answers %zu median_ms %.2f p99_ms %.2f errors %d\n", times.size(), percentile(times, 0.5),
                percentile(times, 0.99), errors.load());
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
    if (argc == 5 && std::string(argv[1]) == "poll")
        return poll(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 4 && std::string(argv[1]) == "set") return set(std::atoi(argv[2]), std::atoi(argv[3]));
    std::fprintf(stderr, "usage: net_load poll PORT CLIENTS SECONDS | net_load set PORT COUNT\n");
    return 2;
}
