// screens_test.cpp - the full-screen memory screens read back from the grid:
// the table pages, the load/save menu, and the editor with its channel
// screen, channel number, frequency, tag, mode and filter entries.
#include "memory/typed_frequency.h"
#include "memory_fixture.h"
#include "memory_screens/display.h"
#include "memory_screens/editor.h"
#include "memory_screens/manage_menus.h"

namespace paragon::test {
namespace {

using memory::EditorExit;
using memory::MemoryChannel;

using TablePages = MemoryFixture;

TEST_F(TablePages, EmptyAndFullChannelsInTheirColumns) {
    store.setChannel(5, radioChannel());
    store.setChannel(23, {" 0 7", " 0 5 0 0 0", "WWV    ", "AM", "6.0"});
    EXPECT_TRUE(runWithKeys(typed("x||||"), [&] { memory::showMemoryTable(screen, keyboard, store); }));
    // Keys other than Enter are read and ignored: page 1 was seen twice.
    ASSERT_EQ(keyboard.seen.size(), 5u);
    const platform::TextScreen& page1 = keyboard.seen[1];
    EXPECT_EQ(page1.text(1, 25, 20), "PARAGON MEMORY TABLE");
    EXPECT_EQ(trimmedRow(page1, 3), "MEMORY NO.    FREQUENCY    ALPHA TAG     MODE      CRYSTAL FILTER");
    EXPECT_EQ(trimmedRow(page1, 4), " 0");
    // Number form, six blanks, the frequency from column 10, then the zones.
    EXPECT_EQ(page1.text(9, 1, 9), " 5       ");
    EXPECT_EQ(page1.text(9, 10, 15), " 1 4. 2 5 0 0 0");
    EXPECT_EQ(page1.text(9, 25, 4), "    ");
    EXPECT_EQ(page1.text(9, 29, 14), "NET           ");
    EXPECT_EQ(page1.text(9, 43, 14), "USB           ");
    EXPECT_EQ(trimmedRow(page1, 9).substr(56), "2.4");
    EXPECT_EQ(trimmedRow(page1, 10), " 6");
    EXPECT_EQ(trimmedRow(page1, 23), " 19");
    EXPECT_EQ(page1.text(24, 25, 26), "PRESS RETURN FOR NEXT PAGE");

    const platform::TextScreen& page2 = keyboard.seen[2];
    EXPECT_EQ(trimmedRow(page2, 4), " 20");
    EXPECT_EQ(page2.text(7, 1, 10), " 23       ");
    EXPECT_EQ(page2.text(7, 11, 15), " 0 7. 0 5 0 0 0");
    EXPECT_EQ(page2.text(7, 29, 7), "WWV    ");
    EXPECT_EQ(page2.text(7, 43, 2), "AM");
    EXPECT_EQ(trimmedRow(page2, 7).substr(56), "6.0");

    const platform::TextScreen& page4 = keyboard.seen[4];
    EXPECT_EQ(trimmedRow(page4, 4), " 60");
    EXPECT_EQ(trimmedRow(page4, 7), " 63");
    EXPECT_EQ(trimmedRow(page4, 8), "");
    EXPECT_EQ(page1.cell(9, 29).attr, screen.currentAttr());
}

TEST_F(TablePages, LongTagPushesModeAndFilterOneZoneRight) {
    store.setChannel(0, {" 1 4", " 2 5 0 0 0", "A TAG FROM FILE", "USB", "2.4"});
    store.setChannel(1, radioChannel());
    EXPECT_FALSE(runWithKeys({}, [&] { memory::showMemoryTable(screen, keyboard, store); }));
    EXPECT_EQ(screen.text(4, 29, 15), "A TAG FROM FILE");
    EXPECT_EQ(screen.text(4, 44, 13), std::string(13, ' '));
    EXPECT_EQ(screen.text(4, 57, 3), "USB");
    // No zone at column 71: the filter goes on at the start of the next row.
    EXPECT_EQ(trimmedRow(screen, 5), "2.4");
    EXPECT_EQ(screen.text(6, 1, 3), " 1 ");
}

using LoadSaveMenu = MemoryFixture;

// The choices run from 1 to 5, so "6" is just past the end, and a function key must be refused in
// the same way. The small "m" leaves the menu as "M" does.
TEST_F(LoadSaveMenu, WrongKeysGetTheMessageThenThePromptAgain) {
    std::vector<std::string> keys = typed("6");
    keys.push_back(key::function(3));
    keys.push_back("m");
    EXPECT_TRUE(runWithKeys(keys, [&] { memory::memoryMenuScreen(ctx); }));
    ASSERT_EQ(keyboard.seen.size(), 3u);
    const platform::TextScreen& first = keyboard.seen[0];
    EXPECT_EQ(first.text(10, 25, 21), "MEMORY LOAD/SAVE MENU");
    EXPECT_EQ(first.text(12, 25, 24), "1---DISPLAY MEMORY TABLE");
    EXPECT_EQ(first.text(16, 25, 29), "5---SAVE MEMORY TABLE TO DISK");
    EXPECT_EQ(first.text(18, 25, 23), "M---RETURN TO MAIN MENU");
    EXPECT_EQ(first.text(20, 25, 24), "SELECT DESIRED FUNCTION?");
    // After "6": the message with its blanks, the pause, the prompt over it.
    EXPECT_EQ(keyboard.seen[1].text(20, 25, 33), "SELECT DESIRED FUNCTION?         ");
    // One pause for each of the two wrong keys, none for the "m".
    EXPECT_EQ(pauser.at.size(), 2u);
}

// Key 0 picks the display, keys 1 to 4 turn its four pages, "x" is key 5, "P" key 6 and "M" key 7.
// Those are the indexes into seen below.
TEST_F(LoadSaveMenu, DisplayThenPBringsTheMenuBack) {
    EXPECT_TRUE(runWithKeys(typed("1||||xPM"), [&] { memory::memoryMenuScreen(ctx); }));
    // At "x" and "P" the last page and its prompt are still on the screen.
    ASSERT_EQ(keyboard.seen.size(), 8u);
    EXPECT_EQ(keyboard.seen[5].text(24, 25, 34), "PRESS P TO RETURN TO PREVIOUS MENU");
    EXPECT_EQ(trimmedRow(keyboard.seen[6], 4), " 60");
    EXPECT_EQ(keyboard.seen[7].text(10, 25, 21), "MEMORY LOAD/SAVE MENU");
}

TEST_F(LoadSaveMenu, EditorLeftWithMReturnsFromTheMenu) {
    // "2" opens the editor and "0|" takes channel 0. Its "M" must leave the menu as well: if the
    // menu came back, the script would run out and the result would be false.
    EXPECT_TRUE(runWithKeys(typed("20|M"), [&] { memory::memoryMenuScreen(ctx); }));
    // "P" goes back only as far as the load/save menu, which then needs its own "m".
    EXPECT_TRUE(runWithKeys(typed("20|Pm"), [&] { memory::memoryMenuScreen(ctx); }));
}

// The editor over one script of keys; at(prefix) is the screen the
// operator saw when the key after those of the prefix was read.
struct Editor : MemoryFixture {
    EditorExit exit{};
    std::string keysRun;
    bool run(std::string_view keys) {
        keysRun = keys;
        return runWithKeys(typed(keys), [&] { exit = memory::runEditor(screen, keyboard, link, store); });
    }
    const platform::TextScreen& at(std::string_view prefix) const {
        EXPECT_EQ(keysRun.substr(0, prefix.size()), prefix);
        std::size_t i = typed(prefix).size();
        EXPECT_LT(i, keyboard.seen.size());
        return i < keyboard.seen.size() ? keyboard.seen[i] : screen;
    }
};

TEST_F(Editor, ChannelNumbers) {
    struct Case {
        const char* typed;
        const char* number;  // the number form at row 10, column 1
        int wrong;           // messages before the channel is taken
    };
    // The leading number counts and the rest is dropped: "12.4" gives 12, " 23,4" gives 23, and
    // text without a number gives 0. Values outside 0 to 63 are asked for again, including one far
    // too long for an integer, which must not wrap round into the range.
    const Case cases[] = {
        {"5|", " 5 ", 0},      {"|", " 0 ", 0},       {"ab|", " 0 ", 0},
        {"64|7|", " 7 ", 1},   {"-1|63|", " 63 ", 1}, {"99999999999999999999|12.4|", " 12 ", 1},
        {" 23,4|", " 23 ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The cases share one fixture, so the pauses must be counted afresh for each.
        pauser.at.clear();
        keyboard.seen.clear();
        EXPECT_FALSE(run(c.typed));
        const std::string number = c.number;
        EXPECT_EQ(screen.text(10, 1, static_cast<int>(number.size()) + 1), number + " ");
        EXPECT_EQ(screen.text(10, 15, 12), "MEMORY EMPTY");
        EXPECT_EQ(static_cast<int>(pauser.at.size()), c.wrong);
    }
}

TEST_F(Editor, WrongChannelMessage) {
    std::string shown;
    test::WatchingPauser watch;
    radio::Link watched{port, screen, watch, std::chrono::milliseconds(0)};
    watch.onPause = [&] { shown = screen.text(5, 25, 40); };
    EXPECT_FALSE(runWithKeys(typed("64|"), [&] { memory::runEditor(screen, keyboard, watched, store); }));
    EXPECT_EQ(shown, "WRONG MEMORY NUMBER, TRY AGAIN          ");
    EXPECT_EQ(keyboard.seen[0].text(5, 25, 29), "ENTER MEMORY NUMBER (00-63)? ");
    EXPECT_EQ(screen.text(5, 25, 40), "ENTER MEMORY NUMBER (00-63)?            ");
}

TEST_F(Editor, ChannelScreenUnderBothTitles) {
    store.setChannel(9, radioChannel());
    EXPECT_FALSE(run("9|N12|2abc|N12|"));
    const platform::TextScreen& nine = at("9|");
    EXPECT_EQ(nine.text(7, 25, 19), "CURRENT VALUES ARE:");
    EXPECT_EQ(trimmedRow(nine, 9), "MEMORY NO.    FREQUENCY    ALPHA TAG     MODE      CRYSTAL FILTER");
    EXPECT_EQ(nine.text(10, 1, 9), " 9       ");
    EXPECT_EQ(nine.text(10, 10, 15), " 1 4. 2 5 0 0 0");
    EXPECT_EQ(nine.text(10, 29, 7), "NET    ");
    EXPECT_EQ(nine.text(10, 43, 3), "USB");
    EXPECT_EQ(nine.text(10, 57, 3), "2.4");
    EXPECT_EQ(nine.text(12, 25, 16), "MEMORY EDIT MENU");
    EXPECT_EQ(nine.text(14, 30, 13), "1---FREQUENCY");
    EXPECT_EQ(nine.text(17, 30, 18), "4---CRYSTAL FILTER");
    EXPECT_EQ(nine.text(19, 30, 23), "M---RETURN TO MAIN MENU");
    EXPECT_EQ(nine.text(20, 30, 23), "N---NEXT MEMORY TO EDIT");
    EXPECT_EQ(nine.text(21, 30, 31), "P---GO TO MEMORY LOAD/SAVE MENU");
    EXPECT_EQ(nine.text(23, 25, 23), "SELECT ITEM TO EDIT    ");

    // An empty channel: "MEMORY EMPTY" until something is changed, then
    // its line in full, with a lone point where the frequency would be.
    EXPECT_EQ(trimmedRow(at("9|N12|"), 10), " 12           MEMORY EMPTY");
    const platform::TextScreen& changed = at("9|N12|2abc|");
    EXPECT_EQ(changed.text(7, 25, 15), "NEW VALUES ARE:");
    EXPECT_EQ(trimmedRow(changed, 10), " 12      .                  abc");
    EXPECT_TRUE(table.isEmpty(12));
    EXPECT_EQ(trimmedRow(screen, 10), " 12           MEMORY EMPTY");
}

TEST_F(Editor, FrequencyTexts) {
    struct Case {
        const char* typed;
        bool accepted;
        const char* mhz;
        const char* fraction;
    };
    // Both texts have a blank before each digit: two for the megahertz, filled with 0 on the left,
    // and five for the fraction, filled on the right. Further digits are cut off, not rounded, so
    // .2555555 gives 25555. A letter counts as 0, so "1a.2b" reads as 10.20. Three megahertz
    // digits, a second point or an empty text are refused.
    const Case cases[] = {
        {"14.25", true, " 1 4", " 2 5 0 0 0"},
        {"7.1", true, " 0 7", " 1 0 0 0 0"},
        {".5", true, " 0 0", " 5 0 0 0 0"},
        {"14.2555555", true, " 1 4", " 2 5 5 5 5"},
        {"1a.2b", true, " 1 0", " 2 0 0 0 0"},
        {"14.", true, " 1 4", " 0 0 0 0 0"},
        {"145.5", false, "", ""},
        {"1.2.3", false, "", ""},
        // Without a point: whole megahertz.
        {"14", true, " 1 4", " 0 0 0 0 0"},
        {"7", true, " 0 7", " 0 0 0 0 0"},
        {"145", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string mhz = "unchanged";
        std::string fraction = "unchanged";
        EXPECT_EQ(memory::frequencyTexts(c.typed, mhz, fraction), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(mhz, c.mhz);
            EXPECT_EQ(fraction, c.fraction);
        }
    }
}

TEST_F(Editor, FrequencyEditAsksAgainAndKeepsOnEmpty) {
    store.setChannel(3, radioChannel());
    EXPECT_FALSE(run("3|1145.5|7.1|N4|1|"));
    EXPECT_EQ(at("3|1").text(20, 20, 26), "ENTER FREQUENCY IN MHZ: ? ");
    EXPECT_EQ(at("3|1145.5|").text(20, 20, 26), "ENTER FREQUENCY IN MHZ: ? ");  // asked again
    EXPECT_EQ(table.channel(3).mhzText, " 0 7");
    EXPECT_EQ(table.channel(3).fractionText, " 1 0 0 0 0");
    EXPECT_EQ(table.channel(3).alphaTag, "NET    ");
    EXPECT_EQ(at("3|1145.5|7.1|").text(7, 25, 15), "NEW VALUES ARE:");
    // Enter alone: nothing changes, and the title says so.
    EXPECT_EQ(table.channel(4), MemoryChannel{});
    EXPECT_EQ(screen.text(7, 25, 19), "CURRENT VALUES ARE:");
    EXPECT_EQ(screen.text(10, 15, 12), "MEMORY EMPTY");
}

// What the radio cannot tune is asked for again, as a malformed frequency is;
// the edges of its range are taken.
TEST_F(Editor, AFrequencyTheRadioCannotTuneIsAskedForAgain) {
    store.setChannel(3, radioChannel());
    EXPECT_FALSE(run("3|131|99.9|0|30|.09|.1|129.99999|"));
    for (const char* prefix : {"3|131|", "3|131|99.9|", "3|131|99.9|0|", "3|131|99.9|0|30|", "3|131|99.9|0|30|.09|"})
        EXPECT_EQ(at(prefix).text(20, 20, 26), "ENTER FREQUENCY IN MHZ: ? ") << prefix;
    EXPECT_EQ(at("3|131|99.9|0|30|.09|.1|").text(10, 10, 15), " 0 0. 1 0 0 0 0");
    EXPECT_EQ(table.channel(3).mhzText, " 2 9");
    EXPECT_EQ(table.channel(3).fractionText, " 9 9 9 9 9");
}

TEST_F(Editor, TagModeAndFilter) {
    // Eight characters are one too many, so the tag is asked for again and not cut to seven.
    EXPECT_FALSE(run("8|2abcdefgh|abcdefg|"));
    EXPECT_EQ(table.channel(8).alphaTag, "abcdefg");
    EXPECT_EQ(at("8|2abcdefgh|").text(20, 20, 38), "ENTER ALPHA TAG (UP TO 7 CHARACTERS)? ");
    // Leading blanks are dropped and the entry ends at the comma, so "  x,y" is stored as "x".
    EXPECT_FALSE(run("8|2  x,y|"));
    EXPECT_EQ(table.channel(8).alphaTag, "x");
    // Enter alone clears the tag, unlike in the frequency entry, where it keeps the old value.
    EXPECT_FALSE(run("8|2|"));
    EXPECT_EQ(table.channel(8).alphaTag, "");

    pauser.at.clear();
    keyboard.seen.clear();
    // "3" opens the mode menu, "7" is one past its six choices, and "6" is then taken without
    // Enter.
    EXPECT_FALSE(run("8|376"));
    const platform::TextScreen& menu = at("8|3");
    EXPECT_EQ(menu.text(5, 30, 16), "MODE SELECT MENU");
    EXPECT_EQ(menu.text(8, 30, 6), "1---CW");
    EXPECT_EQ(menu.text(13, 30, 8), "6---RTTY");
    EXPECT_EQ(menu.text(15, 25, 19), "SELECT DESIRED MODE");
    // After the wrong "7": the prompt alone again, the message gone.
    EXPECT_EQ(at("8|37").text(15, 25, 33), "SELECT DESIRED MODE              ");
    EXPECT_EQ(pauser.at.size(), 1u);
    EXPECT_EQ(table.channel(8).modeText, "RTTY");
    // A mode does not make the channel count as filled either; the filter chosen in the next run
    // does.
    EXPECT_TRUE(table.isEmpty(8));

    keyboard.seen.clear();
    EXPECT_FALSE(run("8|44"));
    const platform::TextScreen& filters = at("8|4");
    EXPECT_EQ(filters.text(5, 25, 26), "CRYSTAL FILTER SELECT MENU");
    EXPECT_EQ(filters.text(11, 30, 11), "4---.50 KHZ");
    EXPECT_EQ(filters.text(15, 25, 23), "SELECT DESIRED FILTER  ");
    EXPECT_EQ(table.channel(8).filterText, ".50");
    EXPECT_FALSE(table.isEmpty(8));
    EXPECT_EQ(screen.text(10, 57, 3), ".50");
}

TEST_F(Editor, WaysOut) {
    EXPECT_TRUE(run("1|9M"));
    EXPECT_EQ(exit, EditorExit::toMainLoop);
    // "9" was a wrong key: message, pause, the prompt again.
    EXPECT_EQ(pauser.at.size(), 1u);
    EXPECT_EQ(at("1|9").text(23, 25, 33), "SELECT ITEM TO EDIT              ");
    EXPECT_TRUE(run("2|p"));
    EXPECT_EQ(exit, EditorExit::toLoadSaveMenu);
    // "N" stays inside the editor and asks for another number, so this script runs out and no way
    // out is reported.
    EXPECT_FALSE(run("2|n"));
    EXPECT_EQ(screen.text(5, 25, 29), "ENTER MEMORY NUMBER (00-63)? ");
}

}  // namespace
}  // namespace paragon::test
