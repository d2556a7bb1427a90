// Typed input beyond the line entry's limits: more than 255 characters,
// control characters, every extended key, Esc over a wrapped line, an entry
// at the bottom of the screen. The entry holds exactly what the rules leave,
// the screen shows exactly that, and nothing is written outside the grid.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/devices.h"
#include "platform/screen.h"
#include "support/fakes.h"
#include "ui/line_entry.h"

namespace paragon {
namespace {

namespace key = platform::key;
using platform::TextScreen;

std::vector<std::string> typed(const std::string& text) {
    std::vector<std::string> keys;
    for (char c : text) keys.emplace_back(1, c);
    return keys;
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every extended key the keyboard can give, except Left (which takes back).
std::vector<std::string> everyOtherExtendedKey() {
    std::vector<std::string> keys;
    for (int scan = 1; scan <= 255; ++scan)
        if (scan != key::SCAN_LEFT) keys.push_back(key::extended(static_cast<unsigned char>(scan)));
    return keys;
}

std::string controlCharacters() {
    std::string s;
    for (int c = 1; c < 32; ++c)
        if (c != key::BACKSPACE && c != key::ENTER && c != key::ESC) s.push_back(static_cast<char>(c));
    s.push_back(127);
    return s;
}

std::string highCharacters() {
    std::string s;
    for (int c = 128; c <= 255; ++c) s.push_back(static_cast<char>(c));
    return s;
}

struct EntryCase {
    std::string name;
    std::vector<std::string> keys;  // Enter is added
    std::string held;
};

TEST(TypedInput, TheEntryHoldsAndShowsWhatTheRulesLeave) {
    const std::string nines(300, '9');
    const std::string letters = [] {
        std::string s;
        for (int i = 0; i < 255; ++i) s.push_back(static_cast<char>('A' + i % 26));
        return s;
    }();
    const std::vector<EntryCase> cases = {
        {"300 characters keep the first 255", typed(nines), std::string(255, '9')},
        {"full, Backspace, one more", typed(letters + "\b!" + "more"), letters.substr(0, 254) + "!"},
        {"full, Left arrow, one more",
         typed(letters) + std::vector<std::string>{key::extended(key::SCAN_LEFT)} + typed("?"),
         letters.substr(0, 254) + "?"},
        {"Esc after a wrapped full line", typed(letters + "\x1b"), ""},
        {"Esc, then typing again", typed(letters + "\x1b" + "14.2"), "14.2"},
        {"Backspace over the wrap to the row above", typed(std::string(90, 'w') + std::string(12, '\b')),
         std::string(78, 'w')},
        {"more Backspaces than characters", typed("ab" + std::string(10, '\b') + "c"), "c"},
        {"control characters are held as typed", typed(controlCharacters()), controlCharacters()},
        {"characters 128 to 255 are held as typed", typed(highCharacters()), highCharacters()},
        {"extended keys type nothing", typed("7") + everyOtherExtendedKey() + typed("8"), "78"},
        {"function keys inside a full line", typed(letters) + everyOtherExtendedKey() + typed("\b"),
         letters.substr(0, 254)},
        {"Enter alone", {}, ""},
    };

    int tried = 0;
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedKeyboard keyboard(c.keys + std::vector<std::string>{"\r"});
        TextScreen screen;
        screen.locate(1, 1);
        const std::string line = ui::lineEntry(screen, keyboard, "FILE NAME", true);
        ++tried;
        EXPECT_EQ(line, c.held);
        EXPECT_EQ(keyboard.left(), 0u);

        const std::string shown = "FILE NAME? " + c.held;
        std::string rows;
        for (int r = 1; r <= TextScreen::ROWS; ++r) rows += screen.rowText(r);
        EXPECT_EQ(rows.substr(0, shown.size()), shown);
        EXPECT_EQ(rows.find_first_not_of(' ', shown.size()), std::string::npos) << "characters left behind";
        EXPECT_EQ(screen.cursorCol(), 1);
    }
    RecordProperty("cases", tried);
    std::printf("typed-input cases tried: %d\n", tried);
}

// An entry on the last rows scrolls the screen as it wraps; taking the
// characters back must stay inside the grid and leave the held text right.
TEST(TypedInput, AnEntryAtTheBottomScrollsAndStaysInTheGrid) {
    struct BottomCase {
        int row, col;
        std::string keys;
        std::string held;
    };
    const std::string many(255, 'x');
    const std::vector<BottomCase> cases = {
        {25, 1, many, many},
        {25, 70, many + std::string(300, '\b'), ""},
        {25, 80, many + "\x1b" + "ok", "ok"},
        {24, 75, many.substr(0, 100) + std::string(20, '\b'), many.substr(0, 80)},
    };
    int tried = 0;
    for (const BottomCase& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " column " + std::to_string(c.col));
        test::ScriptedKeyboard keyboard(typed(c.keys + "\r"));
        TextScreen screen;
        screen.locate(c.row, c.col);
        EXPECT_EQ(ui::lineEntry(screen, keyboard, "", true), c.held);
        ++tried;
        EXPECT_GE(screen.cursorRow(), 1);
        EXPECT_LE(screen.cursorRow(), TextScreen::ROWS);
        EXPECT_EQ(screen.cursorCol(), 1);
        // Every character still on the screen is one that is held, the "? "
        // or a blank: a taken-back character never stays visible.
        int stray = 0;
        for (int r = 1; r <= TextScreen::ROWS; ++r)
            for (char ch : screen.rowText(r))
                if (ch != ' ' && ch != '?' && c.held.find(ch) == std::string::npos) ++stray;
        EXPECT_EQ(stray, 0);
    }
    RecordProperty("cases", tried);
    std::printf("entries at the bottom tried: %d\n", tried);
}

}  // namespace
}  // namespace paragon
