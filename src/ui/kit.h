// kit.h - the text-window kit: framed, shadowed windows drawn straight into
// the cells of the text screen, the cells beneath them saved and put back,
// and text written with an attribute.
//
// Nothing here moves the cursor or changes the current colour of ordinary
// screen output, and nothing is kept between calls: the caller owns the save
// area and leaves it untouched while the window is open. Cells that lie off
// the screen (a shadow left of column 1 or below row 25) are neither drawn
// nor saved, and restoring skips them too, so a window at the edge costs
// nothing that could be lost.
#pragma once

#include <span>
#include <string_view>

#include "platform/screen.h"

namespace paragon::ui {

// The cells a window and its shadow cover, and so the ones saved beneath it:
// rows top..bottom+1 and columns left-2..right with a shadow, the window
// alone without one (shadow type 0). Saved row by row, left to right.
struct SavedRect {
    int top;
    int left;
    int bottom;
    int right;
};
SavedRect savedRect(int top, int left, int bottom, int right, int shadowType);

// Where a window stands and how it is drawn. Every window of the system has
// the single-line frame and the shadow recoloured to 7/0.
struct WindowLayout {
    int topRow;
    int leftColumn;
    int height;
    int width;
    int textAttr;
    int frameAttr;
    int frameType = 1;
    int shadowAttr = 7;
    int shadowType = 1;
};

// Saves the cells beneath, draws the frame in frameAttr, fills the interior
// with blanks in textAttr and recolours the shadow cells to shadowAttr
// (their characters stay). Frame type 1 is the single line, 2 the double
// line. The window appears at once.
void drawWindow(platform::TextScreen& screen, const WindowLayout& layout, std::span<platform::Cell> saveArea);

// Puts back the cells saved by the matching drawWindow of a window of the
// given height and width.
void restoreArea(platform::TextScreen& screen, int top, int left, int height, int width, int shadowType,
                 std::span<const platform::Cell> saveArea);

// Writes the characters of text into consecutive cells of one row from the
// given column, each in attr; nothing wraps past column 80.
void fastWrite(platform::TextScreen& screen, int row, int column, std::string_view text, int attr);

}  // namespace paragon::ui
