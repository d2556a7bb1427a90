// table_lines.h - the memory table display's texts, as text: the number form
// of a channel that every full-screen memory screen uses, the page headings,
// and the screen rows a channel's line fills.
//
// The display writes a channel line by teletype output from column 1: the
// number form, and for a channel that is not empty six blanks, the
// frequency, then tag, mode and filter each at the next print zone (1, 15,
// 29, 43, 57; from column 57 on the next zone is the start of the next
// line), wrapping past column 80. The rows here are that line cut where the
// screen cuts it, so that writing each row from column 1 and ending the line
// after each one fills the cells, and moves the cursor, as the teletype
// output would; `paragon memory show` prints the same rows.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "table.h"

namespace paragon::memory {

// A blank, the channel number without leading zero, a blank (" 5 ", " 23 ").
std::string numberForm(int n);

// The title and the column headings of a page, each at its row and column.
struct Heading {
    int row;
    int col;
    const char* text;
};
inline constexpr std::array<Heading, 6> PAGE_HEADINGS = {{
    {1, 25, "PARAGON MEMORY TABLE"},
    {3, 1, "MEMORY NO."},
    {3, 15, "FREQUENCY"},
    {3, 28, "ALPHA TAG"},
    {3, 42, "MODE"},
    {3, 52, "CRYSTAL FILTER"},
}};
// Where the channel lines begin, under the headings.
inline constexpr int FIRST_LINE_ROW = 4;

// The headings as the rows 1 to 3 they stand on.
std::vector<std::string> pageHeadingRows();

// Channel n's line as the rows it fills, each at most 80 characters.
std::vector<std::string> channelLineRows(const MemoryTable& table, int n);

}  // namespace paragon::memory
