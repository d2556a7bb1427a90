// display.h - the full-screen memory table display, and the number form of
// a channel that every full-screen memory screen uses.
//
// It draws with teletype output in the colour its caller set (yellow on blue
// inside the manage frame of the memory pop-up).
#pragma once

#include <string>

#include "platform/devices.h"
#include "platform/screen.h"
#include "table.h"

namespace paragon::memory {

// A blank, the channel number without leading zero, a blank (" 5 ", " 23 ").
std::string numberForm(int n);

// The channel line of the table display, from the cursor's column 1: the
// number form, and for a channel that is not empty six blanks, the frequency,
// then tag, mode and filter each at the next print zone. Ends the line.
void writeChannelLine(platform::TextScreen& screen, const MemoryTable& table, int n);

// The title and the column headings of a page, from row 1; the cursor ends
// at row 4, column 1, where the channel lines begin.
void writePageHeadings(platform::TextScreen& screen);

// The four pages of 20, 20, 20 and 4 channels, each until Enter is pressed.
void showMemoryTable(platform::TextScreen& screen, platform::Keyboard& keyboard, const MemoryTable& table);

}  // namespace paragon::memory
