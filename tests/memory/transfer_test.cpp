// transfer_test.cpp - loading the table into the radio (the exact commands
// and where the pauses fall) and reading every channel back from a radio
// that steps through its channels.
#include <algorithm>
#include <functional>
#include <map>

#include "memory/transfer.h"
#include "memory_fixture.h"
#include "memory_screens/manage_menus.h"
#include "memory_screens/transfer_screens.h"
#include "platform/failure.h"
#include "platform/screen_image.h"
#include "sim/sim_port.h"

namespace paragon::test {
namespace {

using memory::MemoryChannel;

// One command per character, "~" a pause.
std::vector<std::string> wire(std::string_view text) {
    std::vector<std::string> out;
    for (char c : text) out.push_back(c == '~' ? std::string(PAUSE) : std::string(1, c));
    return out;
}

struct LoadCase {
    const char* name;
    int channel;
    MemoryChannel values;
    const char* expected;  // after the opening "="
};

using Load = MemoryFixture;

TEST_F(Load, SendsEachChannelAsFrequencyModeFilterStoreAndTag) {
    const LoadCase cases[] = {
        {"typical", 5, {" 1 4", " 2 5 0 0 0", "NET", "USB", "2.4"}, "@14W25000~O~S<05~BPE@"},
        {"tag as the radio gives it, blanks to seven", 5, radioChannel(), "@14W25000~O~S<05~BPEGGGG"},
        {"rtty", 23, {" 0 7", " 0 5 0 0 0", "", "RTTY", ".25"}, "@07W05000~PXP~V<23~@"},
        {"each filter", 9, {" 0 3", " 5 0 0 0 0", "", "LSB", "6.0"}, "@03W50000~N~R<09~@"},
        {"seven-character tag, no @", 0, {" 2 1", " 2 0 0 0 0", "ABCDEFG", "FM", "1.8"}, "@21W20000~L~T<00~LMNOPQR"},
        {"nine-character tag from a file: the seven the radio holds, no @",
         63,
         {" 2 8", " 4 0 0 0 0", "ABCDEFGHI", "CW", ".50"},
         "@28W40000~P~U<63~LMNOPQR"},
        {"the edges of the radio's range", 1, {" 0 0", " 1 0 0 0 0", "", "USB", "2.4"}, "@00W10000~O~S<01~@"},
        {"the top of the range", 2, {" 2 9", " 9 9 9 9 9", "", "USB", "2.4"}, "@29W99999~O~S<02~@"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        port.written.clear();
        pauser.at.clear();
        store.replaceTable({});
        store.setChannel(c.channel, c.values);
        memory::loadAllOnScreen(link, screen, store);
        std::vector<std::string> expected = wire(std::string("=") + c.expected);
        EXPECT_EQ(sequence(), expected);
        EXPECT_EQ(trimmedRow(screen, 20),
                  "                   NOW LOADING PARAGON MEMORY CHANNEL  " + std::to_string(c.channel));
    }
}

TEST_F(Load, EmptyTableSendsOnlyClearAndShowsTheMenu) {
    // The load/save menu's choice 3, which shows the menu again.
    EXPECT_FALSE(runWithKeys({"3"}, [&] { memory::memoryMenuScreen(ctx); }));
    EXPECT_EQ(sequence(), wire("="));
    EXPECT_EQ(trimmedRow(screen, 10), std::string(24, ' ') + "MEMORY LOAD/SAVE MENU");
}

TEST_F(Load, ChannelsGoInOrderSkippingEmptyOnes) {
    store.setChannel(2, {" 1 4", " 0 0 0 0 0", "", "CW", ".50"});
    store.setChannel(7, {" 0 7", " 0 0 0 0 0", "", "CW", ".50"});
    memory::loadChannelsIntoRadio(link, table);
    EXPECT_EQ(sequence(), wire("=@14W00000~P~U<02~@@07W00000~P~U<07~@"));
}

// A channel the radio cannot take refuses the whole load before the first
// command, naming the channel; the table stays for the operator to mend.
TEST_F(Load, AChannelTheRadioCannotTakeRefusesTheLoadBeforeAnythingIsSent) {
    const std::vector<std::pair<MemoryChannel, std::string>> cases = {
        {{" 3 1", " 0 0 0 0 0", "", "USB", "2.4"}, "frequency 31.000000 MHz is outside 0.1 to 29.99999 MHz"},
        {{" 0 0", " 0 0 0 0 0", "", "USB", "2.4"}, "frequency 0.000000 MHz is outside"},
        {{" 0 0", " 0 9 9 9 9", "", "USB", "2.4"}, "frequency 0.099990 MHz is outside"},
        {{"", "", "", "USB", "2.4"}, "it has no frequency"},  // a filter chosen in the editor, no frequency
        {{" 7", " 1", "", "USB", "2.4"}, "frequency texts ' 7. 1' are not the radio's digits"},
        {{" 1 A", " 0 0 0 0 0", "", "USB", "2.4"}, "are not the radio's digits"},  // "A" would be memory tune
        {{" 1 4", " 0 0 0 0 0", "", "TUNE", "2.4"}, "mode TUNE cannot be loaded (only CW, USB, LSB, AM, FM, RTTY)"},
        {{" 1 4", " 0 0 0 0 0", "", "DV", "2.4"}, "mode 'DV' is no mode of the radio"},
        {{" 1 4", " 0 0 0 0 0", "WWV", "AM", "3.0"}, "filter '3.0' is none of 6.0, 2.4, 1.8, .50, .25"},
    };
    for (const auto& [bad, reason] : cases) {
        SCOPED_TRACE(reason);
        port.written.clear();
        store.replaceTable({});
        store.setChannel(3, radioChannel());
        store.setChannel(5, bad);
        store.setChannel(10, radioChannel());
        const memory::MemoryTable before = table;
        // The message is what the operator reads during the pause after it.
        std::vector<std::string> shownAtPause;
        test::WatchingPauser watch;
        radio::Link watchedLink{port, screen, watch, std::chrono::milliseconds(0)};
        watch.onPause = [&] { shownAtPause.push_back(trimmedRow(screen, 21)); };
        memory::loadAllOnScreen(watchedLink, screen, store);

        EXPECT_EQ(port.commands(), std::vector<std::string>{});
        ASSERT_EQ(shownAtPause.size(), 1u);
        EXPECT_EQ(shownAtPause[0].rfind("ERROR! channel 5: ", 0), 0u) << shownAtPause[0];
        EXPECT_NE(shownAtPause[0].find(reason), std::string::npos) << shownAtPause[0];
        EXPECT_EQ(table, before);
    }

    // Through the menu: the load ends in the load/save menu, and "M" leaves.
    port.written.clear();
    EXPECT_TRUE(runWithKeys({"3", "M"}, [&] { memory::memoryMenuScreen(ctx); }));
    EXPECT_EQ(port.commands(), std::vector<std::string>{});
    EXPECT_EQ(trimmedRow(screen, 10), std::string(24, ' ') + "MEMORY LOAD/SAVE MENU");
}

// A radio behind the port for the read: memory tune, two channel digits,
// and "[" stepping to the position that next() gives. Each status request is
// answered with the frame of the position it stands on, whose channel byte
// is byteOf(position), the BCD form of the number unless a test says else.
class SteppingRadio : public platform::Port {
public:
    std::function<int(int)> next = [](int p) { return (p + 1) % 64; };
    std::function<std::uint8_t(int)> byteOf = [](int p) { return static_cast<std::uint8_t>((p / 10) * 16 + p % 10); };
    std::map<int, FrameFields> channels;  // what each position holds (else a default frame)
    int position = 37;
    bool memoryMode = false;
    std::vector<std::string> commands;

    void write(std::string_view bytes) override {
        for (char c : bytes) {
            if (c != '\r') {
                partial_ += c;
                continue;
            }
            commands.push_back(partial_);
            act(partial_);
            partial_.clear();
        }
    }
    void discardInput() override { pending_.clear(); }
    std::uint8_t readByte() override {
        if (pending_.empty()) throw platform::Failure(platform::DEVICE_TIMEOUT, "silent");
        std::uint8_t b = pending_.front();
        pending_.erase(pending_.begin());
        return b;
    }
    int count(const char* command) const {
        return static_cast<int>(std::count(commands.begin(), commands.end(), command));
    }

private:
    void act(const std::string& cmd) {
        if (cmd == "\\") {
            FrameFields values = channels.count(position) ? channels[position] : FrameFields{};
            values.selection = memoryMode ? 0x01 : 0x08;
            values.memch = byteOf(position);
            std::vector<std::uint8_t> f = makeFrame(values);
            pending_.insert(pending_.end(), f.begin(), f.end());
            return;
        }
        pending_.push_back('A');
        if (cmd == "A") memoryMode = true;
        if (cmd.size() == 1 && cmd[0] >= '0' && cmd[0] <= '9' && memoryMode) {
            digits_ += cmd;
            if (digits_.size() == 2) {
                position = std::stoi(digits_);
                digits_.clear();
            }
        }
        if (cmd == "[") position = next(position);
    }
    std::string partial_;
    std::string digits_;
    std::vector<std::uint8_t> pending_;
};

struct ReadAll : MemoryFixture {
    SteppingRadio radio;
    CountingPauser quiet;
    radio::Link radioLink{radio, screen, quiet, std::chrono::milliseconds(0)};

    void read() { memory::recallAllOnScreen(radioLink, status, screen, store); }
    std::vector<std::string> firstCommands(std::size_t n) const {
        return std::vector<std::string>(radio.commands.begin(), radio.commands.begin() + n);
    }
};

TEST_F(ReadAll, StepsFromChannelZeroUntilItComesBack) {
    FrameFields five;
    five.digits = "1425000";
    five.mode = 0x04;
    five.filterOffset = 0x40;
    five.tag = "NET    ";
    radio.channels[5] = five;
    read();

    EXPECT_EQ(firstCommands(4), (std::vector<std::string>{"A", "0", "0", "\\"}));
    EXPECT_EQ(radio.count("["), 64);
    EXPECT_EQ(radio.count("\\"), 65);
    EXPECT_EQ(table.channel(5), radioChannel());
    for (int n = 0; n < memory::CHANNELS; ++n) EXPECT_FALSE(table.isEmpty(n)) << n;
    EXPECT_EQ(screen.text(10, 20, 35), "RECALLING ALL MEMORIES FROM PARAGON");
    EXPECT_EQ(screen.text(12, 27, 21), "**** PLEASE WAIT ****");
}

TEST_F(ReadAll, InMemoryModeNoMemoryTune) {
    test::setSelection(status, "MEM");
    radio.memoryMode = true;
    read();
    EXPECT_EQ(firstCommands(3), (std::vector<std::string>{"0", "0", "\\"}));
    EXPECT_EQ(radio.count("A"), 0);
}

TEST_F(ReadAll, SkippedChannelsKeepWhatTheyHeld) {
    // Locked-out channels 10..19 are stepped over by the radio.
    radio.next = [](int p) { return p == 9 ? 20 : (p + 1) % 64; };
    const MemoryChannel old{" 0 1", " 0 0 0 0 0", "OLD", "AM", "6.0"};
    for (int n = 10; n < 20; ++n) store.setChannel(n, old);
    read();
    EXPECT_EQ(radio.count("["), 54);
    for (int n = 10; n < 20; ++n) EXPECT_EQ(table.channel(n), old) << n;
    EXPECT_FALSE(table.isEmpty(9));
    EXPECT_FALSE(table.isEmpty(20));
}

TEST_F(ReadAll, ARadioThatNeverComesBackIsLeftAfterTheStepBound) {
    radio.next = [](int p) { return p % 9 + 1; };  // 1..9 for ever after 00
    read();
    EXPECT_EQ(radio.count("["), memory::MAX_READ_STEPS);
    EXPECT_EQ(radio.count("\\"), memory::MAX_READ_STEPS);
    EXPECT_FALSE(table.isEmpty(9));
    EXPECT_TRUE(table.isEmpty(10));
}

TEST_F(ReadAll, ReportsNamingNoChannelStoreNothing) {
    // Positions 0..4 report the channel bytes 00, 01, 64, 3F and 05.
    const std::uint8_t bytes[] = {0x00, 0x01, 0x64, 0x3F, 0x05};
    radio.byteOf = [&bytes](int p) { return bytes[p]; };
    radio.next = [](int p) { return (p + 1) % 5; };
    read();
    EXPECT_EQ(radio.count("["), 5);
    for (int n = 0; n < memory::CHANNELS; ++n) EXPECT_EQ(table.isEmpty(n), !(n == 0 || n == 1 || n == 5)) << n;
}

// Against the simulated radio: every channel read back from one radio and
// loaded into a radio with no channels gives the second radio the first
// one's channels, and reading the second radio gives the same table.
TEST(SimulatedRadio, ChannelsReadFromOneRadioLoadIntoAnother) {
    platform::TextScreen screen;
    CountingPauser pauser;
    FixedClock clock;
    memory::MemoryStore store{clock};
    const memory::MemoryTable& table = store.table();

    sim::InProcessRadio first;
    radio::Link firstLink{first.port, screen, pauser, std::chrono::milliseconds(0)};
    radio::Status firstStatus;
    radio::readCompleteStatus(firstLink, firstStatus);  // as the main pass left it
    memory::recallAllOnScreen(firstLink, firstStatus, screen, store);
    EXPECT_EQ(table.channel(8), (MemoryChannel{" 1 4", " 0 8 0 0 0", "RTTY 20", "RTTY", ".50"}));
    EXPECT_EQ(table.channel(0), (MemoryChannel{" 1 0", " 0 0 0 0 0", "WWV 10 ", "AM", "6.0"}));

    sim::InProcessRadio second(sim::ChannelSet{});
    radio::Link secondLink{second.port, screen, pauser, std::chrono::milliseconds(0)};
    memory::loadAllOnScreen(secondLink, screen, store);
    for (int n = 0; n < memory::CHANNELS; ++n) {
        const sim::Channel& want = first.radio.channels()[n];
        const sim::Channel& got = second.radio.channels()[n];
        // An empty channel reads back as what the radio shows for it, the
        // VFO's setting with a blank tag, and is stored as that.
        EXPECT_TRUE(got.filled) << n;
        if (!want.filled) continue;
        EXPECT_EQ(got.setting, want.setting) << n;
        EXPECT_EQ(got.tag, want.tag) << n;
    }

    radio::Status secondStatus;
    memory::MemoryStore again{clock};
    radio::readCompleteStatus(secondLink, secondStatus);
    memory::recallAllOnScreen(secondLink, secondStatus, screen, again);
    EXPECT_EQ(again.table(), table);
    for (int row = 1; row <= platform::TextScreen::ROWS; ++row)
        EXPECT_EQ(screen.rowText(row).find("ERROR!"), std::string::npos) << "row " << row;
}

// A radio whose steps pass over locked-out channels, as a real one might:
// channels 01 and 02 are never landed on, and 00, chosen by its digits at
// the start, never comes back. The read stops at its step bound with every
// channel it landed on read, and the ones it did not keep what they held.
TEST(SimulatedRadio, ARadioWhoseStepsPassLockedOutChannelsIsReadWhereItLands) {
    platform::TextScreen screen;
    CountingPauser pauser;
    memory::MemoryTable table;
    const MemoryChannel old{" 0 1", " 0 0 0 0 0", "OLD", "AM", "6.0"};
    table.setChannel(1, old);

    sim::InProcessRadio radio(sim::startingChannels(), {{sim::FaultKind::SKIPS_LOCKED, 1, 0}});
    radio::Link link{radio.port, screen, pauser, std::chrono::milliseconds(0)};
    radio::Status status;
    radio::readCompleteStatus(link, status);
    memory::recallAllChannels(link, status, table);
    const std::vector<std::string> cmds = radio.port.commands();
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "["), memory::MAX_READ_STEPS);
    EXPECT_EQ(table.channel(0), (MemoryChannel{" 1 0", " 0 0 0 0 0", "WWV 10 ", "AM", "6.0"}));
    EXPECT_EQ(table.channel(1), old);
    EXPECT_TRUE(table.isEmpty(2));
    EXPECT_EQ(table.channel(8), (MemoryChannel{" 1 4", " 0 8 0 0 0", "RTTY 20", "RTTY", ".50"}));
    for (int n = 3; n < memory::CHANNELS; ++n) EXPECT_FALSE(table.isEmpty(n)) << n;
    EXPECT_TRUE(status.inMemoryMode());
}

// The radio ends a tag entry by itself at the seventh character: whatever
// a hand-made file has beyond it would be key presses ("X" memory tune, "Z"
// split, "U" store) and its closing "@" would swallow the next channel's
// frequency. The radio gets the seven it can hold, and nothing else changes.
TEST(SimulatedRadio, ATagLongerThanTheRadioHoldsLoadsItsFirstSevenAndNothingElse) {
    platform::TextScreen screen;
    CountingPauser pauser;
    memory::MemoryTable table;
    table.setChannel(5, {" 1 4", " 0 6 0 0 0", "QRP 20 XZUV", "CW", ".50"});
    table.setChannel(6, {" 1 4", " 2 8 5 0 0", "SSB 20", "USB", "2.4"});

    sim::InProcessRadio radio(sim::ChannelSet{});
    radio::Link link{radio.port, screen, pauser, std::chrono::milliseconds(0)};
    memory::loadChannelsIntoRadio(link, table);

    const sim::Channel& five = radio.radio.channels()[5];
    const sim::Channel& six = radio.radio.channels()[6];
    EXPECT_EQ(five.tag, "QRP 20 ");
    EXPECT_EQ(five.setting.frequency, 1406000);
    EXPECT_EQ(six.tag, "SSB 20 ");
    EXPECT_EQ(six.setting.frequency, 1428500);
    EXPECT_EQ(six.setting.mode, sim::Mode::USB);
    radio::Status status;
    radio::readCompleteStatus(link, status);
    EXPECT_FALSE(status.inMemoryMode());
    EXPECT_FALSE(status.split);
}

}  // namespace
}  // namespace paragon::test

