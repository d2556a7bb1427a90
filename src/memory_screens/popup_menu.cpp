// popup_menu.cpp - the memory pop-up's menus; see popup_menu.h.
#include "popup_menu.h"

#include <string>

namespace paragon::memory {

bool openWindow(MemoryContext& ctx, const ui::WindowLayout& window) {
    return ui::openWindow(ctx.ui.screen, ctx.ui.windows, window);
}

void closeWindow(MemoryContext& ctx) { ui::closeWindow(ctx.ui.screen, ctx.ui.windows); }

int showMenu(MemoryContext& ctx, ui::MenuSettings& menu, const ui::MenuPopup& popup) {
    return ui::showPopupMenu(ctx.ui, menu, popup);
}

}  // namespace paragon::memory
