// windows_test.cpp - the window stack over the text-window kit: the cells a
// window draws, the cells and cursor its closing brings back, and the two
// limits of the stack.
#include <array>
#include <functional>

#include "ui/kit.h"
#include "ui_fixture.h"

namespace paragon::test {
namespace {

using platform::Cell;
using platform::TextScreen;

std::array<Cell, TextScreen::ROWS * TextScreen::COLS> snapshot(const TextScreen& s) {
    std::array<Cell, TextScreen::ROWS * TextScreen::COLS> out{};
    for (int r = 1; r <= TextScreen::ROWS; ++r)
        for (int c = 1; c <= TextScreen::COLS; ++c) out[(r - 1) * TextScreen::COLS + c - 1] = s.cell(r, c);
    return out;
}

// Counts the cells that differ, skipping the rows a pop-up types on.
int differences(const TextScreen& s, const std::array<Cell, TextScreen::ROWS * TextScreen::COLS>& before,
                int skipRow = 0) {
    int n = 0;
    for (int r = 1; r <= TextScreen::ROWS; ++r) {
        if (r == skipRow) continue;
        for (int c = 1; c <= TextScreen::COLS; ++c)
            if (!(s.cell(r, c) == before[(r - 1) * TextScreen::COLS + c - 1])) ++n;
    }
    return n;
}

using Windows = UiFixture;

TEST_F(Windows, ColourAttributes) {
    EXPECT_EQ(ui::colourAttr(14, 4), 78);
    EXPECT_EQ(ui::colourAttr(11, 1), 27);
    EXPECT_EQ(ui::colourAttr(0, 14), 224);
    EXPECT_EQ(ui::colourAttr(16, 0), 128);  // blinking black
    EXPECT_EQ(ui::colourAttr(30, 1), 14 + 16 + 128);
}

// The mode window, rows 10..19 and columns 6..20, checked cell by cell.
TEST_F(Windows, FrameInteriorAndShadowCells) {
    fillPattern(screen);
    const auto before = snapshot(screen);
    screen.locate(3, 33);
    screen.setColour(2, 1);
    ASSERT_TRUE(ui::openWindow(screen, *windows, {10, 6, 10, 15, 27, 31}));

    for (int r = 1; r <= TextScreen::ROWS; ++r) {
        for (int c = 1; c <= TextScreen::COLS; ++c) {
            const Cell under = before[(r - 1) * TextScreen::COLS + c - 1];
            Cell want = under;
            const bool inWindow = r >= 10 && r <= 19 && c >= 6 && c <= 20;
            if (inWindow) {
                const bool topOrBottom = r == 10 || r == 19, side = c == 6 || c == 20;
                std::uint8_t ch = ' ';
                if (topOrBottom && side)
                    ch = r == 10 ? (c == 6 ? 218 : 191) : (c == 6 ? 192 : 217);
                else if (topOrBottom)
                    ch = 196;
                else if (side)
                    ch = 179;
                want = Cell{ch, static_cast<std::uint8_t>(ch == ' ' ? 27 : 31)};
            } else if ((r >= 11 && r <= 20 && (c == 4 || c == 5)) || (r == 20 && c >= 4 && c <= 18)) {
                want.attr = 7;  // the shadow dims, the character stays
            }
            ASSERT_EQ(screen.cell(r, c), want) << "row " << r << " column " << c;
        }
    }
    EXPECT_EQ(screen.cursorRow(), 3);
    EXPECT_EQ(screen.cursorCol(), 33);
    EXPECT_EQ(screen.currentAttr(), 2 + 16);

    const ui::WindowRecord& rec = windows->records[1];
    EXPECT_EQ(windows->windowCount, 1);
    EXPECT_EQ((std::array{rec.topRow, rec.height, rec.leftColumn, rec.width, rec.textAttr, rec.shadowType,
                          rec.cursorRow, rec.cursorColumn, rec.saveStart}),
              (std::array{10, 10, 6, 15, 27, 1, 3, 33, 0}));
}

TEST_F(Windows, WriteInWindowUsesOffsetsAndTextColourWithoutMovingTheCursor) {
    screen.locate(2, 2);
    ASSERT_TRUE(ui::openWindow(screen, *windows, {9, 5, 5, 28, 78, 75}));
    ui::writeInWindow(screen, *windows, 2, 3, "Enter");
    EXPECT_EQ(screen.text(11, 8, 5), "Enter");
    EXPECT_EQ(screen.cell(11, 8).attr, 78);
    EXPECT_EQ(screen.cell(11, 7), (Cell{' ', 78}));
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorCol(), 2);
}

// Every pop-up's window, opened and closed over a patterned screen with the
// cursor elsewhere, gives back every cell and the cursor. The entry
// pop-ups type on row 5 of the main screen, outside their windows.
TEST_F(Windows, EveryPopupRestoresTheScreenAndTheCursor) {
    std::int16_t rate = 1;
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::function<void()> run;
        int typedRow;
    };
    const std::vector<Case> cases = {
        {"F1", {ENTER}, [&] { ui::openFrequencyPopup(ctx); }, 5},
        {"F2", {ESC}, [&] { ui::openModePopup(ctx); }, 0},
        {"F3", {ESC}, [&] { ui::openFilterPopup(ctx); }, 0},
        {"F4", {ENTER}, [&] { ui::openRatePopup(ctx, rate); }, 5},
        {"F5", {ESC}, [&] { ui::openAuxDisplayPopup(ctx); }, 0},
        {"F6", {ESC}, [&] { ui::openVfoPopup(ctx); }, 0},
        {"F8", {UP, ENTER}, [&] { ui::openAuxFunctionsPopup(ctx); }, 0},
    };
    for (const Case& c : cases) {
        fillPattern(screen);
        screen.locate(23, 61);
        const auto before = snapshot(screen);
        ASSERT_TRUE(runWithKeys(c.keys, c.run)) << c.name;
        EXPECT_EQ(differences(screen, before, c.typedRow), 0) << c.name;
        EXPECT_EQ(screen.cursorRow(), 23) << c.name;
        EXPECT_EQ(screen.cursorCol(), 61) << c.name;
        EXPECT_EQ(windows->windowCount, 0) << c.name;
        EXPECT_TRUE(port.commands().empty()) << c.name;
    }
}

