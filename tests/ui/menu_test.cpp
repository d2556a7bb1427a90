// menu_test.cpp - the pop-up menu: how each key moves the marker or ends
// the menu, and where items, first letters and the marker stand.
#include "ui_fixture.h"

namespace paragon::test {
namespace {

constexpr int TEXT = 27, FRAME = 31, MARKER = 31, LETTER = 30;

struct Menu : UiFixture {
    ui::MenuSettings menu;
    Menu() {
        // The mode menu: window at row 10, column 6, width 15.
        const char* items[] = {"Tune", "CW  ", "USB ", "LSB ", "AM  ", "FM  ", "RTTY", "Quit"};
        for (int i = 0; i < 8; ++i) menu.menuItems[i + 1] = items[i];
        menu.menuItemCount = 8;
        menu.menuPreselect = 2;
        menu.menuHighlightAttr = MARKER;
        menu.menuLetterAttr = LETTER;
    }
    void openModeWindow() { ASSERT_TRUE(ui::openWindow(screen, *windows, {10, 6, 10, 15, TEXT, FRAME})); }
    bool run(std::vector<std::string> keys) {
        return runWithKeys(std::move(keys), [&] { ui::runMenu(screen, keyboard, *windows, menu); });
    }
};

TEST_F(Menu, KeysAgainstChoiceAndMarker) {
    struct Case {
        int startChoice;
        std::vector<std::string> keys;
        bool ends;
        int item;  // the choice when it ended, else the marked item
    };
    const Case cases[] = {
        {0, {}, false, 2},      // preselection
        {1, {UP}, false, 8},    // Up on the first wraps to the last
        {8, {DOWN}, false, 1},  // Down on the last wraps to the first
        {3, {LEFT}, false, 2},
        {3, {RIGHT}, false, 4},
        {0, {DOWN, DOWN, ENTER}, true, 4},
        {0, {UP, UP, ENTER}, true, 8},
        {0, {"u"}, true, 3},  // first letter, either case
        {5, {"U"}, true, 3},
        {0, {"q"}, true, 8},
        {4, {ENTER}, true, 4},
        {4, {ESC}, true, 8},                            // Esc gives the last item
        {0, {"-", "8", "4", "+", "2", "6"}, false, 2},  // keypad characters do not move it
        {0, {"x", " ", key::function(1), key::extended(key::SCAN_HOME)}, false, 2},
        {9, {}, false, 1},  // a mark left by a longer menu
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.startChoice << ", " << c.keys.size() << " keys");
        windows->windowCount = 0;
        openModeWindow();
        menu.menuChoice = c.startChoice;
        const bool ended = run(c.keys);
        EXPECT_EQ(ended, c.ends);
        EXPECT_EQ(menu.menuChoice, c.item);
        EXPECT_EQ(markedItem(10, 8, 9), ended ? 0 : c.item);  // the marker goes with the menu
    }
}

TEST_F(Menu, ItemsLettersAndMarkerCells) {
    openModeWindow();
    menu.menuChoice = 0;
    ASSERT_FALSE(run({DOWN}));
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(screen.text(10 + i, 11, 4), menu.menuItems[i]) << i;
        EXPECT_EQ(screen.cell(10 + i, 11).attr, LETTER) << i;
        for (int c = 12; c <= 14; ++c) EXPECT_EQ(screen.cell(10 + i, c).attr, TEXT) << i;
    }
    EXPECT_EQ(screen.cell(13, 9), (platform::Cell{205, MARKER}));
    EXPECT_EQ(screen.cell(13, 10), (platform::Cell{16, MARKER}));
    EXPECT_EQ(screen.cell(12, 9), (platform::Cell{' ', TEXT}));  // erased from the item left
    EXPECT_EQ(screen.cell(12, 10), (platform::Cell{' ', TEXT}));
}

TEST_F(Menu, LastMatchingFirstLetterWinsAndDigitsChoose) {
    ASSERT_TRUE(ui::openWindow(screen, *windows, {10, 6, 8, 15, TEXT, FRAME}));
    const char* items[] = {"Alpha", "2 two", "Again", "Quit "};
    for (int i = 0; i < 4; ++i) menu.menuItems[i + 1] = items[i];
    menu.menuItemCount = 4;
    menu.menuChoice = 0;
    EXPECT_TRUE(run({"a"}));
    EXPECT_EQ(menu.menuChoice, 3);
    EXPECT_TRUE(run({"2"}));
    EXPECT_EQ(menu.menuChoice, 2);
}

TEST_F(Menu, WithNoWindowOpenItReturnsQuitWithoutReadingAKey) {
    keyboard.add({"u"});
    EXPECT_EQ(ui::runMenu(screen, keyboard, *windows, menu), 8);
    EXPECT_EQ(keyboard.left(), 1u);
}

}  // namespace
}  // namespace paragon::test
