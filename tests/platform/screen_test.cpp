// screen_test.cpp - the 80 x 25 text screen grid: teletype output with its
// wrap, scroll and print zones, the colour attribute, and direct cell writes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace paragon::platform {
namespace {

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST(TextScreen, WrapsAtColumn80WhenTheNextCharacterComes) {
    TextScreen s;
    s.print(std::string(80, 'a'));
    EXPECT_EQ(s.cursorRow(), 1) << "the wrap waits for the next character";
    // After 80 characters the wrap is still pending, and newLine uses it up: the cursor goes to
    // row 2 once. Were both carried out, b would land in row 3.
    s.newLine();
    s.print("b");
    EXPECT_EQ(s.rowText(2), "b" + blanks(79)) << "80 characters and a new line are one line break";
    EXPECT_EQ(s.rowText(3), blanks(80));

    s.locate(5, 79);
    // x and y fill columns 79 and 80, and only z sets off the wrap, landing in row 6, column 1.
    s.print("xyz");
    EXPECT_EQ(s.text(5, 79, 2), "xy");
    EXPECT_EQ(s.text(6, 1, 2), "z ");
    EXPECT_EQ(s.cursorRow(), 6);
    EXPECT_EQ(s.cursorCol(), 2);
}

TEST(TextScreen, ScrollsUpPastRow25) {
    TextScreen s;
    s.print("top");
    s.locate(25, 1);
    s.print("bottom");
    // The colour changes after the text is printed, so the attribute of row 25 tells whether the
    // scroll used the current colour: 1 * 16 + 7 = 0x17.
    s.setColour(7, 1);
    s.newLine();
    EXPECT_EQ(s.rowText(1), blanks(80)) << "row 1 went off the top";
    EXPECT_EQ(s.rowText(24), "bottom" + blanks(74));
    EXPECT_EQ(s.rowText(25), blanks(80));
    EXPECT_EQ(s.cell(25, 1).attr, 0x17) << "the new row in the current colour";
    EXPECT_EQ(s.cursorRow(), 25);
    EXPECT_EQ(s.cursorCol(), 1);

    // Printing past the last column of row 25 scrolls too, once.
    s.locate(25, 1);
    // The 80 x fill row 25 without scrolling, and y then scrolls once. That moves bottom from row
    // 24 to 23; a scroll at the 80th character as well would have put it in row 22.
    s.print(std::string(80, 'x') + "y");
    EXPECT_EQ(s.rowText(23), "bottom" + blanks(74));
    EXPECT_EQ(s.rowText(24), std::string(80, 'x'));
    EXPECT_EQ(s.rowText(25), "y" + blanks(79));
}

TEST(TextScreen, NextZoneMovesToTheNext14ColumnZoneOrANewLine) {
    struct Case {
        int from;  // cursor column before
        int row;   // cursor afterwards
        int col;
    };
    // Zones start at columns 1, 15, 29, 43 and 57. Column 14 needs 14 - 13 = 1 blank to reach 15,
    // while column 15 is already a start and takes all 14 to reach 29. After 57 only columns 71 to
    // 80 would be left, too few for a zone, so the cursor goes to the next row.
    const std::vector<Case> cases = {
        {1, 3, 15},  {2, 3, 15},  {14, 3, 15}, {15, 3, 29}, {28, 3, 29}, {29, 3, 43},
        {42, 3, 43}, {43, 3, 57}, {56, 3, 57}, {57, 4, 1},  {70, 4, 1},  {80, 4, 1},
    };
    for (const Case& c : cases) {
        TextScreen s;
        s.setColour(14, 1);
        s.locate(3, 1);
        // Printing one character fewer than the column number leaves the cursor on that column.
        // For 80 that is 79 characters, so no wrap is pending in that case.
        s.print(std::string(static_cast<std::size_t>(c.from - 1), '#'));
        s.nextZone();
        EXPECT_EQ(s.cursorRow(), c.row) << "from column " << c.from;
        EXPECT_EQ(s.cursorCol(), c.col) << "from column " << c.from;
        if (c.row == 3) {
            // From column c it writes 14 - ((c - 1) mod 14) blanks, in the current colour.
            for (int col = c.from; col < c.col; ++col)
                EXPECT_EQ(s.cell(3, col), (Cell{' ', 0x1E})) << "from column " << c.from << ", column " << col;
        } else {
            EXPECT_EQ(s.text(3, c.from, 80 - c.from + 1), blanks(80 - c.from + 1)) << "no blanks written";
            // Written blanks would read the same as untouched ones, but they would carry 0x1E. The
            // 7 of a fresh screen proves that nothing was written.
            EXPECT_EQ(s.cell(3, 80).attr, 7);
        }
    }
    // A full line: the pending wrap and the zone make one line break, not two.
    TextScreen s;
    s.print(std::string(80, '#'));
    s.nextZone();
    EXPECT_EQ(s.cursorRow(), 2);
    EXPECT_EQ(s.cursorCol(), 1);
}

TEST(TextScreen, ColourAttributeAsThePcMakesIt) {
    struct Case {
        int fg;
        int bg;
        std::uint8_t attr;
    };
    // The attribute is the background times 16 plus the foreground modulo 16, with 128 added from
    // foreground 16 on. For 30 on 1 that is 16 + 14 + 128 = 158, or 0x9E.
    const std::vector<Case> cases = {
        {7, 0, 0x07},  {14, 4, 78},   {15, 1, 0x1F}, {0, 7, 0x70},
        {16, 0, 0x80}, {30, 1, 0x9E}, {31, 7, 0xFF},  // 16..31: blinking 0..15
    };
    for (const Case& c : cases) {
        TextScreen s;
        s.setColour(c.fg, c.bg);
        EXPECT_EQ(s.currentAttr(), c.attr) << c.fg << "/" << c.bg;
        s.print("A");
        EXPECT_EQ(s.cell(1, 1), (Cell{'A', c.attr})) << c.fg << "/" << c.bg;
    }
    TextScreen s;
    s.setColour(14, 4);
    s.setForeground(9);
    EXPECT_EQ(s.currentAttr(), 0x49) << "the background stays";
}

TEST(TextScreen, ClearBlanksEveryCellInTheCurrentColour) {
    TextScreen s;
    s.locate(10, 10);
    s.print("text");
    // The last cell gets a character and a colour of its own, so a clear that stopped short of the
    // corner would be noticed.
    s.setCell(25, 80, Cell{'X', 0x4E});
    s.setColour(14, 1);
    s.clear();
    for (int r = 1; r <= TextScreen::ROWS; ++r)
        for (int c = 1; c <= TextScreen::COLS; ++c) ASSERT_EQ(s.cell(r, c), (Cell{' ', 0x1E})) << r << "," << c;
    EXPECT_EQ(s.cursorRow(), 1);
    EXPECT_EQ(s.cursorCol(), 1);
}

TEST(TextScreen, SetCellMovesNeitherCursorNorColour) {
    TextScreen s;
    s.setColour(2, 0);
    s.locate(5, 10);
    s.setCell(1, 1, Cell{0xC9, 0x4E});
    s.setCell(25, 80, Cell{0xBC, 0x4E});
    s.setCell(0, 1, Cell{'!', 0x4E});  // off the screen: nothing
    s.setCell(26, 81, Cell{'!', 0x4E});
    EXPECT_EQ(s.cell(1, 1), (Cell{0xC9, 0x4E}));
    EXPECT_EQ(s.cell(25, 80), (Cell{0xBC, 0x4E}));
    EXPECT_EQ(s.cursorRow(), 5);
    EXPECT_EQ(s.cursorCol(), 10);
    EXPECT_EQ(s.currentAttr(), 0x02);
    // Printing goes on at the old cursor in the old colour, so the 0x4E given to setCell was not
    // taken over.
    s.print("A");
    EXPECT_EQ(s.cell(5, 10), (Cell{'A', 0x02}));
}

TEST(TextScreen, EveryChangeIsCountedForThePresenter) {
    TextScreen s;
    struct Step {
        const char* what;
        std::function<void(TextScreen&)> act;
    };
    // The steps share one screen and run in this order, each compared with the count just before
    // it. The count only has to grow, by however much, so a step may count several changes.
    const std::vector<Step> steps = {
        {"print", [](TextScreen& t) { t.print("A"); }},
        {"setCell",
         [](TextScreen& t) {
             t.setCell(2, 2, Cell{'B', 0x1F});
         }},
        {"nextZone",
         [](TextScreen& t) {
             t.setColour(0, 4);
             t.nextZone();
         }},
        {"scroll",
         [](TextScreen& t) {
             // A new line scrolls only from the bottom row, so the cursor has to be put there
             // first.
             t.locate(25, 1);
             t.newLine();
         }},
        {"clear", [](TextScreen& t) { t.clear(); }},
    };
    for (const Step& step : steps) {
        auto before = s.changeCount();
        step.act(s);
        EXPECT_GT(s.changeCount(), before) << step.what;
    }
}

}  // namespace
}  // namespace paragon::platform
