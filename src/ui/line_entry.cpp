// line_entry.cpp - the typed line: the system's only way to read a text or a
// number from the operator; see line_entry.h.
#include "line_entry.h"

namespace paragon::ui {

namespace {

namespace key = platform::key;

constexpr std::size_t MAX_HELD = 255;
constexpr std::string_view QUESTION_MARK = "? ";

// Where the next typed character goes. Kept here rather than read back from
// the screen, whose cursor cannot tell "after column 80" from "on column
// 80": a line longer than the row wraps, and taking characters back must
// walk back over the wrap to the row above.
struct EntryCursor {
    int row;
    int col;  // 1..81; 81: the next character wraps to the next row first
};

void typeChar(platform::TextScreen& screen, EntryCursor& at, char c) {
    const bool wraps = at.col > platform::TextScreen::COLS;
    screen.print(std::string_view(&c, 1));
    at.row = screen.cursorRow();  // a wrap below row 25 scrolls: the row stays
    at.col = wraps ? 2 : at.col + 1;
}

// The cursor steps back one column, a blank is written there, and the
// cursor stays on that column.
void takeBack(platform::TextScreen& screen, EntryCursor& at) {
    if (at.col > 1) {
        --at.col;
    } else if (at.row > 1) {
        --at.row;
        at.col = platform::TextScreen::COLS;
    }
    screen.locate(at.row, at.col);
    screen.print(" ");
    screen.locate(at.row, at.col);
}

}  // namespace

std::string lineEntry(platform::TextScreen& screen, platform::Keyboard& keyboard, std::string_view prompt,
                      bool questionMark) {
    std::string shown(prompt);
    if (questionMark) shown += QUESTION_MARK;
    const int startCol = screen.cursorCol();
    screen.print(shown);
    // Worked out rather than read back, so that a prompt ending on column
    // 80 leaves the first typed character to wrap.
    const int cols = platform::TextScreen::COLS;
    const int n = static_cast<int>(shown.size());
    EntryCursor at{screen.cursorRow(), n == 0 ? startCol : (startCol - 1 + n - 1) % cols + 2};

    // The cursor shows where the next character goes while the operator
    // types, and hides again however the entry ends.
    struct ShownCursor {
        platform::TextScreen& screen;
        explicit ShownCursor(platform::TextScreen& s) : screen(s) { screen.setCursorVisible(true); }
        ~ShownCursor() { screen.setCursorVisible(false); }
    } shownCursor(screen);

    std::string held;
    for (;;) {
        const std::string k = keyboard.readKey();
        if (k.size() == 1 && k[0] == key::ENTER) break;
        if ((k.size() == 1 && k[0] == key::BACKSPACE) || key::isExtended(k, key::SCAN_LEFT)) {
            if (!held.empty()) {
                held.pop_back();
                takeBack(screen, at);
            }
            continue;
        }
        if (k.size() == 1 && k[0] == key::ESC) {
            while (!held.empty()) {
                held.pop_back();
                takeBack(screen, at);
            }
            continue;
        }
        // Other keys without a character (function keys, the other arrows,
        // Home, Delete...) have nothing to type: they are ignored rather
        // than put into a frequency or a file name.
        if (k.size() != 1) continue;
        if (held.size() >= MAX_HELD) continue;
        held.push_back(k[0]);
        typeChar(screen, at, k[0]);
    }
    screen.newLine();
    return held;
}

}  // namespace paragon::ui
