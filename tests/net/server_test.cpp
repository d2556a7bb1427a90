// The server against the simulated radio: request to reply and to the
// commands on the wire in both protocols, pipelined and split lines, the
// shared status read, the turns on the line (free, in an exchange, held),
// radio faults as errors, and clients that misbehave.
#include <algorithm>
#include <string>
#include <vector>

#include "paragon_version.h"
#include "served.h"
#include "support/program_log.h"

namespace paragon::net::test {
namespace {

using Wire = std::vector<std::string>;

TEST_F(Served, RequestsGiveTheirRepliesAndTheirCommandsOnTheWire) {
    const struct {
        std::string request, reply;
        Wire wire;
    } cases[] = {
        // A get from the status the server keeps young.
        {"f\n", "14200000\n", {}},
        {"\\get_freq\n", "14200000\n", {}},
        {"+\\get_freq\n", "get_freq:\nFrequency: 14200000\nRPRT 0\n", {}},
        {"F 7074060\nf\n", "RPRT 0\n7074060\n", {"@", "0", "7", "W", "0", "7", "4", "0", "6", "@", "\\"}},
        {"F 14074000.000000\n", "RPRT 0\n", {"@", "1", "4", "W", "0", "7", "4", "0", "0", "@", "\\"}},
        {"+F 3573000\n", "set_freq: 3573000\nRPRT 0\n", {"@", "0", "3", "W", "5", "7", "3", "0", "0", "@", "\\"}},
        {"M LSB -1\nm\n", "RPRT 0\nLSB\n2400\n", {"N", "\\"}},
        {"M CW 0\nm\n", "RPRT 0\nCW\n500\n", {"P", "U", "\\"}},
        {"M PKTUSB 1900\nm\n", "RPRT 0\nUSB\n1800\n", {"O", "T", "\\"}},
        {";\\set_mode RTTY 0\n", "set_mode: RTTY 0;RPRT 0\n", {"X", "P", "U", "\\"}},
        {"V VFOB\nv\n", "RPRT 0\nVFOB\n", {"F", "\\"}},
        // Already so: only the status read that confirms it.
        {"V VFOA\n+v\n", "RPRT 0\nget_vfo:\nVFO: VFOA\nRPRT 0\n", {"\\"}},
        {"S 1 VFOB\ns\n", "RPRT 0\n1\nVFOB\n", {"J", "\\"}},
        {"S 0 VFOA\ns\n", "RPRT 0\n0\nVFOA\n", {"\\"}},
        {"G CPY\n", "RPRT 0\n", {"E", "\\"}},
        {"G BAND_UP\n", "RPRT 0\n", {"X", "Z", "\\"}},
        {"E 5\ne\nv\n", "RPRT 0\n5\nMEM\n", {"A", "0", "5", "\\"}},
        // Back to a VFO from a channel: its frequency keyed in after a clear.
        {"E 5\nV VFOA\nv\n",
         "RPRT 0\nRPRT 0\nVFOA\n",
         {"A", "0", "5", "\\", "=", "@", "1", "4", "W", "0", "6", "0", "0", "0", "@", "\\"}},
        {"V currVFO\n", "RPRT 0\n", {"\\"}},
        {"V 1\nv\n", "RPRT 0\nVFOA\n", {"\\"}},
        // Answered without the radio.
        {"\\chk_vfo\n", "0\n", {}},
        {"+\\chk_vfo\n", "ChkVFO: 0\n", {}},
        {"\\get_powerstat\n", "1\n", {}},
        {"t\n", "0\n", {}},
        {"T 0\n", "RPRT 0\n", {}},
        // Errors, each before anything is sent.
        {"F 99999999\n", "RPRT -1\n", {}},
        {"F 50000\n", "RPRT -1\n", {}},
        {"F 7074055\n", "RPRT -1\n", {}},  // off the 10 Hz steps: refused, not rounded
        {"F fourteen\n", "RPRT -1\n", {}},
        {"F\n", "RPRT -1\n", {}},
        {"M XYZ 0\n", "RPRT -1\n", {}},
        {"M USB -7\n", "RPRT -1\n", {}},
        {"V VFOC\n", "RPRT -1\n", {}},
        {"S 2 VFOB\n", "RPRT -1\n", {}},
        {"E 64\n", "RPRT -1\n", {}},
        {"G SIDEWAYS\n", "RPRT -1\n", {}},
        {"T 1\n", "RPRT -11\n", {}},
        {"I 14074000\n", "RPRT -11\n", {}},
        {"x\n", "RPRT -11\n", {}},
        {"L RFPOWER 0.5\n", "RPRT -11\n", {}},
        {"U NB 1\n", "RPRT -11\n", {}},
        {"G TOGGLE\n", "RPRT -11\n", {}},
        {"K\n", "RPRT -4\n", {}},
        {"+\\get_clock\n", "get_clock:\nRPRT -4\n", {}},
    };
    const int c = connect();
    for (const auto& row : cases) {
        age();
        settle();
        // Each row starts on VFO A without split, USB, as the radio begins.
        if (status.known() && (status.selection != radio::Selection::VFO_A || status.split)) {
            ask(c, "V VFOA\nS 0 VFOA\n");
            age();
            settle();
        }
        const std::size_t before = sim.port.commands().size();
        EXPECT_EQ(ask(c, row.request), row.reply) << row.request;
        EXPECT_EQ(wireSince(before), row.wire) << row.request;
    }
}

TEST_F(Served, AClientsWordsNeverRunAsCommandsItDidNotSend) {
    // Each line with the replies it gets, one per request it holds; none of
    // them sends a command to the radio. A command the radio lacks takes
    // its own arguments ("1" would be \dump_caps, "USB" U, set_func); an
    // unknown one ends its line, and a set on such a line is refused.
    const struct {
        std::string lines, replies;
    } cases[] = {
        {"\\foo F 7000000\nf\n", "RPRT -4\n14200000\n"},
        {"K F 7000000 f\nf\n", "RPRT -4\n14200000\n"},
        {"\\set_lock_mode 1\n", "RPRT -11\n"},
        {"\\get_lock_mode\n", "RPRT -11\n"},
        {"\\power2mW 0.5 14000000 USB\n", "RPRT -11\n"},
        {"\\mW2power 5000 14000000 USB\n", "RPRT -11\n"},
        {"\\set_conf itu_region 1\n", "RPRT -11\n"},
        {"\\get_conf 1\n", "RPRT -11\n"},
        {"\\stop_morse f\n", "RPRT -11\n14200000\n"},
        {"\\set_powerstat 1\n", "RPRT -11\n"},
        {"b CQ CQ DE X F 7000000\nf\n", "RPRT -11\n14200000\n"},
        {"X USB 1\n", "RPRT -11\n"},
        {"y 1\n", "RPRT -11\n"},
        {"I 1\n", "RPRT -11\n"},
        {"F 7000000 \\foo E 5\n", "RPRT -9\nRPRT -4\n"},
        {"+f \\foo F 7000000\n", "get_freq:\nFrequency: 14200000\nRPRT 0\nRPRT -4\n"},
    };
    const int c = connect();
    EXPECT_EQ(ask(c, "f\n"), "14200000\n");
    for (const auto& row : cases) {
        const std::size_t before = sim.port.commands().size();
        EXPECT_EQ(ask(c, row.lines), row.replies) << row.lines;
        EXPECT_EQ(wireSince(before), Wire{}) << row.lines;
    }
}

TEST_F(Served, TheProgramsOwnVersionIsTold) {
    const std::string text(VERSION_TEXT);
    const std::string number = text.substr(0, text.find(' '));
    const int c = connect();
    EXPECT_NE(ask(c, "\\dump_state\n").find("\nrigctld_version=paragon " + number + "\n"), std::string::npos);
    EXPECT_NE(ask(c, "\\dump_caps\n").find("\nBackend version:\t" + number + "\n"), std::string::npos);
    EXPECT_EQ(ask(c, "_\n"), "PARAGON HF transceiver, paragon " + number + "\n");
}

TEST_F(Served, PipelinedAndSplitLinesAreAnsweredInOrder) {
    const int c = connect();
    const std::size_t before = sim.port.commands().size();
    EXPECT_EQ(ask(c, "+f +m +v\n"),
              "get_freq:\nFrequency: 14200000\nRPRT 0\nget_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"
              "get_vfo:\nVFO: VFOA\nRPRT 0\n");
    EXPECT_EQ(wireSince(before), Wire{"\\"}) << "one status read for the three";

    // A command in pieces, and two in one read.
    EXPECT_EQ(ask(c, "F 70"), "");
    EXPECT_EQ(ask(c, "74000"), "");
    EXPECT_EQ(ask(c, "\nf\nm"), "RPRT 0\n7074000\n");
    EXPECT_EQ(ask(c, "\n"), "USB\n2400\n");
    EXPECT_EQ(ask(c, "f\r\n"), "7074000\n") << "a carriage return before the line end is a blank";
}

TEST_F(Served, GetsOfAllClientsShareOneStatusReadWithinTheStatusAge) {
    std::vector<int> eight;
    for (int i = 0; i < 8; ++i) eight.push_back(connect());
    const std::size_t before = sim.port.commands().size();
    for (int c : eight) say(c, "f\nm\n");
    settle();
    for (int c : eight) EXPECT_EQ(heard(c), "14200000\nUSB\n2400\n");
    EXPECT_EQ(wireSince(before).size(), 1u);

    clock.steady += 900ms;
    for (int c : eight) EXPECT_EQ(ask(c, "v\n"), "VFOA\n");
    EXPECT_EQ(wireSince(before).size(), 1u) << "still young: no new read";

    clock.steady += 200ms;
    for (int c : eight) say(c, "s\n");
    settle();
    for (int c : eight) EXPECT_EQ(heard(c), "0\nVFOA\n");
    EXPECT_EQ(wireSince(before).size(), 2u) << "one more read for all eight";
    EXPECT_EQ(arbiter.statusReads(), 2u);
}

TEST_F(Served, ACommandSentByTheProgramMakesTheStatusOld) {
    const int c = connect();
    EXPECT_EQ(ask(c, "m\n"), "USB\n2400\n");
    link.sendCommand("N");  // the operator's mode key: LSB
    const std::size_t before = sim.port.commands().size();
    EXPECT_EQ(ask(c, "m\n"), "LSB\n2400\n");
    EXPECT_EQ(wireSince(before), Wire{"\\"});
    // A read the program makes serves the clients as well as its own.
    radio::readCompleteStatus(link, status);
    const std::size_t after = sim.port.commands().size();
    EXPECT_EQ(ask(c, "m\n"), "LSB\n2400\n");
    EXPECT_EQ(wireSince(after), Wire{});
}

TEST_F(Served, TheStatusAgeCountsFromTheReadWhoeverMadeIt) {
    const int c = connect();
    // A read of the program's own (its start-up, its main loop), some
    // time before the client asks: the get is answered from it only while
    // it is younger than the status age, counted from the read.
    const struct {
        const char* what;
        std::chrono::milliseconds ago;
        Wire wire;
    } cases[] = {
        {"the program read 5 s ago", 5000ms, {"\\"}},
        {"the main loop read 0.9 s ago", 900ms, {}},
        {"the main loop read 1.1 s ago", 1100ms, {"\\"}},
    };
    for (const auto& row : cases) {
        radio::readCompleteStatus(link, status);
        clock.steady += row.ago;
        const std::size_t before = sim.port.commands().size();
        EXPECT_EQ(ask(c, "f\n"), "14200000\n") << row.what;
        EXPECT_EQ(wireSince(before), row.wire) << row.what;
    }
}

TEST_F(Served, InsideAnExchangeNothingIsSentAndNobodyWaitsPastTheQueueLimit) {
    const int c = connect();
    EXPECT_EQ(ask(c, "f\n"), "14200000\n");
    age();
    const std::size_t before = sim.port.commands().size();
    // Waits of a radio read or a pause: an old status waits for the line...
    EXPECT_EQ(ask(c, "f\nF 7000000\n", WaitPlace::MID_EXCHANGE), "");
    EXPECT_GE(arbiter.sleepLimitMs(WaitPlace::MID_EXCHANGE), 1) << "no busy loop inside an exchange";
    EXPECT_LE(arbiter.sleepLimitMs(WaitPlace::MID_EXCHANGE), static_cast<int>(QUEUE_LIMIT.count()));
    // ...until the queue limit: the get from the latest status, the set refused.
    clock.steady += QUEUE_LIMIT;
    EXPECT_EQ(ask(c, "", WaitPlace::MID_EXCHANGE), "14200000\n");
    clock.steady += QUEUE_LIMIT;
    EXPECT_EQ(ask(c, "", WaitPlace::MID_EXCHANGE), "RPRT -14\n");
    EXPECT_EQ(wireSince(before), Wire{});

    // A set that waited for a short while is carried out at the next free turn.
    EXPECT_EQ(ask(c, "F 7000000\n", WaitPlace::MID_EXCHANGE), "");
    clock.steady += 100ms;
    EXPECT_EQ(ask(c, ""), "RPRT 0\n");
}

TEST_F(Served, WhileASequenceHoldsTheLineGetsAreAnsweredAtOnceAndSetsAreBusy) {
    const int c = connect();
    EXPECT_EQ(ask(c, "f\n"), "14200000\n");
    age();
    const std::size_t before = sim.port.commands().size();
    {
        radio::LineHold hold(link);
        EXPECT_EQ(ask(c, "f\n+m\n"), "14200000\nget_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n");
        EXPECT_EQ(ask(c, "F 7000000\n+V VFOB\n"), "RPRT -14\nset_vfo: VFOB\nRPRT -14\n");
        EXPECT_EQ(ask(c, "F 99999999\n"), "RPRT -1\n") << "a bad argument is still told as such";
    }
    EXPECT_EQ(wireSince(before), Wire{});
    EXPECT_EQ(ask(c, "F 7000000\n"), "RPRT 0\n");
}

TEST_F(Served, RadioFaultsReachTheClientsAsErrorsAndTheServerGoesOn) {
    const int c = connect();
    EXPECT_EQ(ask(c, "f\n"), "14200000\n");
    sim.line.powerOff();
    age();
    EXPECT_EQ(ask(c, "f\n"), "RPRT -5\n");
    EXPECT_EQ(ask(c, "m\n"), "RPRT -5\n") << "not asked again within the status age";
    EXPECT_EQ(ask(c, "F 7000000\n"), "RPRT -5\n");
    sim.line.powerOn();
    age();
    port.gone = true;
    EXPECT_EQ(ask(c, "F 7000000\n"), "RPRT -6\n");
    EXPECT_EQ(ask(c, "+f\n"), "get_freq:\nRPRT -6\n");
    port.gone = false;
    age();
    EXPECT_EQ(ask(c, "F 7000000\nf\n"), "RPRT 0\n7000000\n");
    // Each failure is logged in its own words.
    EXPECT_GT(paragon::test::linesWith(logged, "the simulated radio did not answer"), 0);
    EXPECT_GT(paragon::test::linesWith(logged, "the radio port has gone"), 0);
}

TEST_F(Served, AStatusThatChangedIsShownAndOneThatDidNotIsLeftAlone) {
    const int c = connect();
    ask(c, "f\n");
    const int first = repaints;
    EXPECT_EQ(first, 1) << "the first status read shows the radio";
    age();
    ask(c, "f\n");
    EXPECT_EQ(repaints, first) << "nothing changed";
    ask(c, "F 7000000\n");
    EXPECT_EQ(repaints, first + 1);
}

TEST_F(Served, BadInputAndOverlongLinesCostOnlyTheirOwnReplies) {
    const int c = connect();
    EXPECT_EQ(ask(c, std::string(2000, 'y') + "\nf\n"), "RPRT -8\n14200000\n");
    // A long line that comes in pieces is thrown away up to its end.
    say(c, std::string(1500, 'x'));
    settle();
    EXPECT_EQ(ask(c, std::string(1500, 'x') + "\nf\n"), "RPRT -8\n14200000\n");
    // Bytes of every value: unknown commands, and the client is still served.
    std::string garbage;
    for (int i = 1; i < 256; ++i)
        if (i != '\n' && i != 'q' && i != 'Q') garbage += static_cast<char>(i);
    const std::string replies = ask(c, garbage + "\n");
    EXPECT_NE(replies.find("RPRT -4\n"), std::string::npos);
    EXPECT_EQ(replies.back(), '\n');
    EXPECT_EQ(ask(c, "f\n"), "14200000\n");
}

TEST_F(Served, QuitClosesAfterTheRepliesBeforeIt) {
    const int c = connect();
    EXPECT_EQ(ask(c, "f\nq\nf\n"), "14200000\n");
    EXPECT_TRUE(closedByServer(c));
    EXPECT_EQ(server.clientCount(), 0u);
    // A client that stops sending still gets its answers.
    const int d = connect();
    say(d, "f\n");
    ::shutdown(d, SHUT_WR);
    settle();
    EXPECT_EQ(heard(d), "14200000\n");
    EXPECT_TRUE(closedByServer(d));
}

TEST_F(Served, AClientThatNeverReadsIsClosedAndTheOthersAreServed) {
    const int deaf = connect();
    const int good = connect();
    std::string many;
    for (int i = 0; i < 50; ++i) many += "\\dump_caps\n";
    for (int round = 0; round < 400 && server.clientCount() == 2; ++round) {
        ::send(deaf, many.data(), many.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        settle();
        ASSERT_EQ(ask(good, "\\chk_vfo\n"), "0\n");
    }
    EXPECT_EQ(server.clientCount(), 1u);
    EXPECT_NE(logged.back().find("does not read"), std::string::npos) << logged.back();
    EXPECT_EQ(ask(good, "f\n"), "14200000\n");
}

}  // namespace
}  // namespace paragon::net::test
