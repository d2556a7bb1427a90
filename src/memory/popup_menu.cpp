// popup_menu.cpp - the memory pop-up's menus; see popup_menu.h.
#include "popup_menu.h"

#include <string>

namespace paragon::memory {

bool openWindow(MemoryContext& ctx, const ui::WindowLayout& window) {
    return ui::openWindow(ctx.ui.screen, ctx.ui.windows, window);
}

// The call names no window, so a caller leaving two nested menus calls it twice, inner window
// first, and not at all after a refused openWindow.
void closeWindow(MemoryContext& ctx) { ui::closeWindow(ctx.ui.screen, ctx.ui.windows); }

int showMenu(MemoryContext& ctx, ui::MenuSettings& menu, const ui::MenuPopup& popup) {
    menu.menuItemCount = static_cast<int>(popup.items.size());
    for (std::size_t i = 0; i < popup.items.size() && i + 1 < menu.menuItems.size(); ++i)
        menu.menuItems[i + 1] = std::string(popup.items[i].text);
    menu.menuPreselect = popup.menuPreselect;
    menu.menuHighlightAttr = popup.menuHighlightAttr;
    menu.menuLetterAttr = popup.menuLetterAttr;
    menu.menuLetterSelect = true;
    menu.menuHighlightStyle = 3;
    return ui::runMenu(ctx.ui.screen, ctx.ui.keyboard, ctx.ui.windows, menu);
}

}  // namespace paragon::memory
