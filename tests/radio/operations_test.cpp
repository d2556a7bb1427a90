// Radio operations in hertz, mode names, passbands, VFOs, split and
// channels: the commands on the wire against the simulated radio, the status
// read that confirms each, and the values refused before anything is sent.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/screen.h"
#include "radio/operations.h"
#include "sim/sim_port.h"
#include "support/fakes.h"

namespace paragon::radio {
namespace {

using Commands = std::vector<std::string>;

// The operations run against a simulated radio that answers on its own port, so a test can compare
// what was sent, what the radio now holds and what the status read brought back.
struct Operations : ::testing::Test {
    sim::InProcessRadio sim;
    platform::TextScreen screen;
    test::CountingPauser pauser;
    Link link{sim.port, screen, pauser, std::chrono::milliseconds(0)};
    Status status;

    // The operations choose their commands from the recorded status, so it has to match the radio
    // before the first test step.
    Operations() { readCompleteStatus(link, status); }
    // The commands of the operation alone, the status reads included.
    template <class Fn>
    Commands sent(Fn fn) {
        // The port keeps every command since the fixture was built, the constructor's status read
        // among them. Counting first and returning only the tail isolates what fn sent.
        const std::size_t before = sim.port.commands().size();
        fn();
        Commands all = sim.port.commands();
        return Commands(all.begin() + static_cast<long>(before), all.end());
    }
};

TEST_F(Operations, FrequencyGoesInAsTheStoredEntryAndIsReadBack) {
    EXPECT_EQ(sent([&] { setFrequency(link, status, 7'074'060); }),
              (Commands{"@", "0", "7", "W", "0", "7", "4", "0", "6", "@", "\\"}));
    EXPECT_EQ(status.frequencyHz, 7'074'060);
    EXPECT_EQ(sim.radio.vfo(0).frequency, 707406);

    // On a memory channel the radio is cleared first, and ends on the VFO.
    selectChannel(link, status, 5);
    EXPECT_EQ(sent([&] { setFrequency(link, status, 14'250'000); }).front(), "=");
    EXPECT_EQ(status.frequencyHz, 14'250'000);
    EXPECT_FALSE(status.inMemoryMode());
}

TEST_F(Operations, OutOfRangeValuesAreRefusedBeforeAnythingIsSent) {
    const auto refused = [&](auto fn) {
        const std::string before = sim.port.written;
        try {
            fn();
            ADD_FAILURE() << "not refused";
        } catch (const platform::Failure& f) {
            EXPECT_EQ(f.number(), platform::ILLEGAL_FUNCTION_CALL) << f.what();
        }
        EXPECT_EQ(sim.port.written, before) << "nothing on the line";
    };
    refused([&] { setFrequency(link, status, 30'000'000); });
    refused([&] { setFrequency(link, status, 99'994); });
    refused([&] { setFrequency(link, status, -1); });
    refused([&] { setFrequency(link, status, 7'074'055); });  // off the 10 Hz steps: not rounded
    refused([&] { setFrequency(link, status, 29'999'995); });
    refused([&] { selectChannel(link, status, 64); });
    refused([&] { selectChannel(link, status, -1); });
    selectVfo(link, status, Selection::MEMORY);
    refused([&] { setSplit(link, status, true); });
}

// The closing "\" of each call is a status read, so the checks on status see what the radio
// reports and not merely what was asked for. Without a filter argument no filter command goes out,
// and the .50 set by the first call is still there after the second.
TEST_F(Operations, ModeAndFilterAsTheMenusSendThem) {
    EXPECT_EQ(sent([&] { setMode(link, status, Mode::RTTY, Filter::KHZ_0_50); }), (Commands{"X", "P", "U", "\\"}));
    EXPECT_EQ(status.mode, Mode::RTTY);
    EXPECT_EQ(status.filter, Filter::KHZ_0_50);
    EXPECT_EQ(sent([&] { setMode(link, status, Mode::LSB, std::nullopt); }), (Commands{"N", "\\"}));
    EXPECT_EQ(status.filter, Filter::KHZ_0_50) << "no filter given: kept";
    EXPECT_EQ(sent([&] { setFilter(link, status, Filter::KHZ_6_0); }), (Commands{"R", "\\"}));
}

TEST_F(Operations, VfoMemoryAndSplitFromEveryStartingPoint) {
    EXPECT_EQ(sent([&] { selectVfo(link, status, Selection::VFO_B); }), (Commands{"F", "\\"}));
    EXPECT_EQ(sent([&] { selectVfo(link, status, Selection::VFO_B); }), (Commands{"\\"}));
    EXPECT_EQ(sent([&] { selectVfo(link, status, Selection::MEMORY); }), (Commands{"A", "\\"}));
    // Memory tune only ever enters memory operation: the way back is a clear
    // and channel 00's frequency keyed in, which the radio puts on VFO B, the
    // one last in use; then "F" for A.
    EXPECT_EQ(sent([&] { selectVfo(link, status, Selection::VFO_A); }),
              (Commands{"=", "@", "1", "0", "W", "0", "0", "0", "0", "0", "@", "\\", "F", "\\"}));
    EXPECT_EQ(status.selection, Selection::VFO_A);
    EXPECT_EQ(sim.radio.vfo(1).frequency, 1000000) << "the channel's frequency went to VFO B";

    EXPECT_EQ(sent([&] { setSplit(link, status, true); }), (Commands{"J", "\\"}));
    EXPECT_TRUE(status.split);
    EXPECT_EQ(status.selection, Selection::VFO_A) << "split keeps the VFO";
    EXPECT_EQ(sent([&] { setSplit(link, status, true); }), (Commands{"\\"}));
    EXPECT_EQ(sent([&] { setSplit(link, status, false); }), (Commands{"J", "\\"}));
    EXPECT_FALSE(status.split);

    EXPECT_EQ(sent([&] { selectChannel(link, status, 12); }), (Commands{"A", "1", "2", "\\"}));
    EXPECT_EQ(status.channel, 12);
    EXPECT_EQ(sent([&] { selectChannel(link, status, 3); }), (Commands{"0", "3", "\\"}));
    EXPECT_EQ(status.channel, 3);
}

// The rows share one radio, so each operation starts from the state the row above left. EXCHANGE
// sends the same "F" that selectVfo uses to change from one VFO to the other.
TEST_F(Operations, VfoFunctions) {
    const struct {
        VfoOperation op;
        Commands sent;
    } cases[] = {
        {VfoOperation::COPY_A_TO_B, {"E", "\\"}},  {VfoOperation::EXCHANGE, {"F", "\\"}},
        {VfoOperation::UP, {"[", "\\"}},           {VfoOperation::DOWN, {"]", "\\"}},
        {VfoOperation::BAND_UP, {"X", "Z", "\\"}}, {VfoOperation::BAND_DOWN, {"=", "X", "Y", "\\"}},
    };
    for (const auto& c : cases) EXPECT_EQ(sent([&] { vfoOperation(link, status, c.op); }), c.sent);
}

// A radio that acknowledges a command and does not carry it out (a locked
// or busy front panel): only the status read back tells, and every
// operation must then fail rather than report done.
TEST(OperationsOnARadioThatIgnoresACommand, FailNamingWhatTheStatusShows) {
    const struct {
        const char* name;
        std::function<void(Link&, Status&)> operation;
        int ignoredFrom;  // the operation's commands counted from 1
        int ignoredCount;
        const char* shown;
    } rows[] = {
        {"frequency: the closing \"@\"", [](Link& l, Status& s) { setFrequency(l, s, 7'074'000); }, 10, 1,
         "shows 14.20000 MHz"},
        {"mode", [](Link& l, Status& s) { setMode(l, s, Mode::CW, std::nullopt); }, 1, 1, "shows mode USB"},
        {"the filter given with a mode", [](Link& l, Status& s) { setMode(l, s, Mode::CW, Filter::KHZ_0_50); }, 2, 1,
         "shows filter 2.4"},
        {"filter", [](Link& l, Status& s) { setFilter(l, s, Filter::KHZ_6_0); }, 1, 1, "shows filter 2.4"},
        {"VFO", [](Link& l, Status& s) { selectVfo(l, s, Selection::VFO_B); }, 1, 1, "shows VFO A"},
        {"split", [](Link& l, Status& s) { setSplit(l, s, true); }, 1, 1, "shows split off"},
        // Channel 0 is the one selected on the VFO too: only the selection tells.
        {"channel: memory tune", [](Link& l, Status& s) { selectChannel(l, s, 0); }, 1, 1, "shows VFO A"},
        {"channel: its digits", [](Link& l, Status& s) { selectChannel(l, s, 12); }, 2, 2, "shows channel 0"},
    };
    for (const auto& row : rows) {
        sim::InProcessRadio sim;
        platform::TextScreen screen;
        test::CountingPauser pauser;
        Link link{sim.port, screen, pauser, std::chrono::milliseconds(0)};
        Status status;
        readCompleteStatus(link, status);
        sim.line.addFault({sim::FaultKind::IGNORED, sim.line.commands() + row.ignoredFrom, row.ignoredCount});
        try {
            row.operation(link, status);
            ADD_FAILURE() << row.name << ": reported done";
        } catch (const platform::Failure& f) {
            EXPECT_EQ(f.number(), platform::DEVICE_FAULT) << row.name;
            EXPECT_NE(std::string(f.what()).find(std::string("its status ") + row.shown), std::string::npos)
                << row.name << ": " << f.what();
        }
    }
}

// Radios more lenient than the simulated one, each the way a real radio
// might be where its manual is silent: memory tune toggling, a clear going
// back to the VFO, entries given up at the status request. Into memory
// operation and out of it, and back where the radio was, each ends where it
// was asked to on every one of them.
TEST(OperationsOnALenientRadio, EndWhereAskedOnEach) {
    using K = sim::FaultKind;
    for (const std::vector<sim::Fault>& faults : std::vector<std::vector<sim::Fault>>{
             {}, {{K::TUNE_TOGGLES, 1, 0}}, {{K::CLEAR_LEAVES_MEMORY, 1, 0}}, {{K::TIME_OUT, 1, 0}}}) {
        SCOPED_TRACE(faults.empty() ? "the strict radio" : "quirk " + std::to_string(static_cast<int>(faults[0].kind)));
        sim::InProcessRadio sim(sim::startingChannels(), faults);
        platform::TextScreen screen;
        test::CountingPauser pauser;
        Link link{sim.port, screen, pauser, std::chrono::milliseconds(0)};
        Status status;
        setFrequency(link, status, 7'074'000);
        const Status before = status;

        selectChannel(link, status, 5);
        selectChannel(link, status, 3);  // already in memory operation
        EXPECT_EQ(status.channel, 3);
        EXPECT_TRUE(status.inMemoryMode());
        selectVfo(link, status, Selection::MEMORY);
        EXPECT_TRUE(status.inMemoryMode());
        selectVfo(link, status, Selection::VFO_B);
        EXPECT_EQ(status.selection, Selection::VFO_B);
        EXPECT_EQ(sim.radio.vfo(0).frequency, 356000) << "channel 03's frequency, keyed in on the VFO in use";
        selectChannel(link, status, 12);
        setFrequency(link, status, 14'074'000);
        EXPECT_EQ(status.frequencyHz, 14'074'000);
        EXPECT_FALSE(status.inMemoryMode());
        selectChannel(link, status, 8);
        putBack(link, status, before);
        EXPECT_EQ(status.selection, Selection::VFO_A);
        EXPECT_EQ(status.frequencyHz, 7'074'000);
        EXPECT_EQ(status.mode, before.mode);
        EXPECT_EQ(status.filter, before.filter);
    }
}

// Names are matched without regard to case, and a PKT prefix is dropped to leave the voice mode.
// TUNE is named "CW", so names do not lead back to every mode. "currVFO" is a known name that
// yields NONE, while an unknown one such as "VFOC" yields no value.
TEST(OperationNames, ModesFiltersAndVfos) {
    EXPECT_EQ(modeFromName("PKTUSB"), Mode::USB);
    EXPECT_EQ(modeFromName("pktlsb"), Mode::LSB);
    EXPECT_EQ(modeFromName("PKTFM"), Mode::FM);
    EXPECT_EQ(modeFromName("rtty"), Mode::RTTY);
    EXPECT_EQ(modeFromName("WFM"), std::nullopt);
    EXPECT_EQ(modeName(Mode::TUNE), "CW");
    EXPECT_EQ(modeName(Mode::USB), "USB");
    const struct {
        int hertz;
        Filter filter;
    } passbands[] = {{2400, Filter::KHZ_2_4}, {3000, Filter::KHZ_2_4},  {500, Filter::KHZ_0_50},
                     {100, Filter::KHZ_0_25}, {375, Filter::KHZ_0_50},  {9000, Filter::KHZ_6_0},
                     {2100, Filter::KHZ_2_4}, {1000, Filter::KHZ_0_50}, {1200, Filter::KHZ_1_8}};
    // The filter with the smallest distance wins, and a tie goes to the wider one. 2100 lies 300
    // from both 1800 and 2400 and gives 2.4; 375 lies 125 from both 250 and 500 and gives .50.
    // 1200 is 700 from 500 but 600 from 1800, so it gives 1.8.
    for (const auto& p : passbands) EXPECT_EQ(nearestFilter(p.hertz), p.filter) << p.hertz;
    EXPECT_EQ(normalFilter(Mode::CW), Filter::KHZ_0_50);
    EXPECT_EQ(normalFilter(Mode::USB), Filter::KHZ_2_4);
    EXPECT_EQ(selectionFromName("VFOA"), Selection::VFO_A);
    EXPECT_EQ(selectionFromName("b"), Selection::VFO_B);
    EXPECT_EQ(selectionFromName("MEM"), Selection::MEMORY);
    EXPECT_EQ(selectionFromName("currVFO"), Selection::NONE);
    EXPECT_EQ(selectionFromName("VFOC"), std::nullopt);
}

}  // namespace
}  // namespace paragon::radio