namespace paragon::test {
namespace {

// In front of the stepping radio: at every status request the clock moves
// on by one channel's line time, and the screen's rows under the read's two
// texts are noted as they stand then.
struct TimedPort : platform::Port {
    TimedPort(SteppingRadio& radio, FixedClock& clock, const platform::TextScreen& screen)
        : radio(radio), clock(clock), screen(screen) {}
    void write(std::string_view bytes) override {
        if (bytes == "\\\r") {
            clock.steady += std::chrono::milliseconds(340);
            progress.push_back(screen.text(14, 20, 34));
            texts.push_back(screen.text(10, 20, 35) + "|" + screen.text(12, 27, 21));
        }
        radio.write(bytes);
    }
    void discardInput() override { radio.discardInput(); }
    std::uint8_t readByte() override { return radio.readByte(); }
    SteppingRadio& radio;
    FixedClock& clock;
    const platform::TextScreen& screen;
    std::vector<std::string> progress;
    std::vector<std::string> texts;
};

TEST_F(ReadAll, FullScreenReadShowsChannelsAndTimeLeftUnderItsTexts) {
    FixedClock clock;
    TimedPort timed(radio, clock, screen);
    radio::Link timedLink{timed, screen, quiet, std::chrono::milliseconds(0)};
    ui::PopupContext popup{screen, keyboard, *windows, timedLink, status};
    writeBytes(dir / "paragon.bsv", platform::makeScreenImage(platform::TextScreen{}));
    memory::MemoryContext mem{popup, store, disk, drives, (dir / "paragon.bsv").string(), &clock};
    // Manage, "Save Memory to Disk", then M leaves the load/save menu.
    ASSERT_TRUE(runWithKeys({"s", "M"}, [&] { memory::openManageMenu(mem); }));

    ASSERT_EQ(timed.progress.size(), 65u);
    EXPECT_EQ(timed.progress[0], "CHANNEL 0 OF 64                   ");
    // After one channel in 0.34 s, 63 more take 21.4 s.
    EXPECT_EQ(timed.progress[1], "CHANNEL 1 OF 64   0:21 LEFT       ");
    EXPECT_EQ(timed.progress[32], "CHANNEL 32 OF 64   0:11 LEFT      ");
    EXPECT_EQ(timed.progress[64], "CHANNEL 64 OF 64   0:00 LEFT      ");
    for (const std::string& t : timed.texts) EXPECT_EQ(t, "RECALLING ALL MEMORIES FROM PARAGON|**** PLEASE WAIT ****");
}

TEST_F(ReadAll, ProgressIsToldAtTheStartAndForEachNewChannel) {
    std::vector<std::pair<int, int>> told;
    memory::MemoryTable read;
    memory::recallAllChannels(radioLink, status, read, [&](int done, int total) { told.emplace_back(done, total); });
    ASSERT_EQ(told.size(), 65u);
    EXPECT_EQ(told.front(), std::make_pair(0, 64));
    EXPECT_EQ(told.back(), std::make_pair(64, 64));
}

}  // namespace
}  // namespace paragon::test
