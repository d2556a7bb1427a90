// The radio's line: acknowledgements, status frames, the in-process port's
// log, and the faults a reliability test injects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failure.h"
#include "sim/sim_port.h"

namespace paragon::sim {
namespace {

// Empties the port through readByte(), so what it takes also lands in the port's read log. Testing
// waiting() first keeps it clear of the time-out that a read on an empty line throws; with nothing
// waiting it returns an empty string.
std::string drain(SimPort& port) {
    std::string out;
    while (port.waiting() > 0) out += static_cast<char>(port.readByte());
    return out;
}

TEST(SimPortTest, LogsBothDirectionsAndTheCommandTexts) {
    InProcessRadio sim;
    sim.port.write("O\r");
    EXPECT_EQ(sim.port.readByte(), 'A');
    sim.port.write("\\\r");
    std::string frame = drain(sim.port);
    // Three carriage returns make three commands, the last of them empty, and each earns its own
    // "A".
    sim.port.write("X\rP\r\r");
    EXPECT_EQ(drain(sim.port), "AAA");
    sim.port.write("@");  // not yet ended

    EXPECT_EQ(sim.port.written, "O\r\\\rX\rP\r\r@");
    EXPECT_EQ(sim.port.read, "A" + frame + "AAA");
    EXPECT_EQ(frame.size(), 36u);
    // The unended "@" is in the raw log above but not here, since a command counts only once its
    // carriage return arrives.
    EXPECT_EQ(sim.port.commands(), (std::vector<std::string>{"O", "\\", "X", "P", ""}));
    EXPECT_EQ(sim.radio.shown().mode, Mode::RTTY);
}

TEST(SimPortTest, DiscardDropsWhatWaitsAndLogsIt) {
    InProcessRadio sim;
    sim.port.write("O\rX\r");
    // These bytes queue up behind the two unread acknowledgements, which gives the order
    // "AA\x07\xFF" below.
    sim.port.inject("\x07\xFF");
    sim.port.discardInput();
    EXPECT_EQ(sim.port.waiting(), 0u);
    EXPECT_EQ(sim.port.discarded, "AA\x07\xFF");
    EXPECT_TRUE(sim.port.read.empty());
}

TEST(SimPortTest, NothingWaitingIsAReplyTimeOut) {
    InProcessRadio sim;
    try {
        sim.port.readByte();
        FAIL() << "read with nothing waiting";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), platform::DEVICE_TIMEOUT);
    }
}

// The replies to a run of exchanges: "c" stands for a command ("O"), "s" for
// a status request; each reply is what came back for that exchange.
std::vector<std::string> replies(InProcessRadio& sim, const std::string& script) {
    std::vector<std::string> out;
    for (char kind : script) {
        sim.port.write(kind == 's' ? "\\\r" : "O\r");
        // Draining after every exchange keeps each reply in its own slot; an exchange that goes
        // unanswered would leave an empty string there.
        out.push_back(drain(sim.port));
    }
    return out;
}

// Asks the radio directly instead of over the line, so it uses up no exchange and does not shift
// the numbering of the injected faults.
std::string frameOf(InProcessRadio& sim) {
    StatusFrame f = sim.radio.statusFrame();
    return std::string(f.begin(), f.end());
}

TEST(RadioLineTest, AcknowledgementFaultsCountCommandsOnly) {
    // The numbers are the first command hit and how many are hit. In "cscccc" the status request
    // is not counted, so command 2 is the third exchange ("N") and command 4 the fifth ("AA").
    InProcessRadio sim({}, {{FaultKind::WRONG_ACK, 2, 1, 'N'}, {FaultKind::EXTRA_ACK, 4, 1}});
    std::string frame = frameOf(sim);
    auto r = replies(sim, "cscccc");
    EXPECT_EQ(r, (std::vector<std::string>{"A", frame, "N", "A", "AA", "A"}));
    EXPECT_EQ(sim.line.commands(), 5);
    EXPECT_EQ(sim.line.statusRequests(), 1);
}

TEST(RadioLineTest, AWrongAcknowledgementStillCarriesTheCommandOut) {
    InProcessRadio sim({}, {{FaultKind::WRONG_ACK, 1, 0, 'a'}});
    // FM differs from the USB the radio starts in, so the mode shows that the command was obeyed
    // despite the odd reply.
    sim.port.write("L\r");
    EXPECT_EQ(drain(sim.port), "a");
    EXPECT_EQ(sim.radio.shown().mode, Mode::FM);
}

TEST(RadioLineTest, EveryCommandIsOneCharacterALongerTextPressesNoKey) {
    InProcessRadio sim;
    sim.port.write("XP\r\nP\r\n\\\r");
    EXPECT_EQ(drain(sim.port), "AAA") << "each text is answered, the last one no status request";
    EXPECT_EQ(sim.radio.shown().mode, Mode::USB);
    sim.port.write("X\rP\r");
    EXPECT_EQ(drain(sim.port), "AA");
    EXPECT_EQ(sim.radio.shown().mode, Mode::RTTY);
}

