// screen.cpp - the in-memory text screen; see screen.h.
#include "screen.h"

#include <algorithm>

namespace paragon::platform {

namespace {
int clampInt(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
}  // namespace

TextScreen::TextScreen() { cells_.fill(Cell{' ', 7}); }

void TextScreen::setColour(int fg, int bg) {
    fg_ = clampInt(fg, 0, 31);
    bg_ = clampInt(bg, 0, 7);
}

void TextScreen::setForeground(int fg) { fg_ = clampInt(fg, 0, 31); }

std::uint8_t TextScreen::currentAttr() const {
    // Foregrounds 16..31 are the blinking forms: the low four bits give the
    // colour and the blink bit is set, as the PC's COLOR statement does.
    return static_cast<std::uint8_t>((fg_ & 15) | (bg_ << 4) | (fg_ >= 16 ? 0x80 : 0));
}

void TextScreen::locate(int row, int col) {
    row_ = clampInt(row, 1, ROWS);
    col_ = clampInt(col, 1, COLS);
}

int TextScreen::cursorCol() const { return std::min(col_, COLS); }

void TextScreen::setCursorVisible(bool visible) {
    if (visible == cursorVisible_) return;
    cursorVisible_ = visible;
    ++changes_;
}

void TextScreen::advanceLine() {
    col_ = 1;
    if (row_ < ROWS) {
        ++row_;
        return;
    }
    // Past the last row: everything moves up one row, as PC teletype output does.
    std::copy(cells_.begin() + COLS, cells_.end(), cells_.begin());
    std::fill(cells_.end() - COLS, cells_.end(), Cell{' ', currentAttr()});
    ++changes_;
}

void TextScreen::put(std::uint8_t ch) {
    if (col_ > COLS) advanceLine();
    Cell& c = cells_[(row_ - 1) * COLS + (col_ - 1)];
    Cell next{ch, currentAttr()};
    if (!(c == next)) {
        c = next;
        ++changes_;
    }
    ++col_;  // after column 80 the wrap waits for the next character
}

void TextScreen::print(std::string_view text) {
    for (char ch : text) put(static_cast<std::uint8_t>(ch));
}

void TextScreen::newLine() { advanceLine(); }

void TextScreen::nextZone() {
    if (col_ >= 57) {
        advanceLine();
        return;
    }
    int blanks = ZONE_WIDTH - ((col_ - 1) % ZONE_WIDTH);
    for (int i = 0; i < blanks; ++i) put(' ');
}

void TextScreen::clear() {
    cells_.fill(Cell{' ', currentAttr()});
    row_ = 1;
    col_ = 1;
    ++changes_;
}

Cell TextScreen::cell(int row, int col) const {
    if (row < 1 || row > ROWS || col < 1 || col > COLS) return Cell{};
    return cells_[(row - 1) * COLS + (col - 1)];
}

void TextScreen::setCell(int row, int col, Cell c) {
    if (row < 1 || row > ROWS || col < 1 || col > COLS) return;
    Cell& target = cells_[(row - 1) * COLS + (col - 1)];
    if (!(target == c)) {
        target = c;
        ++changes_;
    }
}

std::string TextScreen::text(int row, int col, int length) const {
    std::string out;
    for (int i = 0; i < length; ++i) out.push_back(static_cast<char>(cell(row, col + i).ch));
    return out;
}

std::string TextScreen::rowText(int row) const { return text(row, 1, COLS); }

}  // namespace paragon::platform
