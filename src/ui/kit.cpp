// kit.cpp - the text-window kit; see kit.h.
#include "kit.h"

#include <cstdint>

namespace paragon::ui {

namespace {

using platform::Cell;
using platform::TextScreen;

struct FrameGlyphs {
    std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

// Code page 437 box-drawing characters.
constexpr FrameGlyphs SINGLE_LINE = {218, 191, 192, 217, 196, 179};  // frame type 1
constexpr FrameGlyphs DOUBLE_LINE = {201, 187, 200, 188, 205, 186};  // frame type 2

// Rows and columns count from 1, so column 0 is already off the screen.
bool onScreen(int row, int col) { return row >= 1 && row <= TextScreen::ROWS && col >= 1 && col <= TextScreen::COLS; }

std::uint8_t attrByte(int attr) { return static_cast<std::uint8_t>(attr & 0xFF); }

}  // namespace

SavedRect savedRect(int top, int left, int bottom, int right, int shadowType) {
    // Any type other than 0 counts as a shadow and widens the rectangle.
    if (shadowType == 0) return {top, left, bottom, right};
    return {top, left - 2, bottom + 1, right};
}

void drawWindow(TextScreen& screen, const WindowLayout& layout, std::span<Cell> saveArea) {
    const int top = layout.topRow;
    const int left = layout.leftColumn;
    const int bottom = layout.topRow + layout.height - 1;
    const int right = layout.leftColumn + layout.width - 1;
    const int shadowType = layout.shadowType;
    // 1. The cells beneath, window and shadow, row by row.
    const SavedRect saved = savedRect(top, left, bottom, right, shadowType);
    // The index advances for cells off the screen too, so each cell keeps its place in the save
    // area and restoreArea, walking the same way, finds it again. Cells beyond the end of the span
    // are skipped.
    std::size_t i = 0;
    for (int r = saved.top; r <= saved.bottom; ++r) {
        for (int c = saved.left; c <= saved.right; ++c, ++i) {
            if (i < saveArea.size() && onScreen(r, c)) saveArea[i] = screen.cell(r, c);
        }
    }

    // 2. The frame on the outermost rows and columns.
    const FrameGlyphs& g = layout.frameType == 2 ? DOUBLE_LINE : SINGLE_LINE;
    const std::uint8_t fa = attrByte(layout.frameAttr);
    for (int c = left + 1; c < right; ++c) {
        screen.setCell(top, c, Cell{g.horizontal, fa});
        screen.setCell(bottom, c, Cell{g.horizontal, fa});
    }
    for (int r = top + 1; r < bottom; ++r) {
        screen.setCell(r, left, Cell{g.vertical, fa});
        screen.setCell(r, right, Cell{g.vertical, fa});
    }
    screen.setCell(top, left, Cell{g.topLeft, fa});
    screen.setCell(top, right, Cell{g.topRight, fa});
    screen.setCell(bottom, left, Cell{g.bottomLeft, fa});
    screen.setCell(bottom, right, Cell{g.bottomRight, fa});

    // 3. The interior, blank in the text attribute.
    const std::uint8_t ta = attrByte(layout.textAttr);
    for (int r = top + 1; r < bottom; ++r)
        for (int c = left + 1; c < right; ++c) screen.setCell(r, c, Cell{' ', ta});

    // 4. The shadow: only the attributes change, so what lies under it
    //    stays readable, dimmed.
    if (shadowType == 0) return;
    const std::uint8_t sa = attrByte(layout.shadowAttr);
    // Reading the cell back first keeps its character. The test matters at the left edge: a window
    // at column 2 has its shadow starting at column 0.
    auto shade = [&](int r, int c) {
        if (!onScreen(r, c)) return;
        Cell cell = screen.cell(r, c);
        cell.attr = sa;
        screen.setCell(r, c, cell);
    };
    // The shadow falls to the left and below, starting one row under the top and including the
    // corner below the window.
    for (int r = top + 1; r <= bottom + 1; ++r) {
        shade(r, left - 2);
        shade(r, left - 1);
    }
    // Stopping at right - 2 makes the bottom strip as wide as the window but shifted two columns
    // left: columns 10 to 24 under a window on 12 to 26.
    for (int c = left; c <= right - 2; ++c) shade(bottom + 1, c);
}

// The rectangle is worked out anew, so position, size and shadow type must match those given to
// drawWindow, or cells land in the wrong places. Overlapping windows must be closed newest first,
// because this overwrites whatever was drawn there since the save.
void restoreArea(TextScreen& screen, int top, int left, int height, int width, int shadowType,
                 std::span<const Cell> saveArea) {
    const SavedRect saved = savedRect(top, left, top + height - 1, left + width - 1, shadowType);
    std::size_t i = 0;
    for (int r = saved.top; r <= saved.bottom; ++r) {
        for (int c = saved.left; c <= saved.right; ++c, ++i) {
            if (i < saveArea.size() && onScreen(r, c)) screen.setCell(r, c, saveArea[i]);
        }
    }
}

void fastWrite(TextScreen& screen, int row, int column, std::string_view text, int attr) {
    const std::uint8_t a = attrByte(attr);
    int c = column;
    for (char ch : text) {
        // Text of four characters starting at column 79 writes two and drops the rest.
        if (c > TextScreen::COLS) break;
        screen.setCell(row, c++, Cell{static_cast<std::uint8_t>(ch), a});
    }
}

}  // namespace paragon::ui
