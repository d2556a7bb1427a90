// popup_test.cpp - the memory pop-up: keys against the commands on the wire
// (with the pauses among them), the windows each way out leaves, where the
// entries are typed, and the manage frame around the full-screen functions.
#include <algorithm>
#include <filesystem>

#include "memory/file_format.h"
#include "memory_fixture.h"
#include "memory_screens/popup.h"
#include "platform/failure.h"
#include "platform/screen_image.h"
#include "sim/sim_port.h"

namespace paragon::test {
namespace {

// One command per character, "~" a pause.
std::vector<std::string> wire(std::string_view text) {
    std::vector<std::string> out;
    for (char c : text) out.push_back(c == '~' ? std::string(PAUSE) : std::string(1, c));
    return out;
}

constexpr std::uint8_t VFO_A_TAG = 0x08;
constexpr std::uint8_t VFO_A_DATE = 0x88;
constexpr std::uint8_t VFO_A_TIME = 0x48;
constexpr std::uint8_t MEMORY_TAG = 0x01;

struct PopupCase {
    const char* name;
    const char* vfo;         // ST_VFO when F7 was pressed
    std::uint8_t selection;  // byte 10 of the frame a status read brings
    const char* keys;
    const char* expected;
    int windowsLeft;
};

using MemoryPopup = MemoryFixture;

TEST_F(MemoryPopup, KeysAgainstCommands) {
    const PopupCase cases[] = {
        {"store in memory mode sends nothing", "MEM", MEMORY_TAG, "s", "", 0},
        {"store one digit, tag abc", "A", VFO_A_TAG, "s7|abc|", "<07L~M~N~@", 0},
        {"store three characters: first and last", "A", VFO_A_TAG, "s123|x|", "<13A~@", 0},
        {"store nothing typed: channel 00", "A", VFO_A_TAG, "s|z|", "<00J~@", 0},
        {"tag C W blank 2", "A", VFO_A_TAG, "s1|CW 2|", "<01N~F~G~2~@", 0},
        {"tag of seven: no @", "A", VFO_A_TAG, "s1|abcdefg|", "<01L~M~N~O~P~Q~R~", 0},
        {"tag of nine: first seven, no @", "A", VFO_A_TAG, "s1|abcdefghi|", "<01L~M~N~O~P~Q~R~", 0},
        {"tag with a comma and leading blanks", "A", VFO_A_TAG, "s1|  ab,c|", "<01L~M~@", 0},
        {"store, empty tag abandons, clearing the radio's entry", "A", VFO_A_TAG, "s7||", "<07=", 1},
        {"recall", "A", VFO_A_TAG, "r23|", ":23", 0},
        {"recall in memory mode sends nothing", "MEM", MEMORY_TAG, "r", "", 0},
        {"recall, empty channel abandons", "A", VFO_A_TAG, "r|", "", 1},
        {"lock menu, every item", "A", VFO_A_TAG, "llugcq", "D;X<X:", 0},
        {"lock menu, Esc quits both", "A", VFO_A_TAG, "l^", "", 0},
        {"clear with a VFO selected", "A", VFO_A_TAG, "cq", "", 0},
        {"clear in memory mode", "MEM", MEMORY_TAG, "cq", "XD", 0},
        // After each tune the status is read again, and what comes next in
        // the menu judges memory mode by that new status.
        {"tune stays in the menu", "A", VFO_A_TAG, "ttq", "A\\A\\", 0},
        {"tune into memory mode, then clear", "A", MEMORY_TAG, "tcq", "A\\XD", 0},
        {"tune out of memory mode, then clear", "MEM", VFO_A_TAG, "tcq", "A\\", 0},
        {"tune into memory mode, then store", "A", MEMORY_TAG, "ts", "A\\", 0},
        {"tune out of memory mode, then recall", "MEM", VFO_A_TAG, "tr5|", "A\\:05", 0},
        {"alpha: channel, display on the tag", "A", VFO_A_TAG, "a12|net|", "\\:12X;B~P~E~@", 0},
        {"alpha: display on the date", "A", VFO_A_DATE, "a12|net|", "\\:12BBX;B~P~E~@", 0},
        {"alpha: display on the time", "A", VFO_A_TIME, "a5|n|", "\\:05BX;B~@", 0},
        {"alpha in memory mode: @, no channel", "MEM", MEMORY_TAG, "anet|", "\\@X;B~P~E~@", 0},
        {"alpha: the new status decides", "A", MEMORY_TAG, "anet|", "\\@X;B~P~E~@", 0},
        {"alpha, empty channel abandons", "A", VFO_A_TAG, "a|", "\\", 2},
        {"alpha, empty tag abandons, clearing the radio's entry", "A", VFO_A_TAG, "a1||", "\\:01X;=", 2},
        {"quit", "A", VFO_A_TAG, "q", "", 0},
        {"Esc quits", "A", VFO_A_TAG, "^", "", 0},
        {"manage, quit", "A", VFO_A_TAG, "mq", "", 0},
        {"manage, Esc", "A", VFO_A_TAG, "m^", "", 0},
    };
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.name);
        port.written.clear();
        pauser.at.clear();
        test::setSelection(status, c.vfo);
        FrameFields frame;
        frame.selection = c.selection;
        port.frame = makeFrame(frame);
        while (windows->windowCount > 0) ui::closeWindow(screen, *windows);

