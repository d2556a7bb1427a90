// windows.h - the window stack: framed, shadowed pop-up windows drawn
// through the text-window kit (kit.h), and the colour attributes they use.
// The menu (menu.h), the line entry (line_entry.h) and the fields of a typed
// line (fields.h) build on it.
//
// Only the newest window is drawn into; closing it brings back exactly the
// cells and the cursor position that were there before it was opened.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "kit.h"
#include "platform/screen.h"

namespace paragon::ui {

// fg + 16 x bg, plus 112 for the blinking foregrounds 16..31 (16 + 112 is
// 128, the blink bit over colour 0). A cell keeps the low eight bits.
constexpr int colourAttr(int fg, int bg) { return fg + 16 * bg + (fg > 15 ? 112 : 0); }

inline constexpr int MAX_WINDOWS = 30;
inline constexpr int SAVE_AREA_CELLS = 8001;  // cells 0..8000

struct WindowRecord {
    int topRow = 0;
    int height = 0;
    int leftColumn = 0;
    int width = 0;
    int textAttr = 0;
    int shadowType = 0;
    int cursorRow = 0;
    int cursorColumn = 0;
    int saveStart = 0;
};

// Cells a window's save-area slice takes: (width + 2) x (height + 1) x 2 + 1.
// The slices lie one after another from cell 0, in the order of the stack.
int saveReservation(int height, int width);

struct WindowStack {
    int windowCount = 0;
    std::array<WindowRecord, MAX_WINDOWS + 1> records{};  // 1..30 used
    std::array<platform::Cell, SAVE_AREA_CELLS> saveArea{};
};

// Pushes and draws a window. With 30 windows open, or when its save-area
// reservation would run past cell 8000, it writes "TOO MANY WINDOWS!" at the
// cursor and a new line, stores and draws nothing and returns false: the
// caller then owns no window and must neither draw into nor close one.
bool openWindow(platform::TextScreen& screen, WindowStack& windows, const WindowLayout& layout);
// Removes the newest window; with none open writes "IDX = 0" and a new line.
void closeWindow(platform::TextScreen& screen, WindowStack& windows);
// Writes text at (top + rowOffset, left + columnOffset) of the newest window
// in its text attribute; the cursor does not move.
void writeInWindow(platform::TextScreen& screen, const WindowStack& windows, int rowOffset, int columnOffset,
                   std::string_view text);

}  // namespace paragon::ui
