// popups_test.cpp - the operator's keys in each pop-up against the commands
// on the wire, where the marker stands after each choice, and what is left
// on the screen and the stack.
#include <functional>

#include "platform/failure.h"
#include "ui_fixture.h"

namespace paragon::test {
namespace {

using Commands = std::vector<std::string>;

// One row of a menu's table: the scripted keys, every command expected on the wire in order, and
// where the marker must stand when the keys run out. A marked value of 0 also tells check() that
// the pop-up must have returned by itself.
struct MenuCase {
    std::vector<std::string> keys;
    Commands sent;
    int marked;  // the item marked while the menu waits for more, 0 once it has closed
};

// Drives the pop-ups through the fixture's shared context, so the port's record, the window stack
// and the radio status carry over from one case to the next within a test unless they are reset.
struct Popups : UiFixture {
    // One case on a fresh radio link; checks the wire, the marker and the stack.
    void check(const MenuCase& c, const std::function<void()>& popup, int top, int items, int markerCol) {
        // A case that ends waiting for a key leaves its window on the stack, because the exhausted
        // script throws out of the pop-up. Without this reset the next such case would count two
        // windows instead of one.
        port.written.clear();
        windows->windowCount = 0;
        const bool closed = runWithKeys(c.keys, popup);
        EXPECT_EQ(port.commands(), c.sent);
        EXPECT_EQ(closed, c.marked == 0);
        EXPECT_EQ(windows->windowCount, closed ? 0 : 1);
        if (!closed) {
            // Only a menu still waiting has a marker to read; closing the window takes it off the
            // screen.
            EXPECT_EQ(markedItem(top, items, markerCol), c.marked);
        }
    }
};

// Names a failing case in the trace. Printable keys appear as typed; control and extended keys
// appear as the number of their last byte in angle brackets, so that arrows can be told apart.
std::string keysText(const std::vector<std::string>& keys) {
    std::string out;
    for (const auto& k : keys) out += (k.size() == 1 && k[0] >= ' ') ? k : "<" + std::to_string(k.back()) + ">";
    return out;
}

// A choice sends its commands and the menu stays open with the marker on the chosen item; only Esc
// or the last item closes it. Four Ups from item 2 pass 1, 8 and 7 to reach 6, where Enter sends
// "L".
TEST_F(Popups, ModeMenu) {
    const MenuCase cases[] = {
        {{}, {}, 2},  // opens on CW
        {{"u"}, {"O"}, 3},
        {{"r"}, {"X", "P"}, 7},  // RTTY: CW after the function prefix
        {{"t", "c", "l", "a", "f"}, {"Q", "P", "N", "M", "L"}, 6},
        {{DOWN, ENTER}, {"O"}, 3},
        {{ESC}, {}, 0},
        {{"u", ESC}, {"O"}, 0},
        {{UP, UP, UP, UP, ENTER}, {"L"}, 6},  // CW, Tune, Quit, RTTY, FM
        {{"q"}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(keysText(c.keys));
        check(
            c, [&] { ui::openModePopup(ctx); }, 10, 8, 9);
    }
}

TEST_F(Popups, ModeMenuStartsOnCwAtEveryVisit) {
    ASSERT_TRUE(runWithKeys({"f", ESC}, [&] { ui::openModePopup(ctx); }));
    // The first visit left the marker on FM, item 6. This one gets no keys, so it must still be
    // open, at item 2, when the cells are read.
    ASSERT_FALSE(runWithKeys({}, [&] { ui::openModePopup(ctx); }));
    EXPECT_EQ(markedItem(10, 8, 9), 2);
    EXPECT_EQ(screen.cell(12, 9), (platform::Cell{205, 31}));
    EXPECT_EQ(screen.cell(11, 11), (platform::Cell{'T', 30}));
}

// The digits act as first letters here. Up from item 1 wraps to item 6, and Enter there closes the
// menu without sending anything.
TEST_F(Popups, FilterMenu) {
    const MenuCase cases[] = {
        {{}, {}, 1},
        {{"3"}, {"T"}, 3},
        {{"1", "2", "3", "4", "5"}, {"R", "S", "T", "U", "V"}, 5},
        {{DOWN, ENTER}, {"S"}, 2},
        {{UP}, {}, 6},
        {{UP, ENTER}, {}, 0},
        {{"5", ESC}, {"V"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(keysText(c.keys));
        check(
            c, [&] { ui::openFilterPopup(ctx); }, 10, 6, 7);
    }
}

// The display counts its "B" presses from the recorded selection, which
// each choice moves on, so one visit stays right without a status read.
TEST_F(Popups, AuxDisplayMenuCountsFromTheRecordedSelection) {
    // The selection goes round in three steps: from TIME, "d" takes two presses and "t" then takes
    // one more to come back. A further "t" finds TIME already recorded and sends nothing.
    const MenuCase cases[] = {
        {{}, {}, 1},
        {{"d"}, {"B", "B"}, 3},
        {{"d", "t"}, {"B", "B", "B"}, 1},
        {{"d", "t", "t"}, {"B", "B", "B"}, 1},
        {{"a"}, {"B"}, 2},
        {{"t"}, {}, 1},
        {{DOWN, DOWN, ENTER, ESC}, {"B", "B"}, 0},
        {{ESC}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(keysText(c.keys));
        // Each choice changes the recorded selection, so it is put back for every case. Otherwise
        // the case after {"d"} would start on DATE and send one "B" where three are expected.
        test::setSelection(status, "A", radio::AuxDisplay::TIME);
        check(
            c, [&] { ui::openAuxDisplayPopup(ctx); }, 10, 4, 13);
    }
    test::setSelection(status, "A", radio::AuxDisplay::TIME);
    ASSERT_TRUE(runWithKeys({"d", ESC}, [&] { ui::openAuxDisplayPopup(ctx); }));
    EXPECT_EQ(status.auxDisplay, radio::AuxDisplay::DATE);
}

// Each choice is sent even when it repeats the last one, so Enter twice on item 1 gives "F" twice,
// unlike the display menu, which skips a selection already made.
TEST_F(Popups, VfoMenu) {
    const MenuCase cases[] = {
        {{}, {}, 1},
        {{"c"}, {"F"}, 1},
        {{"v"}, {"E"}, 2},
        {{"s", "s"}, {"J", "J"}, 3},
        {{ENTER, ENTER}, {"F", "F"}, 1},
        {{ESC}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(keysText(c.keys));
        check(
            c, [&] { ui::openVfoPopup(ctx); }, 10, 4, 7);
    }
}

// Choices differ in whether they end the menu: "d", "e" and "u" send and stay, while "r", "s", "t"
// and "f" send and close. In {"u", "r"} the first gives "X", "Z" and the second gives "H" and
// closes.
TEST_F(Popups, AuxFunctionsMenu) {
    const MenuCase cases[] = {
        {{ENTER}, {"H"}, 0},
        {{"d"}, {"=", "X", "Y"}, 6},  // stays, marker on the item
        {{"d", ENTER}, {"=", "X", "Y", "=", "X", "Y"}, 6},
        {{"e", "u", "q"}, {"X", ">", "X", "Z"}, 0},
        {{UP}, {}, 8},
        {{UP, ENTER}, {}, 0},
        {{"s"}, {"X", "W"}, 0},
        {{"t"}, {"I"}, 0},
        {{"f"}, {"G"}, 0},
        {{"u", "r"}, {"X", "Z", "H"}, 0},
        {{ESC}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(keysText(c.keys));
        check(
            c, [&] { ui::openAuxFunctionsPopup(ctx); }, 10, 8, 11);
    }
}

TEST_F(Popups, FrequencyEntry) {
    struct Case {
        std::string vfo;
        std::vector<std::string> keys;
        Commands sent;
    };
    // An entry is framed by "@" with "W" for the decimal point, and "=" comes first when the
    // selection is MEM. At most four decimals go out, so 14.250000 ends in 2500; leading blanks
    // are skipped and the comma ends the number. An empty line sends nothing, not even the "=".
    const Case cases[] = {
        {"A", {ENTER}, {}},
        {"MEM", {ENTER}, {}},
        {"A", chars("14.2345") + std::vector{ENTER}, {"@", "1", "4", "W", "2", "3", "4", "5", "@"}},
        {"MEM", chars("14.2345") + std::vector{ENTER}, {"=", "@", "1", "4", "W", "2", "3", "4", "5", "@"}},
        {"A", chars("14.250000") + std::vector{ENTER}, {"@", "1", "4", "W", "2", "5", "0", "0", "@"}},
        {"B", chars("   7.1, 8") + std::vector{ENTER}, {"@", "7", "W", "1", "@"}},
        {"A", chars("14.2") + std::vector{BACKSPACE} + chars("3") + std::vector{ENTER}, {"@", "1", "4", "W", "3", "@"}},
        {"A", chars("9") + std::vector{ESC, ENTER}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(keysText(c.keys));
        port.written.clear();
        test::setSelection(status, c.vfo);
        ASSERT_TRUE(runWithKeys(c.keys, [&] { ui::openFrequencyPopup(ctx); }));
        EXPECT_EQ(port.commands(), c.sent);
        EXPECT_EQ(windows->windowCount, 0);
    }
}

TEST_F(Popups, FrequencyEntryScreen) {
    ASSERT_FALSE(runWithKeys(chars("14"), [&] { ui::openFrequencyPopup(ctx); }));
    EXPECT_EQ(screen.text(11, 8, 22), "Enter Frequency in MHz");
    EXPECT_EQ(screen.cell(11, 8).attr, 78);
    EXPECT_EQ(screen.cell(9, 5), (platform::Cell{218, 75}));
    EXPECT_EQ(screen.text(5, 42, 16), "? 14____________");
    for (int c = 42; c <= 57; ++c) EXPECT_EQ(screen.cell(5, c).attr, 11) << c;
    EXPECT_EQ(screen.cell(5, 58), (platform::Cell{' ', 7}));
    EXPECT_EQ(screen.cursorRow(), 5);
    // The field starts at column 42; two cells of prompt and two typed digits put the cursor on
    // 46.
    EXPECT_EQ(screen.cursorCol(), 46);
}

TEST_F(Popups, RateEntry) {
    // Anything outside 1 to 100, or not a number, gives 1, and 2.6 rounds to 3. The row 65636
    // guards the order of the steps: cut to 16 bits before the range check, it would become 100
    // and be accepted.
    const std::pair<std::string, int> cases[] = {
        {"0", 1},     {"101", 1}, {"-5", 1},    {"", 1},      {"abc", 1},   {"2.6", 3},
        {"100", 100}, {"1", 1},   {"  42", 42}, {"99999", 1}, {"65636", 1}, {"-65535", 1},
    };
    for (const auto& [line, rate] : cases) {
        SCOPED_TRACE(line);
        // No row expects 50, so a pop-up that left the rate untouched would fail on every line.
        std::int16_t VFO_RATE = 50;
        ASSERT_TRUE(runWithKeys(chars(line) + std::vector{ENTER}, [&] { ui::openRatePopup(ctx, VFO_RATE); }));
        EXPECT_EQ(VFO_RATE, rate);
        EXPECT_EQ(windows->windowCount, 0);
    }
    EXPECT_TRUE(port.written.empty());  // nothing goes to the radio
}

TEST_F(Popups, RateEntryScreen) {
    // The pattern holds no blanks, so the spaces found after the typed digit must have been
    // written by the pop-up.
    fillPattern(screen);
    std::int16_t VFO_RATE = 1;
    ASSERT_FALSE(runWithKeys(chars("7"), [&] { ui::openRatePopup(ctx, VFO_RATE); }));
    EXPECT_EQ(screen.text(12, 7, 20), "Enter VFO rate 1-100");
    EXPECT_EQ(screen.cell(12, 7).attr, 43);
    EXPECT_EQ(screen.cell(10, 5), (platform::Cell{218, 47}));
    EXPECT_EQ(screen.text(5, 42, 17), "VFO rate=7       ");
    EXPECT_EQ(screen.cell(5, 58), (platform::Cell{' ', 11}));
    EXPECT_EQ(screen.cursorCol(), 52);
}

// A failure on the line ends the pop-up where it stood: its window stays on
// the screen and on the stack for Esc at the main screen to close.
TEST_F(Popups, FailureLeavesTheWindowOpen) {
    // Accepts every write and fails on the first read, so the exception arises when the link waits
    // for the radio's answer, after the window has been opened.
    struct DeadPort : platform::Port {
        void write(std::string_view) override {}
        void discardInput() override {}
        std::uint8_t readByte() override { throw platform::Failure(platform::DEVICE_TIMEOUT, "no radio"); }
    } dead;
    radio::Link deadLink{dead, screen, pauser, std::chrono::milliseconds(0)};
    ui::PopupContext deadCtx{screen, keyboard, *windows, deadLink, status};
    keyboard.add({"u"});
    EXPECT_THROW(ui::openModePopup(deadCtx), platform::Failure);
    EXPECT_EQ(windows->windowCount, 1);
    EXPECT_EQ(screen.cell(10, 6).ch, 218);
    // The second pop-up opens over the window the first one left, so its own failure brings the
    // count to 2.
    keyboard.add(chars("7.1") + std::vector{ENTER});
    EXPECT_THROW(ui::openFrequencyPopup(deadCtx), platform::Failure);
    EXPECT_EQ(windows->windowCount, 2);
}

// With the stack full a pop-up owns no window: it shows the message, reads
// no key, sends nothing and leaves the other windows as they are.
TEST_F(Popups, WithTheStackFullAPopupDoesNothing) {
    // Small windows reach the limit on their number before the save area runs out, as each
    // successful opening here confirms.
    for (int i = 0; i < ui::MAX_WINDOWS; ++i) ASSERT_TRUE(ui::openWindow(screen, *windows, {20, 40, 3, 3, 27, 31}));
    std::int16_t VFO_RATE = 9;
    const std::vector<std::function<void()>> popups = {
        [&] { ui::openFrequencyPopup(ctx); },    [&] { ui::openModePopup(ctx); },
        [&] { ui::openFilterPopup(ctx); },       [&] { ui::openRatePopup(ctx, VFO_RATE); },
        [&] { ui::openAuxDisplayPopup(ctx); },   [&] { ui::openVfoPopup(ctx); },
        [&] { ui::openAuxFunctionsPopup(ctx); },
    };
    for (const auto& popup : popups) {
        // The message is written at the cursor, which then moves to the start of the next line, so
        // it is put back for each pop-up.
        screen.locate(3, 1);
        ASSERT_TRUE(runWithKeys({"1", ENTER}, popup));
        EXPECT_EQ(screen.text(3, 1, 17), "TOO MANY WINDOWS!");
        EXPECT_EQ(keyboard.left(), 2u);
        // The two unread keys are dropped; otherwise the next pop-up would find four left.
        keyboard = ScriptedKeyboard{};
    }
    EXPECT_EQ(windows->windowCount, ui::MAX_WINDOWS);
    EXPECT_EQ(VFO_RATE, 9);
    EXPECT_TRUE(port.written.empty());
}

}  // namespace
}  // namespace paragon::test
