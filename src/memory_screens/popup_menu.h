// popup_menu.h - what the memory pop-up's menus share (the memory, lock and
// manage menus): their colours, the window each runs in, and the showing of
// a menu in it. Each menu is a table of items (their texts exact, trailing
// blanks included, since the menu centres each item by its full length);
// what a choice does is its caller's, since some of them leave the pop-up
// with its windows still open.
#pragma once

#include <span>

#include "context.h"
#include "ui/menu.h"
#include "ui/menu_popup.h"
#include "ui/windows.h"

namespace paragon::memory {

// A memory pop-up menu's window at its place: light cyan text in a yellow
// frame, on cyan.
constexpr ui::WindowLayout memoryMenuWindow(int topRow, int leftColumn, int height, int width) {
    return {.topRow = topRow,
            .leftColumn = leftColumn,
            .height = height,
            .width = width,
            .textAttr = ui::colourAttr(11, 3),
            .frameAttr = ui::colourAttr(14, 3)};
}

// A memory pop-up menu: marker yellow, first letters white, both on cyan;
// the marker starts on the first item each time its window is opened.
constexpr ui::MenuPopup memoryMenu(const ui::WindowLayout& window, std::span<const ui::PopupItem> items) {
    return {.window = window,
            .items = items,
            .firstChoice = 0,
            .menuPreselect = 1,
            .menuHighlightAttr = ui::colourAttr(14, 3),
            .menuLetterAttr = ui::colourAttr(15, 3)};
}

// Opens the window; false when it was refused ("TOO MANY WINDOWS!" is on
// the screen), and the caller then owns no window to draw into or close.
bool openWindow(MemoryContext& ctx, const ui::WindowLayout& window);
// Closes the newest window.
void closeWindow(MemoryContext& ctx);
// Shows the menu in the newest window and returns the choice, 1..n. The
// settings are set anew for every showing; only menu.menuChoice is carried
// over, so that the marker stays on the item just used.
int showMenu(MemoryContext& ctx, ui::MenuSettings& menu, const ui::MenuPopup& popup);

}  // namespace paragon::memory
