// The command exchange: what goes on the wire, how the acknowledgement is
// judged and reported, and that bytes left from earlier exchanges are not
// taken for the acknowledgement.
#include <gtest/gtest.h>

#include "platform/screen.h"
#include "radio/link.h"
#include "support/fakes.h"

namespace paragon::radio {
namespace {

struct LinkTest : ::testing::Test {
    test::ScriptedPort port;
    platform::TextScreen screen;
    test::CountingPauser pauser;
    Link link{port, screen, pauser, std::chrono::milliseconds(750)};
};

TEST_F(LinkTest, CommandIsTheCharacterAndACarriageReturnThenOneByteIsRead) {
    link.sendCommand("P");
    EXPECT_EQ(port.written, std::string("\x50\x0D"));
    EXPECT_EQ(port.read, "A");
    EXPECT_EQ(link.ACK_CHAR, 'A');
    EXPECT_EQ(screen.changeCount(), 0u) << "an accepted command writes nothing on the screen";
}

TEST_F(LinkTest, EmptyCommandSendsTheCarriageReturnAloneAndReadsItsAcknowledgement) {
    link.sendCommand("");
    EXPECT_EQ(port.written, "\r");
    EXPECT_EQ(port.read, "A");
}

TEST_F(LinkTest, WrongAcknowledgementIsReportedAtTheCursorInTheCurrentColourAndTheLineEnds) {
    for (char ack : {'a', 'N', '\x00'}) {
        SCOPED_TRACE(static_cast<int>(ack));
        platform::TextScreen fresh;
        Link l{port, fresh, pauser, std::chrono::milliseconds(0)};
        fresh.setColour(14, 4);
        fresh.locate(10, 5);
        port.acks.push_back(ack);
        l.sendCommand("X");
        EXPECT_EQ(l.ACK_CHAR, ack);
        const std::string expected = std::string("ERROR! ") + ack + " is wrong ACK character";
        EXPECT_EQ(fresh.text(10, 5, static_cast<int>(expected.size()) + 1), expected + " ");
        for (int i = 0; i < static_cast<int>(expected.size()); ++i)
            ASSERT_EQ(fresh.cell(10, 5 + i).attr, 0x4E) << "column " << 5 + i;
        EXPECT_EQ(fresh.cursorRow(), 11);
        EXPECT_EQ(fresh.cursorCol(), 1);
    }
    EXPECT_EQ(port.commands().size(), 3u) << "nothing is sent again";
}

TEST_F(LinkTest, BytesWaitingBeforeACommandAreNotItsAcknowledgement) {
    // A wrong byte and a doubled acknowledgement left on the line: neither
    // answers the command about to be sent.
    port.inject("ZA");
    port.acks.push_back('N');
    link.sendCommand("X");
    EXPECT_EQ(link.ACK_CHAR, 'N') << "the radio's own answer to \"X\" is judged";
    EXPECT_EQ(port.read, "N");
    port.inject("A");  // the radio answered "X" twice after all
    link.sendCommand("<");
    EXPECT_EQ(link.ACK_CHAR, 'A');
    EXPECT_EQ(port.read, "NA");
    EXPECT_EQ(port.commands(), (std::vector<std::string>{"X", "<"}));
}

TEST_F(LinkTest, StandardPauseWaitsTheConfiguredLengthWithoutRadioTraffic) {
    link.standardPause();
    EXPECT_EQ(pauser.pauses, 1);
    EXPECT_EQ(pauser.total, std::chrono::milliseconds(750));
    EXPECT_TRUE(port.written.empty());
    EXPECT_TRUE(port.read.empty());
}

}  // namespace
}  // namespace paragon::radio