        EXPECT_TRUE(runWithKeys(typed(c.keys), [&] { memory::openMemoryPopup(ctx); }));
        EXPECT_EQ(sequence(), wire(c.expected));
        EXPECT_EQ(windows->windowCount, c.windowsLeft);
        EXPECT_EQ(keyboard.keys.left(), 0u);
    }
}

// Fills every cell with a different character and colour.
void pattern(platform::TextScreen& s) {
    for (int r = 1; r <= platform::TextScreen::ROWS; ++r)
        for (int c = 1; c <= platform::TextScreen::COLS; ++c)
            s.setCell(r, c,
                      {static_cast<std::uint8_t>(33 + (r * 7 + c) % 90), static_cast<std::uint8_t>((r * 3 + c) % 128)});
}

bool sameCells(const platform::TextScreen& a, const platform::TextScreen& b, int skipRow = 0) {
    for (int r = 1; r <= platform::TextScreen::ROWS; ++r)
        for (int c = 1; c <= platform::TextScreen::COLS; ++c)
            if (r != skipRow && !(a.cell(r, c) == b.cell(r, c))) return false;
    return true;
}

TEST_F(MemoryPopup, AbandonedEntryLeavesWindowsThatCloseNewestFirst) {
    pattern(screen);
    const platform::TextScreen before = screen;
    EXPECT_TRUE(runWithKeys(typed("a|"), [&] { memory::openMemoryPopup(ctx); }));
    ASSERT_EQ(windows->windowCount, 2);
    // The alpha window (row 10, column 5) is on top of the memory window.
    EXPECT_EQ(screen.text(11, 7, 18), "Enter Channel then");
    ui::closeWindow(screen, *windows);
    EXPECT_EQ(screen.cell(11, 7).ch, 0xDA);             // the memory window's corner
    EXPECT_EQ(screen.text(13, 12, 11), "Recall Mem ");  // and its menu, still shown
    ui::closeWindow(screen, *windows);
    EXPECT_TRUE(sameCells(screen, before, 5));  // row 5 holds the typed entry
}

TEST_F(MemoryPopup, EntriesAreTypedOnTheStatusFields) {
    EXPECT_TRUE(runWithKeys(typed("s42|ab|"), [&] { memory::openMemoryPopup(ctx); }));
    // seen[1] is the screen at the channel's first key, seen[4] at the tag's.
    ASSERT_GE(keyboard.seen.size(), 5u);
    EXPECT_EQ(keyboard.seen[1].text(5, 61, 2), "? ");
    EXPECT_EQ(keyboard.seen[1].cell(5, 61).attr, ui::colourAttr(11, 0));
    EXPECT_EQ(keyboard.seen[4].text(5, 63, 2), "42");
    EXPECT_EQ(keyboard.seen[4].text(5, 69, 8), "? ______");
    EXPECT_EQ(screen.text(5, 71, 2), "ab");
}

TEST_F(MemoryPopup, AlphaWindowInMemoryModeAsksOnlyForTheTag) {
    test::setSelection(status, "MEM");
    FrameFields frame;
    frame.selection = MEMORY_TAG;
    port.frame = makeFrame(frame);
    EXPECT_TRUE(runWithKeys(typed("a|"), [&] { memory::openMemoryPopup(ctx); }));
    EXPECT_EQ(screen.text(11, 7, 18), std::string(18, ' '));
    EXPECT_EQ(screen.text(12, 7, 15), "Enter Alpha Tag");
}

struct ManageFrame : MemoryFixture {
    platform::TextScreen picture;
    ManageFrame() {
        pattern(picture);
        writeBytes(dir / "paragon.bsv", platform::makeScreenImage(picture));
        ctx.screenImagePath = (dir / "paragon.bsv").string();
    }
};

