// popup.cpp - the memory pop-up (F7): single-channel operations on the radio,
// and the way into the manage menu (manage_menus.h).
//
// Every operation talks to the radio directly and leaves the memory table
// alone. Each way out returns to the main loop, whose next pass reads and
// paints the status. An entry left empty (no channel, no tag) returns at once
// with the pop-up's windows still open; Esc at the main loop closes them.
// Only a tag left empty sends one more command, the clear that ends the
// radio's tag entry.
#include "popup.h"

#include <string>
#include <string_view>

#include "manage_menus.h"
#include "memory/tag_code.h"
#include "popup_menu.h"
#include "radio/commands.h"
#include "ui/fields.h"
#include "ui/line_entry.h"
#include "ui/main_fields.h"

namespace paragon::memory {

namespace {

using namespace radio::cmd;

constexpr ui::WindowLayout MEMORY_WINDOW = memoryMenuWindow(11, 7, 10, 20);
constexpr ui::WindowLayout LOCK_WINDOW = memoryMenuWindow(13, 9, 7, 25);
constexpr ui::WindowLayout ALPHA_WINDOW = {.topRow = 10,
                                           .leftColumn = 5,
                                           .height = 5,
                                           .width = 25,
                                           .textAttr = ui::colourAttr(11, 2),
                                           .frameAttr = ui::colourAttr(15, 2)};

// What each item does is the switch in openMemoryPopup: some stay in the
// menu, the others leave the pop-up in their own ways.
constexpr ui::PopupItem MEMORY_ITEMS[] = {
    {"Store Mem  "}, {"Recall Mem "}, {"Lockout Mem"}, {"Clear Mem  "},
    {"Tune Mem   "}, {"Alpha      "}, {"Manage Mems"}, {"Quit       "},
};
enum MemoryItem { STORE_MEM = 1, RECALL_MEM, LOCKOUT_MEM, CLEAR_MEM, TUNE_MEM, ALPHA, MANAGE_MEMS, QUIT_MEMORY };
constexpr ui::MenuPopup MEMORY_MENU = memoryMenu(MEMORY_WINDOW, MEMORY_ITEMS);

// Each lock item sends its commands and stays; "Quit" closes the lock
// window and the memory window under it.
constexpr ui::PopupItem LOCK_ITEMS[] = {
    {"Lock Selected Chan", {LOCK_OUT}},         {"Unlock selected   ", {UNLOCK}},
    {"Global Mem Lock   ", {FUNCTION, STORE}},   // "X", "<": all channels locked out
    {"Clear All Locks   ", {FUNCTION, RECALL}},  // "X", ":": all unlocked
    {"Quit              ", {}, true},
};
constexpr ui::MenuPopup LOCK_MENU = memoryMenu(LOCK_WINDOW, LOCK_ITEMS);

// Typed entries are made on the main screen, light cyan on black: the
// channel over the memory-channel field, the tag over the auxiliary display.
constexpr int ENTRY_FG = ui::ENTRY_COLOUR.fg;
constexpr int ENTRY_BG = ui::ENTRY_COLOUR.bg;
constexpr int ENTRY_ROW = ui::ENTRY_ROW;
constexpr int CHANNEL_COL = ui::MEMORY_CHANNEL_FIELD.col + 1;
constexpr int TAG_UNDERLINE_COL = ui::AUX_DISPLAY_FIELD.col + 2;  // over the tag, "  TAGNAME "
constexpr int TAG_COL = ui::AUX_DISPLAY_FIELD.col + 1;
constexpr const char* TAG_UNDERLINE = "_______";

void send(MemoryContext& ctx, std::string_view commands) {
    for (char c : commands) ctx.ui.link.sendCommand(std::string(1, c));
}

bool inMemoryMode(const MemoryContext& ctx) { return ctx.ui.status.inMemoryMode(); }

std::string readEntry(MemoryContext& ctx, int col) {
    ctx.ui.screen.locate(ENTRY_ROW, col);
    return ui::textField(ui::lineEntry(ctx.ui.screen, ctx.ui.keyboard, "", true));
}

// The radio takes a channel as two digit keys. Nothing checks the typed text:
// one character gets a "0" in front, and of a longer text the first and the
// last character are sent.
void sendChannel(MemoryContext& ctx, char command, const std::string& channel) {
    const char first = channel.size() < 2 ? '0' : channel.front();
    const char last = channel.empty() ? '0' : channel.back();
    send(ctx, std::string{command, first, last});
}

// False when the operator left the channel empty: the operation is abandoned.
bool recallChannel(MemoryContext& ctx) {
    std::string channel = readEntry(ctx, CHANNEL_COL);
    if (channel.empty()) return false;
    sendChannel(ctx, RECALL, channel);
    return true;
}

// False when the operator left the tag empty: the operation is abandoned.
// The radio, taking a tag since the store or "X" ";", would take the next
// keys, anybody's, as its letters: the clear ends its entry, and the tag it
// had stays.
bool enterAlphaTag(MemoryContext& ctx) {
    ctx.ui.screen.locate(ENTRY_ROW, TAG_UNDERLINE_COL);
    ctx.ui.screen.print(TAG_UNDERLINE);
    std::string tag = readEntry(ctx, TAG_COL);
    if (tag.empty()) {
        send(ctx, std::string(1, CLEAR));
        return false;
    }
    // Typed by hand, each character gets the pause the radio needs to take it.
    typeAlphaTag(ctx.ui.link, tag, true);
    return true;
}

void storeMemory(MemoryContext& ctx) {
    if (inMemoryMode(ctx)) {
        closeWindow(ctx);
        return;
    }
    ctx.ui.screen.setColour(ENTRY_FG, ENTRY_BG);
    std::string channel = readEntry(ctx, CHANNEL_COL);
    // From the store command on, the radio waits for the tag the operator
    // types: nobody else may send between them.
    radio::LineHold hold(ctx.ui.link);
    sendChannel(ctx, STORE, channel);
    if (!enterAlphaTag(ctx)) return;
    closeWindow(ctx);
}

void recallMemory(MemoryContext& ctx) {
    if (inMemoryMode(ctx)) {
        closeWindow(ctx);
        return;
    }
    ctx.ui.screen.setColour(ENTRY_FG, ENTRY_BG);
    if (!recallChannel(ctx)) return;
    closeWindow(ctx);
}

void lockMenu(MemoryContext& ctx) {
    if (!openWindow(ctx, LOCK_MENU.window)) return;
    ui::MenuSettings menu;
    for (;;) {
        const ui::PopupItem& item = LOCK_MENU.items[static_cast<std::size_t>(showMenu(ctx, menu, LOCK_MENU) - 1)];
        ui::sendCommands(ctx.ui.link, item.commands);
        if (item.endsPopup) break;
    }
    closeWindow(ctx);  // lock window
    closeWindow(ctx);  // memory window
}

void alphaTag(MemoryContext& ctx) {
    if (!openWindow(ctx, ALPHA_WINDOW)) return;
    if (!inMemoryMode(ctx)) ui::writeInWindow(ctx.ui.screen, ctx.ui.windows, 1, 2, "Enter Channel then");
    ui::writeInWindow(ctx.ui.screen, ctx.ui.windows, 2, 2, "Enter Alpha Tag");
    ctx.ui.screen.setColour(ENTRY_FG, ENTRY_BG);
    // A sequence with the operator's typing in its middle.
    radio::LineHold hold(ctx.ui.link);
    // The radio may have changed since the pop-up was opened (a recall, a
    // memory tune): ask it where it is now.
    radio::readCompleteStatus(ctx.ui.link, ctx.ui.status);
    if (inMemoryMode(ctx)) {
        send(ctx, std::string(1, FREQUENCY));
    } else if (!recallChannel(ctx)) {
        return;
    }
    radio::selectAuxDisplay(ctx.ui.link, ctx.ui.status, radio::AuxDisplay::TAG);
    send(ctx, std::string{FUNCTION, UNLOCK});  // "X", ";": start alpha tag entry
    if (!enterAlphaTag(ctx)) return;
    closeWindow(ctx);  // alpha window
    closeWindow(ctx);  // memory window
}

}  // namespace

void openMemoryPopup(MemoryContext& ctx) {
    // A window refused (too many left open) ends the pop-up at once, so that
    // no menu runs in, and no close removes, a window that is not its own.
    if (!openWindow(ctx, MEMORY_MENU.window)) return;
    ui::MenuSettings menu;  // menuChoice 0: the marker starts on the first item
    for (;;) {
        switch (showMenu(ctx, menu, MEMORY_MENU)) {
        case STORE_MEM: storeMemory(ctx); return;
        case RECALL_MEM: recallMemory(ctx); return;
        case LOCKOUT_MEM: lockMenu(ctx); return;
        case CLEAR_MEM:
            if (inMemoryMode(ctx)) send(ctx, std::string{FUNCTION, LOCK_OUT});  // "X", "D"
            break;
        case TUNE_MEM:
            send(ctx, std::string(1, MEMORY_TUNE));
            // The tune takes the radio into memory mode (a radio whose tune
            // toggles, out of it). The menu stays, and what is chosen next
            // (Clear Mem, Store, Recall, the read of all channels behind
            // Save) must judge by where the radio is now, not by the status
            // read before F7.
            radio::readCompleteStatus(ctx.ui.link, ctx.ui.status);
            break;
        case ALPHA: alphaTag(ctx); return;
        case MANAGE_MEMS: openManageMenu(ctx); return;
        default: closeWindow(ctx); return;  // Quit
        }
    }
}

}  // namespace paragon::memory
