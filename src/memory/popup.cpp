// popup.cpp - the memory pop-up (F7): single-channel operations on the radio,
// and the manage menu that leads to the full-screen memory functions.
//
// Every operation talks to the radio directly and leaves the memory table
// alone. Each way out returns to the main loop, whose next pass reads and
// paints the status. An entry left empty (no channel, no tag) returns at once
// with the pop-up's windows still open; Esc at the main loop closes them.
#include "popup.h"

#include <algorithm>
#include <array>
#include <functional>

#include "display.h"
#include "editor.h"
#include "file.h"
#include "platform/failure.h"
#include "platform/screen_image.h"
#include "radio/commands.h"
#include "tag_code.h"
#include "transfer.h"
#include "ui/fields.h"
#include "ui/line_entry.h"
#include "ui/main_fields.h"
#include "ui/menu.h"

namespace paragon::memory {

namespace {

using namespace radio::cmd;

// Windows: top row, left column, height, width, text and frame colours.
struct WindowColours {
    int top, left, height, width, textFg, textBg, frameFg, frameBg;
};
constexpr WindowColours MEMORY_WINDOW = {11, 7, 10, 20, 11, 3, 14, 3};
constexpr WindowColours LOCK_WINDOW = {13, 9, 7, 25, 11, 3, 14, 3};
constexpr WindowColours ALPHA_WINDOW = {10, 5, 5, 25, 11, 2, 15, 2};
constexpr WindowColours MANAGE_WINDOW = {13, 10, 8, 25, 11, 3, 14, 3};

constexpr std::array<const char*, 8> MEMORY_ITEMS = {"Store Mem  ", "Recall Mem ", "Lockout Mem",
                                                     "Clear Mem  ", "Tune Mem   ", "Alpha      ",
                                                     "Manage Mems", "Quit       "};
enum MemoryItem { STORE_MEM = 1, RECALL_MEM, LOCKOUT_MEM, CLEAR_MEM, TUNE_MEM, ALPHA, MANAGE_MEMS, QUIT_MEMORY };

constexpr std::array<const char*, 5> LOCK_ITEMS = {"Lock Selected Chan", "Unlock selected   ",
                                                   "Global Mem Lock   ", "Clear All Locks   ",
                                                   "Quit              "};
// The commands of the lock menu's items 1..4.
constexpr std::array<const char*, 4> LOCK_COMMANDS = {"D", ";", "X<", "X:"};

constexpr std::array<const char*, 6> MANAGE_ITEMS = {"Display Memory     ", "Save Memory to Disk",
                                                     "Retrieve Disk File ", "Load Mems to Radio ",
                                                     "Edit Memory        ", "Quit               "};

// Typed entries are made on the main screen, light cyan on black: the
// channel over the memory-channel field, the tag over the auxiliary display.
constexpr int ENTRY_FG = ui::ENTRY_COLOUR.fg;
constexpr int ENTRY_BG = ui::ENTRY_COLOUR.bg;
constexpr int ENTRY_ROW = ui::ENTRY_ROW;
constexpr int CHANNEL_COL = ui::MEMORY_CHANNEL_FIELD.col + 1;
constexpr int TAG_UNDERLINE_COL = ui::AUX_DISPLAY_FIELD.col + 2;  // over the tag, "  TAGNAME "
constexpr int TAG_COL = ui::AUX_DISPLAY_FIELD.col + 1;
constexpr const char* TAG_UNDERLINE = "_______";

constexpr int FRAME_FG = 14;
constexpr int FRAME_BG = 1;

bool open(MemoryContext& ctx, const WindowColours& w) {
    ui::WindowLayout window{w.top, w.left, w.height, w.width, ui::colourAttr(w.textFg, w.textBg),
                        ui::colourAttr(w.frameFg, w.frameBg)};
    return ui::openWindow(ctx.ui.screen, ctx.ui.windows, window);
}

void close(MemoryContext& ctx) { ui::closeWindow(ctx.ui.screen, ctx.ui.windows); }

template <std::size_t N>
int choose(MemoryContext& ctx, ui::MenuSettings& menu, const std::array<const char*, N>& items) {
    for (std::size_t i = 0; i < N; ++i) menu.menuItems[i + 1] = items[i];
    menu.menuItemCount = static_cast<int>(N);
    menu.menuPreselect = 1;
    menu.menuHighlightAttr = ui::colourAttr(14, 3);
    menu.menuLetterAttr = ui::colourAttr(15, 3);
    menu.menuLetterSelect = true;
    return ui::runMenu(ctx.ui.screen, ctx.ui.keyboard, ctx.ui.windows, menu);
}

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
void sendChannel(MemoryContext& ctx, char command, std::string channel) {
    if (channel.size() < 2) channel.insert(channel.begin(), '0');
    send(ctx, std::string{command, channel.front(), channel.back()});
}

// False when the operator left the channel empty: the operation is abandoned.
bool recallChannel(MemoryContext& ctx) {
    std::string channel = readEntry(ctx, CHANNEL_COL);
    if (channel.empty()) return false;
    sendChannel(ctx, RECALL, channel);
    return true;
}

// False when the operator left the tag empty: the operation is abandoned.
bool enterAlphaTag(MemoryContext& ctx) {
    ctx.ui.screen.locate(ENTRY_ROW, TAG_UNDERLINE_COL);
    ctx.ui.screen.print(TAG_UNDERLINE);
    std::string tag = readEntry(ctx, TAG_COL);
    if (tag.empty()) return false;
    // Typed by hand, each character gets the pause the radio needs to take it.
    typeAlphaTag(ctx.ui.link, std::string_view(tag).substr(0, radio::TAG_LENGTH), true);
    return true;
}

void storeMemory(MemoryContext& ctx) {
    if (inMemoryMode(ctx)) {
        close(ctx);
        return;
    }
    ctx.ui.screen.setColour(ENTRY_FG, ENTRY_BG);
    sendChannel(ctx, STORE, readEntry(ctx, CHANNEL_COL));
    if (!enterAlphaTag(ctx)) return;
    close(ctx);
}

void recallMemory(MemoryContext& ctx) {
    if (inMemoryMode(ctx)) {
        close(ctx);
        return;
    }
    ctx.ui.screen.setColour(ENTRY_FG, ENTRY_BG);
    if (!recallChannel(ctx)) return;
    close(ctx);
}

void lockMenu(MemoryContext& ctx) {
    if (!open(ctx, LOCK_WINDOW)) return;
    ui::MenuSettings menu;
    for (;;) {
        int choice = choose(ctx, menu, LOCK_ITEMS);
        if (choice >= 1 && choice <= static_cast<int>(LOCK_COMMANDS.size())) {
            send(ctx, LOCK_COMMANDS[choice - 1]);
            continue;
        }
        close(ctx);  // lock window
        close(ctx);  // memory window
        return;
    }
}

void alphaTag(MemoryContext& ctx) {
    if (!open(ctx, ALPHA_WINDOW)) return;
    if (!inMemoryMode(ctx)) ui::writeInWindow(ctx.ui.screen, ctx.ui.windows, 1, 2, "Enter Channel then");
    ui::writeInWindow(ctx.ui.screen, ctx.ui.windows, 2, 2, "Enter Alpha Tag");
    ctx.ui.screen.setColour(ENTRY_FG, ENTRY_BG);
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
    close(ctx);  // alpha window
    close(ctx);  // memory window
}

// The whole-table functions run on a cleared yellow-on-blue screen; the main
// screen's picture comes back after them, also when one of them fails, so
// that the trap's next pass paints the status over the picture.
void manageFrame(MemoryContext& ctx, const std::function<void()>& function) {
    close(ctx);  // manage window
    close(ctx);  // memory window
    platform::TextScreen& screen = ctx.ui.screen;
    screen.setColour(FRAME_FG, FRAME_BG);
    screen.clear();
    try {
        function();
    } catch (const platform::Failure&) {
        screen.clear();
        platform::loadScreenImage(ctx.files, ctx.screenImagePath, screen);
        throw;
    }
    screen.clear();
    platform::loadScreenImage(ctx.files, ctx.screenImagePath, screen);
}

void manageMenu(MemoryContext& ctx) {
    if (!open(ctx, MANAGE_WINDOW)) return;
    ui::MenuSettings menu;
    switch (choose(ctx, menu, MANAGE_ITEMS)) {
        case 1:
            manageFrame(ctx, [&ctx] { showMemoryTable(ctx.ui.screen, ctx.ui.keyboard, ctx.table); });
            return;
        case 2: manageFrame(ctx, [&ctx] { readAllFromRadio(ctx); }); return;
        case 3: manageFrame(ctx, [&ctx] { readMemoryFile(ctx); }); return;
        case 4: manageFrame(ctx, [&ctx] { loadAllToRadio(ctx); }); return;
        case 5: manageFrame(ctx, [&ctx] { editMemoryTable(ctx); }); return;
        default:
            close(ctx);  // manage window
            close(ctx);  // memory window
            return;
    }
}

}  // namespace

void openMemoryPopup(MemoryContext& ctx) {
    // A window refused (too many left open) ends the pop-up at once, so that
    // no menu runs in, and no close removes, a window that is not its own.
    if (!open(ctx, MEMORY_WINDOW)) return;
    ui::MenuSettings menu;  // menuChoice 0: the marker starts on the first item
    for (;;) {
        switch (choose(ctx, menu, MEMORY_ITEMS)) {
            case STORE_MEM: storeMemory(ctx); return;
            case RECALL_MEM: recallMemory(ctx); return;
            case LOCKOUT_MEM: lockMenu(ctx); return;
            case CLEAR_MEM:
                if (inMemoryMode(ctx)) send(ctx, std::string{FUNCTION, LOCK_OUT});  // "X", "D"
                break;
            case TUNE_MEM: send(ctx, std::string(1, MEMORY_TUNE)); break;
            case ALPHA: alphaTag(ctx); return;
            case MANAGE_MEMS: manageMenu(ctx); return;
            default: close(ctx); return;  // Quit
        }
    }
}

}  // namespace paragon::memory
