// menu_popup.h - the shape every menu pop-up shares: open its window, show
// its menu again and again, carry out each chosen item, and close the window
// on an item that ends the pop-up ("Quit", which Esc also chooses, and the
// items of the auxiliary functions that act once).
//
// A pop-up is a table: its window, its items with the commands each sends,
// where the marker starts. Commands go to the radio one exchange each, in
// order; a Failure on the line leaves the window open on the stack.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string_view>

#include "menu.h"
#include "popups.h"
#include "windows.h"

namespace paragon::ui {

struct PopupItem {
    std::string_view text;           // exact, trailing blanks included
    std::array<char, 3> commands{};  // sent in order; '\0' ends the list
    bool endsPopup = false;          // close the window after acting
};

// A command list from a key sequence of the radio's tables (at most three).
constexpr std::array<char, 3> popupCommands(std::string_view keys) {
    std::array<char, 3> commands{};
    for (std::size_t i = 0; i < keys.size() && i < commands.size(); ++i) commands[i] = keys[i];
    return commands;
}

struct MenuPopup {
    WindowLayout window;
    std::span<const PopupItem> items;  // the last is "Quit"
    int firstChoice;                   // menuChoice on opening (0: the preselected item)
    int menuPreselect;
    int menuHighlightAttr;
    int menuLetterAttr;
};

// An item's own action instead of its command list (the auxiliary display
// counts its "B" commands from the recorded selection).
using ItemAction = std::function<void(int choice)>;

// Runs the pop-up until an item ends it. When its window cannot be opened
// ("TOO MANY WINDOWS!" is on the screen) it returns at once, sending
// nothing: with no window of its own it has nowhere to show its menu and no
// window to close.
void runMenuPopup(PopupContext& ctx, const MenuPopup& popup, const ItemAction& act = {});

// One showing of the pop-up's menu in the newest window: its items and
// colours are set anew, only menu.menuChoice is carried over, so the marker
// stays on the item just used. The choice, as runMenu gives it.
int showPopupMenu(PopupContext& ctx, MenuSettings& menu, const MenuPopup& popup);

// Sends each command of the list as one exchange.
void sendCommands(radio::Link& link, const std::array<char, 3>& commands);

}  // namespace paragon::ui
