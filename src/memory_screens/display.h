// display.h - the full-screen memory table display: four pages of channel
// lines (their texts are table_lines.h's), each until Enter is pressed.
//
// Once the radio's table is known (a read or a load, in this run or kept
// from one before), row 2 says when that was, and a channel a load would
// change (or clear, where it was emptied since) is marked with "*" in the
// blank just before its frequency. A page
// on the screen is painted again whenever the table changes meanwhile (a
// browser page's edit, say).
//
// It draws with teletype output in the colour its caller set (yellow on blue
// inside the manage frame of the memory pop-up).
#pragma once

#include <string>

#include "memory/store.h"
#include "platform/devices.h"
#include "platform/screen.h"

namespace paragon::memory {

// The four pages of 20, 20, 20 and 4 channels, each until Enter is pressed.
void showMemoryTable(platform::TextScreen& screen, platform::Keyboard& keyboard, MemoryStore& store);

// Row 2's words: "READ 2027-01-02 10:00:38 UTC, * CHANGED SINCE" (or LOADED).
std::string radioMarkLine(const RadioMark& mark);

}  // namespace paragon::memory
