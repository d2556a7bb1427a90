// editor.h - the full-screen memory table editor: one channel at a time,
// its frequency, alpha tag, mode and crystal filter. It changes the table
// only (the program's one table, so the pages see each change); nothing is
// sent to the radio.
#pragma once

#include "memory/store.h"
#include "platform/devices.h"
#include "platform/screen.h"
#include "radio/link.h"

namespace paragon::memory {

enum class EditorExit { toMainLoop, toLoadSaveMenu };

// Runs the editor until the operator leaves it; tells which of the two ways
// out was taken ("M": back to the main loop, "P": to the load/save menu).
EditorExit runEditor(platform::TextScreen& screen, platform::Keyboard& keyboard, radio::Link& link, MemoryStore& store);

}  // namespace paragon::memory