TEST_F(ManageFrame, DisplayRunsOnBlueAndThePictureComesBack) {
    pattern(screen);
    EXPECT_TRUE(runWithKeys(typed("md||||"), [&] { memory::openMemoryPopup(ctx); }));
    EXPECT_EQ(windows->windowCount, 0);
    ASSERT_EQ(keyboard.seen.size(), 6u);
    EXPECT_EQ(keyboard.seen[2].text(1, 25, 20), "PARAGON MEMORY TABLE");
    EXPECT_EQ(keyboard.seen[2].cell(1, 1).attr, ui::colourAttr(14, 1));
    EXPECT_TRUE(sameCells(screen, picture));
}

TEST_F(ManageFrame, SaveReadsTheRadioThenTheMenuWritesTheFile) {
    // A radio that stays on channel 00: one channel read, one step, done.
    FrameFields frame;
    frame.digits = "0705000";
    frame.mode = 0x02;
    frame.filterOffset = 0x10;
    frame.selection = MEMORY_TAG;
    frame.tag = "WWV    ";
    port.frame = makeFrame(frame);
    EXPECT_TRUE(runWithKeys(typed("ms5asaved.dat|"), [&] { memory::openMemoryPopup(ctx); }));
    EXPECT_EQ(port.commands(), (std::vector<std::string>{"A", "0", "0", "\\", "[", "\\"}));
    EXPECT_EQ(table.channel(0), (memory::MemoryChannel{" 0 7", " 0 5 0 0 0", "WWV    ", "CW", ".50"}));
    const std::string record = memory::channelRecord(table.channel(0));
    EXPECT_EQ(bytesOf(dir / "saved.dat").substr(0, record.size()), record);
    EXPECT_TRUE(sameCells(screen, picture));
}

TEST_F(ManageFrame, FailureInsideBringsThePictureBackAndGoesToTheTrap) {
    try {
        keyboard.keys.add(typed("mrEx.dat|"));
        memory::openMemoryPopup(ctx);
        FAIL() << "drive E names no drive";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), platform::DISK_NOT_READY);
    }
    EXPECT_EQ(windows->windowCount, 0);
    EXPECT_TRUE(sameCells(screen, picture));
}

TEST_F(ManageFrame, EditorAndLoadRunInsideTheFrame) {
    store.setChannel(1, {" 1 4", " 0 0 0 0 0", "", "CW", "2.4"});
    EXPECT_TRUE(runWithKeys(typed("me1|34m"), [&] { memory::openMemoryPopup(ctx); }));
    EXPECT_EQ(table.channel(1).modeText, "AM");
    EXPECT_TRUE(sameCells(screen, picture));

    EXPECT_TRUE(runWithKeys(typed("mlM"), [&] { memory::openMemoryPopup(ctx); }));
    EXPECT_EQ(port.commands(), wire("=@14W00000MS<01@"));
    EXPECT_TRUE(sameCells(screen, picture));
}

// Where each manage item leads once its function is done: back to the main
// loop (the picture reloaded, no load/save menu on the way), or on to the
// load/save menu, which then waits for its choice.
TEST_F(ManageFrame, EachItemLeadsToTheMainLoopOrTheLoadSaveMenu) {
    std::string lines;
    for (int n = 0; n < memory::CHANNELS; ++n) lines += memory::channelRecord({});
    writeBytes(dir / "mems.dat", lines);
    struct Case {
        const char* name;
        const char* keys;
        bool loadSaveMenu;
    };
    const Case cases[] = {
        {"display", "md||||", false},
        {"save: the read, then the menu", "ms", true},
        {"retrieve: the file, then the menu", "mramems.dat|", true},
        {"load: the radio, then the menu", "ml", true},
        {"edit left with M", "me0|m", false},
        {"edit left with P", "me0|p", true},
    };
    const std::string title = std::string(24, ' ') + "MEMORY LOAD/SAVE MENU";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.clear();
        keyboard.seen.clear();
        EXPECT_EQ(runWithKeys(typed(c.keys), [&] { memory::openMemoryPopup(ctx); }), !c.loadSaveMenu);
        EXPECT_EQ(windows->windowCount, 0);
        if (c.loadSaveMenu) {
            EXPECT_EQ(trimmedRow(screen, 10), title);
        } else {
            EXPECT_TRUE(sameCells(screen, picture));
            for (const platform::TextScreen& seen : keyboard.seen) EXPECT_NE(trimmedRow(seen, 10), title);
        }
        EXPECT_EQ(keyboard.keys.left(), 0u);
    }
}

