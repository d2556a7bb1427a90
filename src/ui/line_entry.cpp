// line_entry.cpp - the typed line and the two fields taken from it: the
// system's only way to read a text or a number from the operator; see
// lineEntry, textField, numberField and wholeNumber in windows.h.
#include <charconv>
#include <climits>
#include <cmath>

#include "windows.h"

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

bool isSkippedLead(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::string_view skipLead(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && isSkippedLead(line[i])) ++i;
    return line.substr(i);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string lineEntry(platform::TextScreen& screen, platform::Keyboard& keyboard,
                      std::string_view prompt, bool questionMark) {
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

std::string textField(std::string_view line) {
    std::string_view rest = skipLead(line);
    if (!rest.empty() && rest.front() == '"') {
        rest.remove_prefix(1);
        return std::string(rest.substr(0, rest.find('"')));
    }
    return std::string(rest.substr(0, rest.find(',')));
}

double numberField(std::string_view line) {
    std::string_view rest = skipLead(line);
    // A decimal number: a sign, digits, a point and more digits. from_chars
    // reads it the same way whatever the locale, unlike strtod.
    std::size_t i = 0;
    bool negative = false;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) negative = rest[i++] == '-';
    const std::size_t start = i;
    bool anyDigit = false;
    while (i < rest.size() && isDigit(rest[i])) ++i, anyDigit = true;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        while (i < rest.size() && isDigit(rest[i])) ++i, anyDigit = true;
    }
    if (!anyDigit) return 0.0;

    double value = 0.0;
    const char* first = rest.data() + start;
    const auto [ptr, ec] = std::from_chars(first, rest.data() + i, value, std::chars_format::fixed);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Too many digits for a double: far beyond any field's range when a
        // digit before the point is not zero, otherwise too small to matter.
        const std::string_view whole = rest.substr(start, rest.find('.', start) - start);
        value = whole.find_first_not_of('0') != std::string_view::npos ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

long long wholeNumber(double value) {
    // Halves go away from zero: an operator who types 2.5 for the tuning
    // rate expects 3, as taught at school, not the 2 that rounding halves
    // to even would give.
    if (std::isnan(value)) return 0;
    if (value >= 9.2e18) return LLONG_MAX;
    if (value <= -9.2e18) return LLONG_MIN;
    return std::llround(value);
}

}  // namespace paragon::ui
