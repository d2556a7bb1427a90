// line_entry.cpp - fuzz target: the line entry driven by a keyboard that
// types the fuzz bytes, and the text and number fields taken from what it
// returns.
//
// Keys: a zero byte and the byte after it are one extended key (scan code),
// every other byte is one character key; an Enter ends each entry, and one
// is added at the end. What must hold for any keys: the entry holds what
// Enter, Backspace, Left, Esc and the 255-character limit leave of the typed
// characters; the screen shows the prompt and exactly that text, however
// often it wrapped and was taken back; the fields keep to their rules.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "support/fakes.h"
#include "ui/fields.h"
#include "ui/line_entry.h"

namespace {

using namespace paragon;
namespace key = platform::key;

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "line entry fuzz: %s\n", what);
        std::abort();
    }
}

// What the operator's keys leave in the entry.
std::string expectedLine(const std::vector<std::string>& keys) {
    std::string held;
    for (const std::string& k : keys) {
        if (k == "\r") break;
        if (k == "\b" || key::isExtended(k, key::SCAN_LEFT)) {
            if (!held.empty()) held.pop_back();
        } else if (k == "\x1b") {
            held.clear();
        } else if (k.size() == 1 && held.size() < 255) {
            held += k;
        }
    }
    return held;
}

bool isLead(char c) { return c == ' ' || c == '\t' || c == '\n'; }

void checkFields(std::string_view line) {
    const std::string text = ui::textField(line);
    require(line.find(text) != std::string_view::npos, "text field is not part of the line");
    std::size_t lead = 0;
    while (lead < line.size() && isLead(line[lead])) ++lead;
    const bool quoted = lead < line.size() && line[lead] == '"';
    if (quoted) {
        require(text.find('"') == std::string::npos, "quoted text field holds a quote");
    } else {
        require(text.find(',') == std::string::npos, "text field runs past a comma");
        require(line.substr(lead, text.size()) == text, "text field does not start after the blanks");
    }

    const double number = ui::numberField(line);
    require(!std::isnan(number), "number field is NaN");
    // The decimal number at the start (sign, digits, point, digits).
    std::size_t i = lead;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
    bool digits = false;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i, digits = true;
    if (i < line.size() && line[i] == '.') {
        ++i;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i, digits = true;
    }
    if (!digits) {
        require(number == 0.0, "number field of a line without a number is not 0");
    } else if (i - lead < 30) {
        const std::string numberText(line.substr(lead, i - lead));
        require(number == std::strtod(numberText.c_str(), nullptr), "number field misreads the number");
    }

    const long long whole = ui::wholeNumber(number);
    if (std::fabs(number) < 9e18) {
        require(std::fabs(static_cast<double>(whole) - number) <= 0.5, "whole number is not the nearest");
    } else {
        require(number > 0 ? whole > 0 : whole < 0, "whole number of a huge value has the wrong sign");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool questionMark = data[0] & 1;
    const std::string prompt = (data[0] & 2) ? "FILE NAME" : "";
    std::vector<std::string> keys;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0 && i + 1 < size)
            keys.push_back(key::extended(data[++i]));
        else
            keys.push_back(std::string(1, static_cast<char>(data[i])));
    }
    keys.push_back("\r");

    checkFields(std::string_view(reinterpret_cast<const char*>(data), size));

    std::size_t first = 0;
    while (first < keys.size()) {
        std::size_t end = first;
        while (keys[end] != "\r") ++end;
        const std::vector<std::string> entryKeys(keys.begin() + static_cast<long>(first),
                                                 keys.begin() + static_cast<long>(end) + 1);
        first = end + 1;

        test::ScriptedKeyboard keyboard(entryKeys);
        platform::TextScreen screen;
        const std::string line = ui::lineEntry(screen, keyboard, prompt, questionMark);
        require(keyboard.left() == 0, "the entry did not end at Enter");
        require(line.size() <= 255, "more than 255 characters held");
        require(line == expectedLine(entryKeys), "the entry holds other text than typed");

        // 9 + 2 + 255 characters fit rows 1..4: nothing scrolled, and the
        // screen shows exactly the prompt and the held text.
        const std::string shown = prompt + (questionMark ? "? " : "") + line;
        std::string rows;
        for (int r = 1; r <= platform::TextScreen::ROWS; ++r) rows += screen.rowText(r);
        require(rows.compare(0, shown.size(), shown) == 0, "the screen does not show the typed line");
        require(rows.find_first_not_of(' ', shown.size()) == std::string::npos,
                "taken-back characters left on the screen");
        for (int r = 1; r <= platform::TextScreen::ROWS; ++r)
            for (int c = 1; c <= platform::TextScreen::COLS; ++c)
                require(screen.cell(r, c).attr == 7, "a cell changed colour");
        // The line after the entry; a line that fills its last row exactly
        // may leave the cursor one row lower when its end was typed again
        // after a take-back over the wrap (the cursor then stands in column 1
        // below rather than waiting after column 80).
        const int fullRows = static_cast<int>(shown.size()) / platform::TextScreen::COLS;
        const bool exact = !shown.empty() && shown.size() % platform::TextScreen::COLS == 0;
        const int row = screen.cursorRow();
        require(screen.cursorCol() == 1 && (exact ? (row == fullRows + 1 || row == fullRows + 2) : row == fullRows + 2),
                "the cursor is not at the start of the line after the entry");
        checkFields(line);
    }
    return 0;
}
