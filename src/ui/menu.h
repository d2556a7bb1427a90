// menu.h - the pop-up menu shown in the newest window: the menu settings a
// caller fills before each showing, and runMenu, which lets the operator
// choose with the arrow keys, the first letters, Enter and Esc.
#pragma once

#include <array>
#include <string>

#include "platform/devices.h"
#include "platform/screen.h"
#include "windows.h"

namespace paragon::ui {

// Set by the caller before each showing; menuChoice is also the result and
// keeps its value between showings, so the marker stays on the item used.
struct MenuSettings {
    std::array<std::string, 11> menuItems{};  // 1..10 used
    int menuItemCount = 0;
    int menuPreselect = 0;
    int menuChoice = 0;
    int menuHighlightAttr = 0;
    int menuLetterAttr = 0;
    bool menuLetterSelect = true;
};

// Shows the menu in the newest window and returns with the choice in
// menuChoice. With no window open there is nowhere to show it: it returns
// the last item (the "Quit" of every menu) at once, reading no key.
int runMenu(platform::TextScreen& screen, platform::Keyboard& keyboard, const WindowStack& windows, MenuSettings& menu);

}  // namespace paragon::ui
