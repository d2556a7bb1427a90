// The server under load on real loopback sockets: the client limit, and 64
// connections at once, among them a well-behaved client, random-line
// senders (10,000 lines in all), a client that sends a byte at a time, ones
// that never read their replies and one that says nothing. The
// well-behaved client is answered throughout. And a server that has run
// out of descriptors, which waits rather than spins.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

#include <random>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "served.h"
#include "support/program_log.h"
#include "support/tcp_connect.h"

namespace paragon::net::test {
namespace {

struct Loaded : Served {
    platform::TcpListener listener{platform::ListenAddress{"127.0.0.1", 0}};
    Loaded() { server.listenOn(listener); }

    int dial() {
        int fd = paragon::test::connectTcp("127.0.0.1", listener.port());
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

// The highest descriptor the process has open.
int highestOpenFd() {
    int highest = 2;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d)) highest = std::max(highest, std::atoi(e->d_name));
        ::closedir(d);
    }
    return highest;
}

TEST_F(Loaded, OutOfDescriptorsTheServerWaitsAndDoesNotSpin) {
    // A server that has already served a client, a status read included,
    // as one that runs out of descriptors after running a while has. (The
    // undefined-behaviour sanitizer checks each call through a type it has
    // not seen yet with a pipe; a process out of descriptors cannot make
    // one, and the check would report a false fault.)
    const int served = dial();
    say(served, "\\chk_vfo\nf\n");
    std::string warm;
    for (int i = 0; i < 50 && std::count(warm.begin(), warm.end(), '\n') < 2; ++i) {
        pumpFor(1);
        warm += heard(served);
    }
    ASSERT_EQ(warm.substr(0, 2), "0\n") << warm;
    ASSERT_EQ(std::count(warm.begin(), warm.end(), '\n'), 2) << warm;

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for two connections, then EMFILE (the free descriptors below
        // the limit taken up but two); served for 1.5 s by the program's own
        // kind of wait, on the real clock.
        const rlim_t limit = static_cast<rlim_t>(highestOpenFd() + 1);
        const rlimit low{limit, limit};
        ::setrlimit(RLIMIT_NOFILE, &low);
        std::vector<int> filler;
        for (int fd; (fd = ::dup(0)) >= 0;) filler.push_back(fd);
        for (int i = 0; i < 2 && !filler.empty(); ++i) {
            ::close(filler.back());
            filler.pop_back();
        }
        const auto end = std::chrono::steady_clock::now() + 1500ms;
        long wakes = 0;
        for (; std::chrono::steady_clock::now() < end; ++wakes) {
            clock.steady = std::chrono::steady_clock::now();
            std::vector<pollfd> fds;
            arbiter.watch(fds);
            int wait = arbiter.sleepLimitMs(WaitPlace::BETWEEN_EXCHANGES);
            if (wait < 0 || wait > 100) wait = 100;
            ::poll(fds.data(), fds.size(), wait);
            clock.steady = std::chrono::steady_clock::now();
            arbiter.serve(fds, WaitPlace::BETWEEN_EXCHANGES);
        }

        rusage used{};
        ::getrusage(RUSAGE_SELF, &used);
        const long cpuMs = (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000 +
                           (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000;
        const int refusals = paragon::test::linesWith(logged, "cannot take a new connection");
        char text[64];
        const int n = std::snprintf(text, sizeof text, "%ld %ld %ld\n", cpuMs, static_cast<long>(refusals), wakes);
        if (::write(report[1], text, static_cast<std::size_t>(n)) != n) std::_Exit(2);
        std::_Exit(0);
    }
    ::close(report[1]);
    std::vector<int> dialled;
    for (int i = 0; i < 24; ++i) {
        dialled.push_back(dial());
        say(dialled.back(), "\\chk_vfo\n");
    }
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    long cpuMs = -1, refusals = -1, wakes = -1;
    ASSERT_EQ(std::sscanf(text.c_str(), "%ld %ld %ld", &cpuMs, &refusals, &wakes), 3)
        << "no report from the server's process, which ended with status " << status;
    // Waiting, the server wakes about 20 times (the 100 ms cap, the accept
    // pause, the status reads) and takes a few ms of processor time, under
    // the sanitizers too. A server whose listener woke every wait would
    // wake tens of thousands of times and use all the processor it is
    // given: 1.5 s on a core of its own, and still some hundreds of ms
    // with the core shared four ways. Both bounds leave a wide margin on
    // either side, whatever the machine's speed or load.
    EXPECT_LT(wakes, 200) << "wakes in 1.5 s with connections it cannot take";
    EXPECT_LT(cpuMs, 150) << "CPU time in 1.5 s with connections it cannot take";
    EXPECT_EQ(refusals, 1) << "the refusal is logged once";
    int answered = 0;
    for (int fd : dialled) answered += heard(fd) == "0\n";
    EXPECT_GE(answered, 1) << "the connections it took were served";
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
    EXPECT_EQ(static_cast<std::size_t>(paragon::test::linesWith(logged, "does not read")), deaf.size());
    EXPECT_EQ(ask(good, "\\chk_vfo\n"), "0\n");
}

}  // namespace
}  // namespace paragon::net::test
