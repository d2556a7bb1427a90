// The server under load on real loopback sockets: the client limit, and 64
// connections at once, among them a well-behaved client, random-line
// senders (10,000 lines in all), a client that sends a byte at a time, ones
// that never read their replies and one that says nothing. The
// well-behaved client is answered throughout.
#include <fcntl.h>

#include <random>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "served.h"

namespace paragon::net::test {
namespace {

struct Loaded : Served {
    platform::TcpListener listener{platform::ListenAddress{"127.0.0.1", 0}};
    Loaded() { server.listenOn(listener); }

    int dial() {
        int fd = platform::connectTcp("127.0.0.1", listener.port());
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        clients.push_back(fd);
        return fd;
    }
    void pumpFor(int turns) {
        for (int i = 0; i < turns; ++i) {
            clock.steady += 10ms;
            pump();
        }
    }
};

TEST_F(Loaded, PastTheClientLimitANewConnectionIsToldBusyAndClosed) {
    std::vector<int> in;
    for (std::size_t i = 0; i < MAX_CLIENTS; ++i) in.push_back(dial());
    pumpFor(5);
    EXPECT_EQ(server.clientCount(), MAX_CLIENTS);
    const int late = dial();
    pumpFor(5);
    EXPECT_EQ(heard(late), "RPRT -14\n");
    EXPECT_TRUE(closedByServer(late));
    EXPECT_EQ(server.clientCount(), MAX_CLIENTS);
    // Those in are served as before.
    say(in.back(), "\\chk_vfo\n");
    pumpFor(3);
    EXPECT_EQ(heard(in.back()), "0\n");
}

std::string randomLine(std::mt19937& rng) {
    static const char* words[] = {
        "f",         "F 7074000", "m", "M USB -1", "+f +m +v",    "v",   "V VFOB", "V VFOA",      "s",
        "S 1",       "S 0 VFOA",  "t", "T 1",      ";\\get_mode", "E 3", "G XCHG", "G CPY",       "\\dump_caps",
        "\\chk_vfo", "L AF 1",    "_", "F 1e300",  "M",           "\\",  "+",      "F 14074000.5"};
    std::uniform_int_distribution<int> kind(0, 9);
    std::string line;
    if (kind(rng) < 3) {
        std::uniform_int_distribution<int> length(0, 1500), byte(0, 255);
        for (int n = length(rng); n > 0; --n) {
            char c = static_cast<char>(byte(rng));
            if (c != '\n' && c != 'q' && c != 'Q') line += c;
        }
    } else {
        std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1), count(1, 4);
        for (std::size_t n = count(rng); n > 0; --n) line += std::string(words[pick(rng)]) + " ";
    }
    return line + "\n";
}

TEST_F(Loaded, SixtyFourConnectionsOfEveryKindAndTheGoodClientIsAnsweredThroughout) {
    const int good = dial();
    const int slow = dial();
    std::vector<int> deaf, noisy;
    for (int i = 0; i < 4; ++i) {
        deaf.push_back(dial());
        int small = 4096;
        ::setsockopt(deaf.back(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    dial();  // connects and says nothing
    while (clients.size() < MAX_CLIENTS) noisy.push_back(dial());
    pumpFor(5);
    ASSERT_EQ(server.clientCount(), MAX_CLIENTS);

    std::mt19937 rng(7);
    const std::string slowText = "+\\get_freq\n";
    std::size_t slowAt = 0;
    std::string slowHeard;
    int lines = 0;
    int worstTurns = 0;
    while (lines < 10'000) {
        for (int fd : noisy) {
            std::string line = randomLine(rng);
            if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT) > 0) ++lines;
            heard(fd);  // they read, and throw it away
        }
        for (int fd : deaf) {
            std::string line;
            for (int i = 0; i < 10; ++i) line += "\\dump_state\n";
            ::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        say(slow, slowText.substr(slowAt, 1));
        slowAt = (slowAt + 1) % slowText.size();
        slowHeard += heard(slow);

        say(good, "f\n");
        std::string reply;
        int turns = 0;
        while (reply.find('\n') == std::string::npos && turns < 50) {
            clock.steady += 10ms;
            pump();
            ++turns;
            reply += heard(good);
        }
        worstTurns = std::max(worstTurns, turns);
        ASSERT_NE(reply.find('\n'), std::string::npos) << "no answer after " << turns << " turns";
        // A frequency, whatever the others tuned to; never refused or late.
        ASSERT_EQ(reply.find_first_not_of("0123456789"), reply.size() - 1) << reply;
    }
    std::printf("10,000 lines: the good client was answered within %d turns of the server\n", worstTurns);
    EXPECT_LE(worstTurns, 3) << "one line operation a turn: its get waits for no one";
    EXPECT_NE(slowHeard.find("get_freq:\nFrequency: "), std::string::npos) << slowHeard;
    // The clients that never read were closed; the good and the slow stay.
    std::size_t deafClosed = 0;
    for (const auto& line : logged) deafClosed += line.find("does not read") != std::string::npos;
    EXPECT_EQ(deafClosed, deaf.size());
    EXPECT_EQ(ask(good, "\\chk_vfo\n"), "0\n");
}

}  // namespace
}  // namespace paragon::net::test