// Windows at the screen's edges: their shadow falls on columns 0 and -1 and
// on row 26, which are neither drawn nor saved, and everything on the
// screen comes back.
TEST_F(Windows, WindowsAtTheEdgesRestoreWhatIsOnTheScreen) {
    fillPattern(screen);
    const auto before = snapshot(screen);
    const std::vector<ui::WindowLayout> layouts = {
        {1, 1, 25, 80, 27, 31}, {20, 2, 6, 79, 78, 75}, {1, 70, 3, 11, 43, 47}, {24, 40, 2, 41, 27, 31}};
    for (const auto& layout : layouts) ASSERT_TRUE(ui::openWindow(screen, *windows, layout));
    for (int n = static_cast<int>(layouts.size()); n > 0; --n) ui::closeWindow(screen, *windows);
    EXPECT_EQ(differences(screen, before), 0);

    // Its shadow: column 1 dimmed, column 0 skipped.
    ASSERT_TRUE(ui::openWindow(screen, *windows, {20, 2, 6, 79, 78, 75}));
    EXPECT_EQ(screen.cell(21, 1).attr, 7);
    EXPECT_EQ(screen.cell(21, 1).ch, before[20 * TextScreen::COLS].ch);
    ui::closeWindow(screen, *windows);
    EXPECT_EQ(differences(screen, before), 0);
}

