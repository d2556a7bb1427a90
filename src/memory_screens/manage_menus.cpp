// manage_menus.cpp - the manage pop-up and the memory load/save menu; see
// manage_menus.h.
#include "manage_menus.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "display.h"
#include "editor.h"
#include "file_screens.h"
#include "placed_text.h"
#include "platform/ascii_case.h"
#include "platform/failure.h"
#include "platform/screen_image.h"
#include "popup_menu.h"
#include "transfer_screens.h"

namespace paragon::memory {

namespace {

// Where the operator goes when a task is done.
enum class After { mainLoop, loadSaveMenu };
using Task = After (*)(MemoryContext& ctx);

// The tasks. Reading the radio, loading it and reading a file all end in
// the load/save menu; the editor goes where the operator left it to.

After displayTable(MemoryContext& ctx) {
    showMemoryTable(ctx.ui.screen, ctx.ui.keyboard, ctx.store);
    return After::mainLoop;
}

constexpr Placed BACK_PROMPT = {24, 25, "PRESS P TO RETURN TO PREVIOUS MENU"};

// From the load/save menu the last page stays until P brings the menu back.
After displayTableThenBack(MemoryContext& ctx) {
    showMemoryTable(ctx.ui.screen, ctx.ui.keyboard, ctx.store);
    put(ctx.ui.screen, BACK_PROMPT);
    for (;;) {
        const std::string key = ctx.ui.keyboard.readKey();
        if (key == "P" || key == "p") return After::loadSaveMenu;
    }
}

// The memory-mode question is judged by the status as it stands: read at the
// top of the main pass, and again after "Tune Mem" in the memory pop-up.
After readAllFromRadio(MemoryContext& ctx) {
    recallAllOnScreen(ctx.ui.link, ctx.ui.status, ctx.ui.screen, ctx.store, ctx.clock);
    return After::loadSaveMenu;
}

After loadAllToRadio(MemoryContext& ctx) {
    loadAllOnScreen(ctx.ui.link, ctx.ui.screen, ctx.store);
    return After::loadSaveMenu;
}

After getFile(MemoryContext& ctx) {
    readMemoryFile(ctx);
    return After::loadSaveMenu;
}

After saveFile(MemoryContext& ctx) {
    writeMemoryFile(ctx);
    return After::mainLoop;
}

After editTable(MemoryContext& ctx) {
    return runEditor(ctx.ui.screen, ctx.ui.keyboard, ctx.ui.link, ctx.store) == EditorExit::toMainLoop
               ? After::mainLoop
               : After::loadSaveMenu;
}

After leave(MemoryContext&) { return After::mainLoop; }

// The manage pop-up. Every item ends it; "Quit" (and Esc) runs no task.
struct ManageChoice {
    ui::PopupItem item;
    Task task;
};
constexpr ManageChoice MANAGE_CHOICES[] = {
    {{"Display Memory     "}, displayTable},
    {{"Save Memory to Disk"}, readAllFromRadio},  // the file is written from the load/save menu
    {{"Retrieve Disk File "}, getFile},
    {{"Load Mems to Radio "}, loadAllToRadio},
    {{"Edit Memory        "}, editTable},
    {{"Quit               "}, nullptr},
};
constexpr auto MANAGE_ITEMS = [] {
    std::array<ui::PopupItem, std::size(MANAGE_CHOICES)> items{};
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = MANAGE_CHOICES[i].item;
    return items;
}();
constexpr ui::WindowLayout MANAGE_WINDOW = memoryMenuWindow(13, 10, 8, 25);
constexpr ui::MenuPopup MANAGE_MENU = memoryMenu(MANAGE_WINDOW, MANAGE_ITEMS);

// The load/save menu: each line with the key that chooses it.
struct LoadSaveChoice {
    Placed line;
    char key;  // a letter is taken in either case
    Task task;
};
constexpr Placed LOAD_SAVE_TITLE = {10, 25, "MEMORY LOAD/SAVE MENU"};
constexpr LoadSaveChoice LOAD_SAVE_CHOICES[] = {
    {{12, 25, "1---DISPLAY MEMORY TABLE"}, '1', displayTableThenBack},
    {{13, 25, "2---EDIT MEMORY TABLE"}, '2', editTable},
    {{14, 25, "3---LOAD PARAGON MEMORIES"}, '3', loadAllToRadio},
    {{15, 25, "4---GET NEW DISK FILE"}, '4', getFile},
    {{16, 25, "5---SAVE MEMORY TABLE TO DISK"}, '5', saveFile},
    {{18, 25, "M---RETURN TO MAIN MENU"}, 'M', leave},
};
constexpr Placed LOAD_SAVE_PROMPT = {20, 25, "SELECT DESIRED FUNCTION?"};
constexpr int LOAD_SAVE_KEY_COL = 50;
constexpr const char* WRONG_NUMBER = "WRONG NUMBER, TRY AGAIN          ";

constexpr int FRAME_FG = 14;
constexpr int FRAME_BG = 1;

// The task of the key pressed; none for a key the menu does not offer (an
// extended key included).
Task loadSaveTask(const std::string& key) {
    if (key.size() != 1) return nullptr;
    for (const LoadSaveChoice& choice : LOAD_SAVE_CHOICES)
        if (choice.key == platform::asciiUpper(key[0])) return choice.task;
    return nullptr;
}

// The whole-table functions run on a cleared yellow-on-blue screen; the main
// screen's picture comes back after them, also when one of them fails, so
// that the trap's next pass paints the status over the picture.
void manageFrame(MemoryContext& ctx, const std::function<void()>& function) {
    closeWindow(ctx);  // manage window
    closeWindow(ctx);  // memory window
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

}  // namespace

void openManageMenu(MemoryContext& ctx) {
    if (!openWindow(ctx, MANAGE_MENU.window)) return;
    ui::MenuSettings menu;
    const Task task = MANAGE_CHOICES[static_cast<std::size_t>(showMenu(ctx, menu, MANAGE_MENU) - 1)].task;
    if (task == nullptr) {
        closeWindow(ctx);  // manage window
        closeWindow(ctx);  // memory window
        return;
    }
    manageFrame(ctx, [&ctx, task] {
        if (task(ctx) == After::loadSaveMenu) memoryMenuScreen(ctx);
    });
}

void memoryMenuScreen(MemoryContext& ctx) {
    platform::TextScreen& screen = ctx.ui.screen;
    for (;;) {
        screen.clear();
        put(screen, LOAD_SAVE_TITLE);
        for (const LoadSaveChoice& choice : LOAD_SAVE_CHOICES) put(screen, choice.line);
        Task task = nullptr;
        for (;;) {
            put(screen, LOAD_SAVE_PROMPT);
            screen.newLine();
            const std::string key = ctx.ui.keyboard.readKey();
            screen.locate(LOAD_SAVE_PROMPT.row, LOAD_SAVE_KEY_COL);
            screen.print(key);
            screen.newLine();
            task = loadSaveTask(key);
            if (task != nullptr) break;
            put(screen, {LOAD_SAVE_PROMPT.row, LOAD_SAVE_PROMPT.col, WRONG_NUMBER});
            screen.newLine();
            ctx.ui.link.standardPause();
        }
        if (task(ctx) == After::mainLoop) return;
    }
}

}  // namespace paragon::memory
