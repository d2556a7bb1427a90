// menu_popup.cpp - the loop every menu pop-up runs; see menu_popup.h.
#include "menu_popup.h"

#include <string>

namespace paragon::ui {

void sendCommands(radio::Link& link, const std::array<char, 3>& commands) {
    for (char c : commands) {
        // A shorter list is padded with '\0' by its initializer: RTTY's two commands make two
        // exchanges, and the empty list of "Quit" makes none.
        if (c == '\0') break;
        link.sendCommand(std::string(1, c));
    }
}

int showPopupMenu(PopupContext& ctx, MenuSettings& menu, const MenuPopup& popup) {
    menu.menuItemCount = static_cast<int>(popup.items.size());
    // Slot 0 stays unused, so item i goes to slot i + 1; the second test stops the copy at slot
    // 10, the last of the 11.
    for (std::size_t i = 0; i < popup.items.size() && i + 1 < menu.menuItems.size(); ++i)
        menu.menuItems[i + 1] = std::string(popup.items[i].text);
    menu.menuPreselect = popup.menuPreselect;
    menu.menuHighlightAttr = popup.menuHighlightAttr;
    menu.menuLetterAttr = popup.menuLetterAttr;
    menu.menuLetterSelect = true;
    return runMenu(ctx.screen, ctx.keyboard, ctx.windows, menu);
}

void runMenuPopup(PopupContext& ctx, const MenuPopup& popup, const ItemAction& act) {
    if (!openWindow(ctx.screen, ctx.windows, popup.window)) return;

    // Made anew at each opening, so the marker starts from firstChoice and not from where the last
    // visit left it.
    MenuSettings menu;
    menu.menuChoice = popup.firstChoice;
    for (;;) {
        const int choice = showPopupMenu(ctx, menu, popup);
        // Choices count from 1: choice 8 of the mode menu is items[7], its "Quit".
        const PopupItem& item = popup.items[static_cast<std::size_t>(choice - 1)];
        if (act)
            act(choice);
        else
            sendCommands(ctx.link, item.commands);
        if (item.endsPopup) {
            closeWindow(ctx.screen, ctx.windows);
            return;
        }
    }
}

}  // namespace paragon::ui