TEST(RadioLineTest, AnIgnoredCommandIsAcknowledgedButNotCarriedOut) {
    InProcessRadio sim({}, {{FaultKind::IGNORED, 2, 1}});
    sim.port.write("L\rM\r");
    EXPECT_EQ(drain(sim.port), "AA");
    EXPECT_EQ(sim.radio.shown().mode, Mode::FM) << "the second command was not carried out";
    sim.port.write("M\r");
    EXPECT_EQ(sim.radio.shown().mode, Mode::AM) << "the third was";
}

TEST(RadioLineTest, SilenceFromAnExchangeOnHearsNothing) {
    InProcessRadio sim({}, {{FaultKind::SILENCE, 3, 2}});
    // Uses up exchanges 1 and 2; silence counts commands and status requests alike, so it covers 3
    // and 4.
    auto r = replies(sim, "cs");
    EXPECT_EQ(r[0], "A");
    sim.port.write("L\r");   // exchange 3: not heard
    sim.port.write("\\\r");  // exchange 4: not answered
    EXPECT_EQ(sim.port.waiting(), 0u);
    EXPECT_EQ(sim.radio.shown().mode, Mode::USB);
    EXPECT_EQ(replies(sim, "c"), (std::vector<std::string>{"A"}));  // exchange 5: back
}

TEST(RadioLineTest, SwitchedOffHearsNothingUntilSwitchedOn) {
    InProcessRadio sim;
    sim.port.write("L");
    sim.line.powerOff();
    // The leading carriage return would complete the "L" sent earlier if the radio were still
    // listening.
    sim.port.write("\rM\r\\\r");
    EXPECT_EQ(sim.port.waiting(), 0u);
    sim.line.powerOn();
    // The half frame from before the power went does not survive it.
    EXPECT_EQ(replies(sim, "c"), (std::vector<std::string>{"A"}));
    EXPECT_EQ(sim.radio.shown().mode, Mode::USB);
}

TEST(RadioLineTest, GarbledAndShortFrames) {
    // Both faults count status requests: 1 and 2 are garbled, 3 is cut to 12 bytes. The 'N' only
    // fills the place before the length.
    InProcessRadio sim({}, {{FaultKind::GARBLED_FRAME, 1, 2}, {FaultKind::SHORT_FRAME, 3, 1, 'N', 12}});
    std::string frame = frameOf(sim);
    auto r = replies(sim, "ssss");
    EXPECT_EQ(r[0].size(), 36u);
    EXPECT_EQ(r[1].size(), 36u);
    EXPECT_NE(r[0], frame);
    // Garbling keeps the full 36 bytes but differs from one frame to the next.
    EXPECT_NE(r[0], r[1]);
    EXPECT_EQ(r[2], frame.substr(0, 12));
    EXPECT_EQ(r[3], frame);

    // The same seed gives the same garbage, so a failing run can be repeated.
    InProcessRadio again({}, {{FaultKind::GARBLED_FRAME, 1, 1}});
    EXPECT_EQ(replies(again, "s")[0], r[0]);
}

TEST(RadioLineTest, NoiseFollowsAWholeAnswerOfEitherKind) {
    // Counted over all exchanges: the status request (1), then the command (2).
    InProcessRadio sim({}, {{FaultKind::NOISE, 1, 2, 'N', 1}});
    std::string frame = frameOf(sim);
    auto r = replies(sim, "scc");
    ASSERT_EQ(r[0].size(), 37u);
    EXPECT_EQ(r[0].substr(0, 36), frame) << "a frame with a byte too many";
    // Must hold before r[1][0] is looked at, hence ASSERT: "A" plus one noise byte.
    ASSERT_EQ(r[1].size(), 2u);
    EXPECT_EQ(r[1][0], 'A');
    EXPECT_EQ(r[2], "A");
    InProcessRadio burst({}, {{FaultKind::NOISE, 1, 1, 'N', 20}});
    // 36 bytes of frame plus 20 of noise.
    EXPECT_EQ(replies(burst, "s")[0].size(), 56u);
}

TEST(RadioLineTest, ALateAcknowledgementComesJustAfterTheTimeOut) {
    InProcessRadio sim({}, {{FaultKind::LATE_ACK, 1, 1}});
    const std::string before = frameOf(sim);
    sim.port.write("P\r");
    EXPECT_EQ(sim.port.waiting(), 0u);
    EXPECT_NE(frameOf(sim), before) << "the command was carried out";
    // The late byte becomes readable only after a read has timed out, so this failing read has to
    // come first.
    EXPECT_THROW(sim.port.readByte(), platform::Failure);
    EXPECT_EQ(sim.port.readByte(), 'A') << "it arrived after the program gave up";
    EXPECT_THROW(sim.port.readByte(), platform::Failure);
    sim.port.write("O\r");
    EXPECT_EQ(drain(sim.port), "A") << "the next command is answered on time";
}

}  // namespace
}  // namespace paragon::sim