// A store or an alpha tag whose tag the operator left empty, against the
// simulated radio, which takes a tag until it is ended and has no time-out
// of its own: the program ends the entry, so the next pass's key (CW) is a
// key again, and channel 06 (USB) keeps its tag. A radio that times out at
// the status request comes to the same.
TEST_F(MemoryPopup, ATagLeftEmptyLeavesTheRadioTakingKeysAgain) {
    struct Case {
        const char* name;
        const char* keys;
        std::vector<sim::Fault> faults;
    } cases[] = {
        {"store", "s06||", {}},
        {"alpha", "a06||", {}},
        {"store, a radio that times out", "s06||", {{sim::FaultKind::TIME_OUT, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::InProcessRadio sim(sim::startingChannels(), c.faults);
        CountingPauser quiet;
        radio::Link simLink{sim.port, screen, quiet, std::chrono::milliseconds(0)};
        ui::PopupContext simUi{screen, keyboard, *windows, simLink, status};
        memory::MemoryContext simCtx{simUi, store, disk, drives, ""};
        radio::readCompleteStatus(simLink, status);
        EXPECT_TRUE(runWithKeys(typed(c.keys), [&] { memory::openMemoryPopup(simCtx); }));
        while (windows->windowCount > 0) ui::closeWindow(screen, *windows);

        radio::readCompleteStatus(simLink, status);  // the next pass
        simLink.sendCommand("P");
        radio::readCompleteStatus(simLink, status);
        EXPECT_EQ(status.mode, radio::Mode::CW);
        EXPECT_EQ(sim.radio.channels()[6].tag, "SSB 20 ");
    }
}

// F7, "Tune Mem", "Clear Mem", then Manage and "Save Memory to Disk", against
// the simulated radio, which starts on VFO A with channel 00 selected. The
// tune takes it into memory mode, so the clear empties channel 00 and the
// read of all channels starts from there without a second tune: on this
// radio, whose memory tune toggles, a second "A" would take it out of memory
// mode and the read would step the VFO.
TEST_F(ManageFrame, TuneThenClearAndSaveJudgeByTheRadioAfterTheTune) {
    sim::InProcessRadio sim(sim::startingChannels(), {{sim::FaultKind::TUNE_TOGGLES, 1, 0}});
    const sim::ChannelSet before = sim.radio.channels();
    CountingPauser quiet;
    radio::Link simLink{sim.port, screen, quiet, std::chrono::milliseconds(0)};
    ui::PopupContext simUi{screen, keyboard, *windows, simLink, status};
    memory::MemoryContext simCtx{simUi, store, disk, drives, ctx.screenImagePath};
    radio::readCompleteStatus(simLink, status);  // as the main pass left it
    ASSERT_FALSE(status.inMemoryMode());

    EXPECT_TRUE(runWithKeys(typed("tcmsM"), [&] { memory::openMemoryPopup(simCtx); }));

    const std::vector<std::string> cmds = sim.port.commands();
    EXPECT_EQ(std::vector<std::string>(cmds.begin(), cmds.begin() + std::min<std::size_t>(9, cmds.size())),
              (std::vector<std::string>{"\\", "A", "\\", "X", "D", "0", "0", "\\", "["}));
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "A"), 1);
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "["), memory::CHANNELS);
    EXPECT_TRUE(sim.radio.memoryMode());
    EXPECT_FALSE(sim.radio.channels()[0].filled);

    // Every channel as the radio holds it; the cleared one reads back as what
    // the radio shows for an empty channel, VFO A with a blank tag.
    EXPECT_EQ(table.channel(0), (memory::MemoryChannel{" 1 4", " 2 0 0 0 0", "       ", "USB", "2.4"}));
    EXPECT_EQ(table.channel(8), (memory::MemoryChannel{" 1 4", " 0 8 0 0 0", "RTTY 20", "RTTY", ".50"}));
    for (int n = 1; n < memory::CHANNELS; ++n) {
        const sim::Channel& ch = before[static_cast<std::size_t>(n)];
        EXPECT_EQ(table.channel(n).alphaTag, ch.filled ? ch.tag : "       ") << n;
    }
    EXPECT_EQ(windows->windowCount, 0);
    EXPECT_TRUE(sameCells(screen, picture));
}

}  // namespace
}  // namespace paragon::test
