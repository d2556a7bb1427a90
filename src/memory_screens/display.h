// display.h - the full-screen memory table display: four pages of channel
// lines (their texts are table_lines.h's), each until Enter is pressed.
//
// It draws with teletype output in the colour its caller set (yellow on blue
// inside the manage frame of the memory pop-up).
#pragma once

#include "memory/table.h"
#include "platform/devices.h"
#include "platform/screen.h"

namespace paragon::memory {

// The four pages of 20, 20, 20 and 4 channels, each until Enter is pressed.
void showMemoryTable(platform::TextScreen& screen, platform::Keyboard& keyboard, const MemoryTable& table);

}  // namespace paragon::memory
