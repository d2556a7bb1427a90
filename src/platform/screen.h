// screen.h - the 80 x 25 text screen the whole program draws into.
//
// Principles of operation: the screen is an in-memory grid of cells, each a
// code page 437 character and a PC colour attribute (bits 0-3 foreground,
// bits 4-6 background, bit 7 blink / bright background). Nothing here knows
// about terminals: the presenter (terminal.h) shows the grid when the program
// is about to wait, and tests read the grid cell by cell.
//
// Two kinds of output, as on the PC:
//  - teletype output at the cursor in the current colour: locate, print,
//    newLine, nextZone, clear. Printing past column 80 wraps; a new line past
//    row 25 scrolls the screen up one row.
//  - direct cell writes (setCell) for the window kit, which move neither the
//    cursor nor the current colour.
//
// Rows and columns count from 1, row 1 at the top.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace paragon::platform {

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 7;
    bool operator==(const Cell&) const = default;
};

class TextScreen {
public:
    static constexpr int ROWS = 25;
    static constexpr int COLS = 80;
    static constexpr int ZONE_WIDTH = 14;  // print zones start at 1, 15, 29, 43, 57

    TextScreen();

    // The current colour, as the PC's COLOR statement takes it: foreground
    // 0..31 (16..31 are the blinking forms of 0..15), background 0..7.
    void setColour(int fg, int bg);
    void setForeground(int fg);  // background unchanged
    int foreground() const { return fg_; }
    int background() const { return bg_; }
    std::uint8_t currentAttr() const;

    // Cursor. It is shown only while the program waits for typed text, as
    // the PC shows it only during a line entry.
    void locate(int row, int col);
    int cursorRow() const { return row_; }
    int cursorCol() const;  // 1..80
    void setCursorVisible(bool visible);
    bool cursorVisible() const { return cursorVisible_; }

    // Teletype output at the cursor in the current colour.
    void print(std::string_view text);
    void newLine();
    void nextZone();
    void clear();  // every cell a blank in the current colour, cursor home

    // Direct cell access; the cursor and the current colour stay as they are.
    Cell cell(int row, int col) const;
    void setCell(int row, int col, Cell c);

    // Reading back (tests, the presenter).
    std::string text(int row, int col, int length) const;   // characters only
    std::string rowText(int row) const;                     // all 80 characters
    std::uint64_t changeCount() const { return changes_; }  // bumped by every change

private:
    void advanceLine();
    void put(std::uint8_t ch);

    std::array<Cell, ROWS * COLS> cells_{};
    int row_ = 1;
    int col_ = 1;  // 81 means: the next character wraps first
    int fg_ = 7;
    int bg_ = 0;
    bool cursorVisible_ = false;
    std::uint64_t changes_ = 0;
};

}  // namespace paragon::platform
