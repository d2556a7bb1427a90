// served.h - a network server on the arbiter of the in-process simulated
// radio's line, with a fake monotonic clock, and clients on socket pairs
// that a test writes to and reads from between the arbiter's turns. A test
// may pace the line: each radio byte then takes its time on the clock and
// serves the clients from inside the exchange, as the program's waits for
// a byte do.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "net/arbiter.h"
#include "net/server.h"
#include "platform/failure.h"
#include "platform/screen.h"
#include "radio/link.h"
#include "radio/status.h"
#include "sim/sim_port.h"
#include "support/fakes.h"
#include "support/hook_turns.h"

namespace paragon::net::test {

using namespace std::chrono_literals;
using platform::WaitPlace;

// The simulated radio, and a port that can vanish like a device unplugged,
// with a hook run after each byte read.
class VanishingPort : public platform::Port {
public:
    explicit VanishingPort(platform::Port& inner) : inner_(inner) {}
    void write(std::string_view bytes) override {
        if (gone) throw platform::Failure(platform::DEVICE_IO_ERROR, "the radio port has gone");
        inner_.write(bytes);
    }
    void discardInput() override {
        if (!gone) inner_.discardInput();
    }
    std::uint8_t readByte() override {
        if (gone) throw platform::Failure(platform::DEVICE_IO_ERROR, "the radio port has gone");
        const std::uint8_t byte = inner_.readByte();
        if (eachByte) eachByte();
        return byte;
    }
    bool gone = false;
    std::function<void()> eachByte;

private:
    platform::Port& inner_;
};

struct Served : ::testing::Test {
    sim::InProcessRadio sim;
    VanishingPort port{sim.port};
    platform::TextScreen screen;
    paragon::test::CountingPauser pauser;
    radio::Link link{port, screen, pauser, 0ms};
    radio::Status status;
    paragon::test::FixedClock clock;
    std::vector<std::string> logged;
    int repaints = 0;
    Arbiter arbiter{link, status, clock, ArbiterSettings{1000ms},
                    ArbiterEvents{[this](const std::string& l) { logged.push_back(l); },
                                  [this] {
                                      ++repaints;
                                      return true;
                                  }}};
    Server server{arbiter, clock, ServerSettings{2000ms},
                  ServerEvents{[this](const std::string& l) { logged.push_back(l); }, {}}};
    std::vector<int> clients;

    ~Served() override {
        for (int fd : clients) ::close(fd);
    }

    int connect() {
        int sv[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv) != 0) ADD_FAILURE() << "socketpair";
        server.adopt(sv[0]);
        clients.push_back(sv[1]);
        return sv[1];
    }

    // One wait's turn: what the arbiter watches and is ready, served.
    void pump(WaitPlace place = WaitPlace::BETWEEN_EXCHANGES) { paragon::test::hookTurn(arbiter, place); }
    // Turns until the arbiter has nothing it could do at once.
    void settle(WaitPlace place = WaitPlace::BETWEEN_EXCHANGES) {
        for (int i = 0; i < 200; ++i) {
            pump(place);
            if (arbiter.sleepLimitMs(place) != 0) break;
        }
        pump(place);
    }

    static void say(int fd, std::string_view text) {
        ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    }
    static std::string heard(int fd) {
        std::string out;
        char buffer[4096];
        for (;;) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) return out;
            out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    static bool closedByServer(int fd) {
        char c;
        return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
    }

    // The text said, the server settled, what came back.
    std::string ask(int fd, std::string_view text, WaitPlace place = WaitPlace::BETWEEN_EXCHANGES) {
        say(fd, text);
        settle(place);
        return heard(fd);
    }
    std::vector<std::string> wireSince(std::size_t before) const {
        auto all = sim.port.commands();
        return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
    }
    // The status older than any status age, so the next get reads the radio.
    void age() { clock.steady += 5s; }

    // Each radio byte takes a byte's time at 1200 baud (8.3 ms; 10 ms here)
    // and serves the clients from inside the exchange, then runs the
    // test's own step.
    void paceLine(std::function<void()> step = {}) {
        port.eachByte = [this, step] {
            clock.steady += 10ms;
            pump(WaitPlace::MID_EXCHANGE);
            if (step) step();
        };
    }
};

}  // namespace paragon::net::test
