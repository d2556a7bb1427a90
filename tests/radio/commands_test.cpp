// The shared command sequences as the exact commands they put on the wire.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/screen.h"
#include "radio/commands.h"
#include "support/fakes.h"
#include "support/status_values.h"

namespace paragon::radio {
namespace {

using Commands = std::vector<std::string>;

// The fixture runs a real Link against a scripted port and an in-memory screen, with a standard
// pause of zero. Members are built in the order they are declared, so port, screen and pauser must
// stay above the link that is built from them.
struct CommandsTest : ::testing::Test {
    test::ScriptedPort port;
    platform::TextScreen screen;
    test::CountingPauser pauser;
    Link link{port, screen, pauser, std::chrono::milliseconds(0)};
    Status status;
};

// The decimal point goes out as "W" and the entry is closed by a second "@", so "3.5" becomes @ 3
// W 5 @. Memory mode puts "=" in front, but empty text sends nothing at all, not even that.
// Characters are passed on unchecked, as "7 x" shows.
TEST_F(CommandsTest, SendFrequencyText) {
    struct Case {
        const char* vfo;
        const char* typed;
        Commands sent;
    } cases[] = {
        {"MEM", "", {}},
        {"A", "3.5", {"@", "3", "W", "5", "@"}},
        {"A", "14", {"@", "1", "4", "@"}},
        {"B", "14.250000", {"@", "1", "4", "W", "2", "5", "0", "0", "@"}},
        {"MEM", "14.25", {"=", "@", "1", "4", "W", "2", "5", "@"}},
        {"A", "7 x", {"@", "7", " ", "x", "@"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.vfo) + " '" + c.typed + "'");
        port.written.clear();
        test::setSelection(status, c.vfo);
        sendFrequencyText(link, status, c.typed);
        EXPECT_EQ(port.commands(), c.sent);
        EXPECT_EQ(port.read, std::string(port.read.size(), 'A'));
    }
    // Only port.written is cleared per case. port.read grows over the whole loop, so its length is
    // the sum of all the commands: 0 + 5 + 4 + 9 + 8 + 5 = 31.
    EXPECT_EQ(port.read.size(), 5u + 4 + 9 + 8 + 5) << "one acknowledgement per command";
}

// The second acknowledgement, the one for "7", is the wrong one, yet W, 1 and the closing "@"
// still follow. The message has 31 characters, and the 32nd column read is the blank after it.
TEST_F(CommandsTest, AWrongAcknowledgementDoesNotStopTheSequence) {
    port.acks = {'A', 'N'};
    test::setSelection(status, "A");
    sendFrequencyText(link, status, "7.1");
    EXPECT_EQ(port.commands(), (Commands{"@", "7", "W", "1", "@"}));
    EXPECT_EQ(screen.text(1, 1, 32), "ERROR! N is wrong ACK character ");
}

TEST_F(CommandsTest, SelectAuxDisplayCountsBPressesFromTheRecordedSelection) {
    using enum AuxDisplay;
    struct Case {
        std::optional<AuxDisplay> start;
        std::vector<AuxDisplay> wanted;
        std::vector<Commands> sent;  // per call
    } cases[] = {
        {TIME, {DATE, TIME, TIME}, {{"B", "B"}, {"B"}, {}}},
        {TAG, {TAG}, {{}}},
        {TAG, {DATE}, {{"B"}}},
        {DATE, {TIME}, {{"B"}}},
        {TIME, {TAG}, {{"B"}}},
        {DATE, {TAG}, {{"B", "B"}}},
        {std::nullopt, {TIME}, {{"B", "B"}}},  // before any status read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start ? std::string(auxDisplayText(*c.start)) : "unknown");
        status.auxDisplay = c.start;
        for (std::size_t i = 0; i < c.wanted.size(); ++i) {
            port.written.clear();
            selectAuxDisplay(link, status, c.wanted[i]);
            EXPECT_EQ(port.commands(), c.sent[i]) << "call " << i;
            EXPECT_EQ(status.auxDisplay, c.wanted[i]);
        }
    }
}

}  // namespace
}  // namespace paragon::radio
