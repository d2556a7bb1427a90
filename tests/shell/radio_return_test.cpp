// Putting the radio back where an operation found it, against the simulated
// radio: the memory channel, or the VFO with the frequency, mode and filter
// it had, whatever the radio shows after the operation.
#include <gtest/gtest.h>

#include "platform/screen.h"
#include "radio/operations.h"
#include "radio/status_report.h"
#include "shell/radio_return.h"
#include "sim/sim_port.h"
#include "support/fakes.h"

namespace paragon::shell {
namespace {

struct Notes : platform::TraceSink {
    std::vector<std::string> lines;
    void note(std::string_view text) override { lines.emplace_back(text); }
    void failure(std::string_view, const platform::Failure&) override {}
};

struct RadioReturn : ::testing::Test {
    sim::InProcessRadio sim;
    platform::TextScreen screen;
    test::CountingPauser pauser;
    radio::Link link{sim.port, screen, pauser, std::chrono::milliseconds(0)};
    radio::Status status;
    Notes notes;
    RadioReturn() { radio::readCompleteStatus(link, status); }
};

TEST_F(RadioReturn, BackToTheVfoWithWhatItHad) {
    // Where the operation found the radio: VFO B, 7.074 MHz CW on the .50
    // filter; the simulated radio's VFO B holds something else.
    radio::selectVfo(link, status, radio::Selection::VFO_B);
    radio::Status before = status;
    before.frequencyHz = 7'074'000;
    before.mode = radio::Mode::CW;
    before.filter = radio::Filter::KHZ_0_50;
    ASSERT_NE(status.frequencyHz, before.frequencyHz);
    ASSERT_NE(status.mode, before.mode);
    ASSERT_NE(status.filter, before.filter);
    radio::selectChannel(link, status, 5);  // as a read leaves it, on a channel

    putRadioBack(link, status, before, &notes, "memory read");
    radio::readCompleteStatus(link, status);
    EXPECT_EQ(radio::statusLine(status), radio::statusLine(before));
    EXPECT_EQ(status.selection, radio::Selection::VFO_B);
    ASSERT_EQ(notes.lines.size(), 2u);
    EXPECT_EQ(notes.lines[0], "memory read: putting the radio back as it was: " + radio::statusLine(before));
    EXPECT_EQ(notes.lines[1], "memory read: the radio is back: " + radio::statusLine(before));
}

TEST_F(RadioReturn, BackToTheMemoryChannel) {
    radio::selectChannel(link, status, 12);
    const radio::Status before = status;
    radio::selectChannel(link, status, 0);
    radio::selectVfo(link, status, radio::Selection::VFO_A);
    putRadioBack(link, status, before, nullptr, "memory read");
    EXPECT_TRUE(status.inMemoryMode());
    EXPECT_EQ(status.channel, 12);
}

}  // namespace
}  // namespace paragon::shell
