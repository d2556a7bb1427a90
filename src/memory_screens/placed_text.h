// placed_text.h - a text at a fixed row and column of a full-screen memory
// screen, the form in which those screens keep their headings, menus and
// prompts as data.
#pragma once

#include "platform/screen.h"

namespace paragon::memory {

struct Placed {
    int row;
    int col;
    const char* text;
};

// Teletype output of the text at its place, in the current colour.
inline void put(platform::TextScreen& screen, const Placed& p) {
    screen.locate(p.row, p.col);
    screen.print(p.text);
}

}  // namespace paragon::memory
