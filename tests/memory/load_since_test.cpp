// --since: the channels a load sends when the radio holds a known table,
// the ones it clears there, and the progress texts of the transfers.
#include <gtest/gtest.h>

#include "memory/channel_diff.h"
#include "memory/progress.h"
#include "memory/transfer.h"
#include "platform/failure.h"
#include "radio/operations.h"
#include "sim/sim_port.h"
#include "support/fakes.h"

namespace paragon::memory {
namespace {

using namespace std::chrono_literals;

const MemoryChannel NET{" 1 4", " 2 5 0 0 0", "NET    ", "USB", "2.4"};

TEST(LoadSince, SendsWhatTheRadioWouldNotAlreadyHold) {
    MemoryTable old, wanted;
    for (int n : {1, 2, 3, 4, 5, 6, 7}) old.setChannel(n, NET);
    wanted = old;
    wanted.setChannel(2, {" 1 4", " 2 5 0 0 0", "net", "USB", "2.4"});       // the radio's form: same
    wanted.setChannel(3, {" 1 4", " 2 5 0 1 0", "NET    ", "USB", "2.4"});   // frequency differs
    wanted.setChannel(4, {" 1 4", " 2 5 0 0 0", "NET    ", "USB", "1.8"});   // filter differs
    wanted.setChannel(5, {" 1 4", " 2 5 0 0 0", "NET    ", "USB", "9.9"});   // stores nothing: result unknown
    wanted.setChannel(6, {"", "", "", "", ""});                              // emptied since: cleared
    wanted.setChannel(9, NET);                                               // the radio's copy unknown
    wanted.setChannel(7, {" 1 4", " 2 5 0 0 0", "NETWORKS", "USB", "2.4"});  // longer than the tag

    LoadPlan plan = planLoadSince(wanted, old);
    EXPECT_EQ(plan.same, 2);  // channels 1 and 2
    EXPECT_EQ(plan.sent, 5);
    // Not the channels empty in both, which the radio's copy does not hold.
    EXPECT_EQ(plan.toClear, std::vector<int>{6});
    for (int n = 0; n < CHANNELS; ++n) {
        const bool sent = n == 3 || n == 4 || n == 5 || n == 7 || n == 9;
        EXPECT_EQ(!plan.toSend.isEmpty(n), sent) << n;
        if (sent) {
            EXPECT_EQ(plan.toSend.channel(n), wanted.channel(n)) << n;
        }
    }
}

TEST(LoadSince, RadioFormIsWhatAReadBackGives) {
    EXPECT_EQ(radioForm({" 1 4", " 2 5 0 0 0", "n-1", "USB", "2.4"}),
              (MemoryChannel{" 1 4", " 2 5 0 0 0", "N 1    ", "USB", "2.4"}));
    // What a load refuses has no form on the radio.
    EXPECT_FALSE(radioForm({"", "", "", "CW", ".50"}));
    EXPECT_FALSE(radioForm({" 3 1", " 0 0 0 0 0", "", "CW", ".50"}));
    EXPECT_FALSE(radioForm({" 1 4", " 2 5 0 0 0", "", "TUNE", "2.4"}));
    EXPECT_FALSE(radioForm({" 1 X", " 2 5 0 0 0", "", "USB", "2.4"}));
}

// The clear works on the selected channel: the channel is selected first,
// and the function key goes out only once the radio shows it there.
TEST(LoadSince, AChannelIsClearedOnTheRadioOnceTheRadioShowsItSelected) {
    platform::TextScreen screen;
    test::CountingPauser pauser;
    for (const bool fromMemory : {false, true}) {
        SCOPED_TRACE(fromMemory ? "from channel 7" : "from VFO A");
        sim::InProcessRadio sim;
        radio::Link link{sim.port, screen, pauser, std::chrono::milliseconds(0)};
        radio::Status status;
        if (fromMemory) radio::selectChannel(link, status, 7);
        radio::readCompleteStatus(link, status);
        const std::size_t before = sim.port.commands().size();
        clearChannel(link, status, 3);
        const auto all = sim.port.commands();
        std::vector<std::string> sent(all.begin() + static_cast<long>(before), all.end());
        std::vector<std::string> expected = {"0", "3", "\\", "X", "D"};
        if (!fromMemory) expected.insert(expected.begin(), "A");
        EXPECT_EQ(sent, expected);
        for (int n = 0; n < CHANNELS; ++n)
            EXPECT_EQ(sim.radio.channels()[n].filled, n != 3 && n <= 11) << "channel " << n;
    }

    // A radio that does not go to the channel: nothing is cleared, not the
    // channel it shows either.
    test::ScriptedPort port;
    port.frame[9] = 0x08;  // VFO A, whatever is sent
    radio::Link link{port, screen, pauser, std::chrono::milliseconds(0)};
    radio::Status status;
    EXPECT_THROW(clearChannel(link, status, 3), platform::Failure);
    for (const std::string& c : port.commands()) EXPECT_NE(c, "X");
}

TEST(Progress, TextsWithTimeLeftFromTheTimeSoFar) {
    const ProgressPoint start{0, 64, 0ms};
    const ProgressPoint quarter{16, 64, 5500ms};
    EXPECT_EQ(progressBar(start, 8), "[........] 0/64 channels  0:00 elapsed");
    EXPECT_EQ(progressBar(quarter, 8), "[##......] 16/64 channels  0:06 elapsed  0:17 left");
    EXPECT_EQ(progressBar({64, 64, 90000ms}, 8), "[########] 64/64 channels  1:30 elapsed  0:00 left");
    EXPECT_EQ(progressPlainLine("memory load", quarter), "memory load: channel 16 of 64, 0:06 elapsed, 0:17 left");
    EXPECT_EQ(progressScreenLine({16, 64, 5500ms, false}), "CHANNEL 16 OF 64                  ");
    EXPECT_EQ(progressBar({0, 0, 0ms}, 4), "[....] 0/0 channels  0:00 elapsed");  // a load of nothing
}

// On a terminal the line never reaches the last column, where the terminal
// would wrap it; a narrower terminal gets a shorter bar and fewer words
// beside it, and only the narrowest none.
TEST(Progress, TheTerminalLineFitsTheTerminal) {
    const ProgressPoint longest{64, 64, 3'599'000ms};  // the times at their longest
    struct Case {
        int columns;
        std::string_view starts;  // the bar, or what stands in its place
    };
    const Case cases[] = {
        {200, "memory read [##############################] 64/64"},  // 30 cells at most
        {80, "memory read [#######################] 64/64"},
        {62, "memory read [#####] 64/64 channels"},
        // Narrower: the words go before the bar does.
        {61, "memory read [##########################] 64/64  59:59  0:00"},
        {40, "memory read [#####] 64/64  59:59  0:00"},
        {39, "memory read [###########] 64/64  0:00"},
        {30, "[##############] 64/64  0:00"},
        {21, "[#####] 64/64  0:00"},
        {20, "64/64  0:00"},
        {1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        const std::string line = progressTerminalLine("memory read", longest, c.columns);
        EXPECT_LE(static_cast<int>(line.size()), std::max(0, c.columns - 1));
        EXPECT_EQ(line.substr(0, c.starts.size()), c.starts) << line;
        // The bar keeps its width from the first channel to the last.
        const std::string first = progressTerminalLine("memory read", {0, 64, 0ms}, c.columns);
        EXPECT_EQ(first.find(']'), line.find(']'));
    }
}

}  // namespace
}  // namespace paragon::memory
