// display.cpp - the memory table display and the memory load/save menu; see
// display.h.
#include "display.h"

#include <array>

#include "editor.h"
#include "file.h"
#include "placed_text.h"
#include "transfer.h"

namespace paragon::memory {

namespace {

constexpr std::array<Placed, 6> PAGE_HEADINGS = {{
    {1, 25, "PARAGON MEMORY TABLE"},
    {3, 1, "MEMORY NO."},
    {3, 15, "FREQUENCY"},
    {3, 28, "ALPHA TAG"},
    {3, 42, "MODE"},
    {3, 52, "CRYSTAL FILTER"},
}};

struct Page {
    int first;
    int last;
};
constexpr std::array<Page, 4> PAGES = {{{0, 19}, {20, 39}, {40, 59}, {60, 63}}};

constexpr Placed PAGE_PROMPT = {24, 25, "PRESS RETURN FOR NEXT PAGE"};
constexpr const char* FREQUENCY_INDENT = "      ";

constexpr std::array<Placed, 8> MENU_LINES = {{
    {10, 25, "MEMORY LOAD/SAVE MENU"},
    {12, 25, "1---DISPLAY MEMORY TABLE"},
    {13, 25, "2---EDIT MEMORY TABLE"},
    {14, 25, "3---LOAD PARAGON MEMORIES"},
    {15, 25, "4---GET NEW DISK FILE"},
    {16, 25, "5---SAVE MEMORY TABLE TO DISK"},
    {18, 25, "M---RETURN TO MAIN MENU"},
    {20, 25, "SELECT DESIRED FUNCTION?"},
}};
constexpr int MENU_PROMPT_LINE = 7;  // index of the prompt in MENU_LINES
constexpr int MENU_KEY_COLUMN = 50;
constexpr const char* WRONG_NUMBER = "WRONG NUMBER, TRY AGAIN          ";
constexpr Placed BACK_PROMPT = {24, 25, "PRESS P TO RETURN TO PREVIOUS MENU"};

void waitForEnter(platform::Keyboard& keyboard) {
    while (keyboard.readKey() != std::string(1, platform::key::ENTER)) {
    }
}

}  // namespace

std::string numberForm(int n) { return " " + std::to_string(n) + " "; }

void writeChannelLine(platform::TextScreen& screen, const MemoryTable& table, int n) {
    screen.print(numberForm(n));
    if (!table.isEmpty(n)) {
        const MemoryChannel& ch = table.channel(n);
        screen.print(FREQUENCY_INDENT);
        screen.print(ch.mhzText + "." + ch.fractionText);
        screen.nextZone();
        screen.print(ch.alphaTag);
        screen.nextZone();
        screen.print(ch.modeText);
        screen.nextZone();
        screen.print(ch.filterText);
    }
    screen.newLine();
}

void writePageHeadings(platform::TextScreen& screen) {
    for (const Placed& heading : PAGE_HEADINGS) put(screen, heading);
    screen.newLine();  // the channel lines start at row 4, column 1
}

void showMemoryTable(platform::TextScreen& screen, platform::Keyboard& keyboard,
                     const MemoryTable& table) {
    for (const Page& page : PAGES) {
        screen.clear();
        writePageHeadings(screen);
        for (int n = page.first; n <= page.last; ++n) writeChannelLine(screen, table, n);
        put(screen, PAGE_PROMPT);
        waitForEnter(keyboard);
    }
}

void memoryMenuScreen(MemoryContext& ctx) {
    platform::TextScreen& screen = ctx.ui.screen;
    for (;;) {
        screen.clear();
        for (int i = 0; i < MENU_PROMPT_LINE; ++i) put(screen, MENU_LINES[i]);
        std::string key;
        for (;;) {
            put(screen, MENU_LINES[MENU_PROMPT_LINE]);
            screen.newLine();
            key = ctx.ui.keyboard.readKey();
            screen.locate(MENU_LINES[MENU_PROMPT_LINE].row, MENU_KEY_COLUMN);
            screen.print(key);
            screen.newLine();
            if (key.size() == 1 && std::string("12345Mm").find(key[0]) != std::string::npos) break;
            screen.locate(MENU_LINES[MENU_PROMPT_LINE].row, MENU_LINES[MENU_PROMPT_LINE].col);
            screen.print(WRONG_NUMBER);
            screen.newLine();
            ctx.ui.link.standardPause();
        }
        switch (key[0]) {
            case '1':
                showMemoryTable(screen, ctx.ui.keyboard, ctx.table);
                put(screen, BACK_PROMPT);
                for (;;) {
                    std::string k = ctx.ui.keyboard.readKey();
                    if (k == "P" || k == "p") break;
                }
                break;
            case '2':
                if (runEditor(ctx.ui.screen, ctx.ui.keyboard, ctx.ui.link, ctx.table) ==
                    EditorExit::toMainLoop)
                    return;
                break;
            case '3':
                loadChannelsIntoRadio(ctx.ui.link, screen, ctx.table);
                break;
            case '4':
                readFileIntoTable(ctx);
                break;
            case '5':
                writeMemoryFile(ctx);
                return;
            default:  // "M" or "m"
                return;
        }
    }
}

}  // namespace paragon::memory
