// rig_client.h - a client of the program's network server for end-to-end
// tests and benchmarks: connects to a port on loopback, sends request
// lines, and reads replies until they are complete or a time limit passes.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "support/tcp_connect.h"

namespace paragon::test {

class RigClient {
public:
    explicit RigClient(std::uint16_t port) : fd_(connectTcp("127.0.0.1", port)) {}
    ~RigClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    RigClient(const RigClient&) = delete;
    RigClient& operator=(const RigClient&) = delete;

    void send(const std::string& text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }

    // Reads until `done` holds for what came, the peer closes, or the limit.
    std::string readUntil(const std::function<bool(const std::string&)>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done(got)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[8192];
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // The request, and its reply of `lines` lines.
    std::string ask(const std::string& request, int lines = 1) {
        send(request);
        return readUntil([lines](const std::string& s) {
            int n = 0;
            for (char c : s) n += c == '\n';
            return n >= lines;
        });
    }
    // The request, and the reply up to its line that begins with `last`.
    std::string askUntil(const std::string& request, const std::string& last) {
        send(request);
        return readUntil([&](const std::string& s) {
            auto at = s.rfind(last);
            return at != std::string::npos && (at == 0 || s[at - 1] == '\n') && s.back() == '\n';
        });
    }
    bool closedByPeer() {
        readUntil([](const std::string&) { return false; }, std::chrono::seconds(3));
        return closed_;
    }

private:
    int fd_;
    bool closed_ = false;
};

}  // namespace paragon::test
