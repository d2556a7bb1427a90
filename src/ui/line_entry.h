// line_entry.h - the line entry: the system's only way to read a typed text
// or number from the operator, at the cursor on a field of the main screen.
// The text and number fields taken from the line are in fields.h.
#pragma once

#include <string>
#include <string_view>

#include "platform/devices.h"
#include "platform/screen.h"

namespace paragon::ui {

// Reads a typed line at the cursor in the current colour: Enter ends it,
// Backspace and Left arrow take back the last character, Esc all of them;
// at most 255 characters are held. The cursor ends at the next line.
std::string lineEntry(platform::TextScreen& screen, platform::Keyboard& keyboard, std::string_view prompt,
                      bool questionMark);

}  // namespace paragon::ui
