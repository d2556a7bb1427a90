// The server's use of the radio line: the status read on the server's own
// once per status age while clients are connected (and never without one),
// gets answered at once while the line is in use, the clients' turns on
// the line, a pass that answers each client a share in turn, and a client
// that goes while its own set is on the line.
#include <sys/socket.h>

#include <string>
#include <vector>

#include "served.h"
#include "support/hook_turns.h"
#include "support/program_log.h"

namespace paragon::net::test {
namespace {

std::size_t statusReadsSince(const std::vector<std::string>& wire) {
    std::size_t n = 0;
    for (const auto& c : wire) n += c == "\\";
    return n;
}

TEST_F(Served, TheStatusIsReadOncePerStatusAgeWhileClientsAreConnectedAndNeverWithout) {
    // 10 s in turns of 100 ms, as the idle wait wakes for the server.
    auto run = [&](const std::vector<int>& polling) -> std::size_t {
        const std::size_t before = sim.port.commands().size();
        for (int turn = 0; turn < 100; ++turn) {
            for (int c : polling) say(c, "f\n");
            pump();
            // Every get is answered in the turn it came in.
            for (int c : polling) EXPECT_EQ(heard(c), "14200000\n") << "turn " << turn;
            clock.steady += 100ms;
        }
        return statusReadsSince(wireSince(before));
    };
    EXPECT_EQ(run({}), 0u) << "no client: the radio is left alone";
    connect();
    const std::size_t silent = run({});
    EXPECT_GE(silent, 10u);
    EXPECT_LE(silent, 11u);
    std::vector<int> eight;
    for (int i = 0; i < 8; ++i) eight.push_back(connect());
    const std::size_t polled = run(eight);
    EXPECT_GE(polled, 10u);
    EXPECT_LE(polled, 11u) << "one read per status age, whatever the number of clients";
}

// A status age no longer than a status read (0: every get reads anew): a
// get that waited for a read is answered from it, though the status is
// already older than the age when it is complete, and the read is not made
// again until the get has waited its longest.
TEST_F(Served, AGetIsAnsweredByTheReadItWaitedForWhateverTheStatusAge) {
    for (const auto age : {0ms, 100ms}) {
        SCOPED_TRACE(age.count());
        Arbiter quickLine{link, status, clock, ArbiterSettings{age}, ArbiterEvents{}};
        Server quick{quickLine, clock, ServerSettings{2000ms}, ServerEvents{}};
        port.eachByte = [this] { clock.steady += 10ms; };  // a read takes 370 ms
        auto turn = [&] { paragon::test::hookTurn(quickLine); };
        int sv[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv), 0);
        quick.adopt(sv[0]);
        clients.push_back(sv[1]);
        clock.steady += 5s;
        const std::size_t before = sim.port.commands().size();
        const auto asked = clock.steady;
        say(sv[1], "f\nm\n");
        std::string replies;
        for (int i = 0; i < 20 && replies.size() < std::string("14200000\nUSB\n2400\n").size(); ++i) {
            turn();
            replies += heard(sv[1]);
            if (quickLine.sleepLimitMs(WaitPlace::BETWEEN_EXCHANGES) > 0) break;
        }
        EXPECT_EQ(replies, "14200000\nUSB\n2400\n");
        EXPECT_EQ(statusReadsSince(wireSince(before)), 2u) << "one read for each get";
        EXPECT_LT(clock.steady - asked, 1000ms);
        port.eachByte = {};
    }
}

TEST_F(Served, GetsAreAnsweredAtOnceWhileTheLineIsInUse) {
    const int poller = connect();
    const int setter = connect();
    EXPECT_EQ(ask(poller, "f\n"), "14200000\n");
    clock.steady += 900ms;
    // The poller asks at every byte of the setter's set and of its
    // confirming read (the status passes the status age meanwhile): each
    // get is answered inside the exchange, from the status before the set
    // or, once read, the one after it.
    std::vector<std::string> answers;
    paceLine([&] {
        say(poller, "f\n");
        pump(WaitPlace::MID_EXCHANGE);
        answers.push_back(heard(poller));
    });
    EXPECT_EQ(ask(setter, "F 7000000\n"), "RPRT 0\n");
    ASSERT_GT(answers.size(), 30u);
    for (const auto& a : answers) EXPECT_TRUE(a == "14200000\n" || a == "7000000\n") << a;

    // The same inside the server's own read, made as the status is about to
    // grow old, and inside the program's own read.
    answers.clear();
    clock.steady = *status.readAt + ArbiterSettings{}.statusAge - READ_AHEAD;
    pump();
    EXPECT_EQ(answers.size(), static_cast<std::size_t>(radio::FRAME_LENGTH));
    for (const auto& a : answers) EXPECT_EQ(a, "7000000\n");
    answers.clear();
    clock.steady = *status.readAt + 900ms;
    radio::readCompleteStatus(link, status);
    EXPECT_EQ(answers.size(), static_cast<std::size_t>(radio::FRAME_LENGTH));
    for (const auto& a : answers) EXPECT_EQ(a, "7000000\n");

    // A client's own set and its next get stay in step, whoever else polls.
    for (const char* hz : {"7074000", "14074000", "3573000"})
        EXPECT_EQ(ask(setter, std::string("F ") + hz + "\nf\n"), std::string("RPRT 0\n") + hz + "\n");
}

TEST_F(Served, ClientsTakeTheLineInTurn) {
    const int a = connect();
    const int b = connect();
    say(a, "F 7000000\nF 7010000\nF 7020000\n");
    say(b, "F 14000000\n");
    // One set a turn: the second client's comes before the first one's
    // second.
    std::vector<std::int64_t> tuned;
    for (int turn = 0; turn < 4; ++turn) {
        pump();
        tuned.push_back(status.frequencyHz);
    }
    EXPECT_EQ(tuned, (std::vector<std::int64_t>{7000000, 14000000, 7010000, 7020000}));
    EXPECT_EQ(heard(a), "RPRT 0\nRPRT 0\nRPRT 0\n");
    EXPECT_EQ(heard(b), "RPRT 0\n");
}

TEST_F(Served, APassAnswersEachClientAShareAndWritesAsItGoes) {
    const int burst = connect();
    const int polite = connect();
    EXPECT_EQ(ask(polite, "f\n"), "14200000\n");
    std::string many;
    for (int i = 0; i < 500; ++i) many += "+f\n";
    say(burst, many);
    say(polite, "f\n");
    pump();
    EXPECT_EQ(heard(polite), "14200000\n") << "answered in the pass, behind the burst";
    const std::string first = heard(burst);
    EXPECT_FALSE(first.empty());
    EXPECT_LT(first.size(), 500 * std::string("get_freq:\nFrequency: 14200000\nRPRT 0\n").size())
        << "the whole burst in one pass";
    settle();
    std::string all = first + heard(burst);
    std::string expected;
    for (int i = 0; i < 500; ++i) expected += "get_freq:\nFrequency: 14200000\nRPRT 0\n";
    EXPECT_EQ(all, expected) << "in order, every one";
}

TEST_F(Served, AClientThatGoesWhileItsSetIsOnTheLineIsClosedAfterIt) {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv), 0);
    // A small buffer, so that replies the client has not read wait in the
    // server.
    int small = 4096;
    ::setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    server.adopt(sv[0]);
    int leaving = sv[1];
    const int other = connect();
    EXPECT_EQ(ask(other, "f\n"), "14200000\n");
    std::string request;
    for (int i = 0; i < 20; ++i) request += "\\dump_caps\n";
    say(leaving, request + "F 7000000\n");
    // At the set's first byte the client hangs up: the server finds it gone
    // from inside the exchange.
    paceLine([&] {
        if (leaving >= 0) {
            ::close(leaving);
            leaving = -1;
        }
    });
    for (int i = 0; i < 10; ++i) pump();
    port.eachByte = {};
    EXPECT_EQ(status.frequencyHz, 7000000);
    EXPECT_EQ(server.clientCount(), 1u);
    EXPECT_EQ(paragon::test::linesWith(logged, " gone"), 1);
    EXPECT_EQ(ask(other, "f\n"), "7000000\n");
}

}  // namespace
}  // namespace paragon::net::test