// Overlapping windows closed newest first rebuild every earlier screen.
TEST_F(Windows, OverlappingWindowsRestoreEachEarlierScreen) {
    fillPattern(screen);
    std::vector<std::array<Cell, TextScreen::ROWS * TextScreen::COLS>> states;
    const std::vector<ui::WindowLayout> layouts = {
        {9, 5, 5, 28, 78, 75}, {10, 12, 6, 15, 224, 228}, {4, 8, 12, 20, 43, 47}};
    for (const auto& layout : layouts) {
        states.push_back(snapshot(screen));
        ASSERT_TRUE(ui::openWindow(screen, *windows, layout));
        ui::writeInWindow(screen, *windows, 1, 1, "scribble");
    }
    EXPECT_EQ(windows->records[2].saveStart, ui::saveReservation(5, 28));
    EXPECT_EQ(ui::saveReservation(5, 28), 361);
    EXPECT_EQ(ui::saveReservation(10, 20), 485);
    while (!states.empty()) {
        ui::closeWindow(screen, *windows);
        EXPECT_EQ(differences(screen, states.back()), 0) << "after closing window " << states.size();
        states.pop_back();
    }
}

// Frequency windows reserve 361 cells each: 22 fit in the 8001 cells, the
// 23rd would run past cell 8000 and is refused like a 31st window, with
// nothing written into the save area beyond the 22 slices.
TEST_F(Windows, SaveAreaLimitRefusesTheWindowWithoutWritingPastIt) {
    const Cell canary{0xEE, 0xEE};
    windows->saveArea.fill(canary);
    fillPattern(screen);
    const auto before = snapshot(screen);
    screen.locate(24, 1);

    int opened = 0;
    while (ui::openWindow(screen, *windows, {9, 5, 5, 28, 78, 75})) ++opened;
    EXPECT_EQ(opened, 22);
    EXPECT_EQ(windows->windowCount, 22);
    EXPECT_EQ(screen.text(24, 1, 17), "TOO MANY WINDOWS!");
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.cursorCol(), 1);
    for (int i = 22 * 361; i < ui::SAVE_AREA_CELLS; ++i) ASSERT_EQ(windows->saveArea[i], canary) << i;
    EXPECT_EQ(windows->records[23].saveStart, 0);  // no record was stored

    for (int i = 0; i < 22; ++i) ui::closeWindow(screen, *windows);
    EXPECT_EQ(differences(screen, before, 24), 0);
    EXPECT_EQ(windows->windowCount, 0);
}

TEST_F(Windows, ThirtyFirstWindowIsRefused) {
    fillPattern(screen);
    for (int i = 0; i < ui::MAX_WINDOWS; ++i)
        ASSERT_TRUE(ui::openWindow(screen, *windows, {1 + i % 20, 3 + 2 * i, 3, 3, 27, 31})) << i;
    const auto before = snapshot(screen);
    screen.locate(24, 10);
    EXPECT_FALSE(ui::openWindow(screen, *windows, {5, 5, 3, 3, 27, 31}));
    EXPECT_EQ(windows->windowCount, ui::MAX_WINDOWS);
    EXPECT_EQ(screen.text(24, 10, 17), "TOO MANY WINDOWS!");
    EXPECT_EQ(differences(screen, before, 24), 0);  // nothing drawn
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.cursorCol(), 1);
}

TEST_F(Windows, ClosingWithNoWindowOpenWritesIdxZero) {
    fillPattern(screen);
    screen.locate(7, 20);
    const auto before = snapshot(screen);
    ui::closeWindow(screen, *windows);
    EXPECT_EQ(screen.text(7, 20, 7), "IDX = 0");
    EXPECT_EQ(differences(screen, before, 7), 0);
    EXPECT_EQ(screen.cursorRow(), 8);
    EXPECT_EQ(screen.cursorCol(), 1);
    EXPECT_EQ(windows->windowCount, 0);
}

TEST(Kit, FastWriteWritesCellsOnlyWithoutMovingTheCursor) {
    TextScreen screen;
    screen.locate(4, 4);
    ui::fastWrite(screen, 2, 78, "abcdef", 0x1E);  // stops at column 80
    ui::fastWrite(screen, 3, 1, "", 0x1E);
    EXPECT_EQ(screen.text(2, 77, 4), " abc");
    EXPECT_EQ(screen.cell(2, 80), (Cell{'c', 0x1E}));
    EXPECT_EQ(screen.cell(3, 1), (Cell{' ', 7}));
    EXPECT_EQ(screen.rowText(3), std::string(80, ' '));
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorCol(), 4);
}

}  // namespace
}  // namespace paragon::test
