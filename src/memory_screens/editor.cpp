// editor.cpp - the memory table editor; see editor.h.
#include "editor.h"

#include <array>

#include "memory/channel_check.h"
#include "memory/table_lines.h"
#include "memory/typed_frequency.h"
#include "placed_text.h"
#include "radio/operations.h"
#include "radio/status.h"
#include "ui/fields.h"
#include "ui/line_entry.h"

namespace paragon::memory {

namespace {

using radio::Filter;
using radio::Mode;

constexpr Placed CHANNEL_PROMPT = {5, 25, "ENTER MEMORY NUMBER (00-63)"};
constexpr const char* WRONG_CHANNEL = "WRONG MEMORY NUMBER, TRY AGAIN         ";
constexpr const char* WRONG_NUMBER = "WRONG NUMBER, TRY AGAIN          ";

constexpr const char* CURRENT_VALUES = "CURRENT VALUES ARE:";
constexpr const char* NEW_VALUES = "NEW VALUES ARE:";
constexpr int TITLE_ROW = 7;
constexpr int TITLE_COL = 25;
constexpr std::array<Placed, 13> CHANNEL_SCREEN = {{
    {9, 1, "MEMORY NO."},
    {9, 15, "FREQUENCY"},
    {9, 28, "ALPHA TAG"},
    {9, 42, "MODE"},
    {9, 52, "CRYSTAL FILTER"},
    {12, 25, "MEMORY EDIT MENU"},
    {14, 30, "1---FREQUENCY"},
    {15, 30, "2---ALPHA TAG"},
    {16, 30, "3---MODE"},
    {17, 30, "4---CRYSTAL FILTER"},
    {19, 30, "M---RETURN TO MAIN MENU"},
    {20, 30, "N---NEXT MEMORY TO EDIT"},
    {21, 30, "P---GO TO MEMORY LOAD/SAVE MENU"},
}};
constexpr int LINE_ROW = 10;
constexpr int FREQUENCY_COL = 10;
constexpr int TAG_COL = 29;
constexpr int MODE_COL = 43;
constexpr int FILTER_COL = 57;
constexpr const char* MEMORY_EMPTY = "MEMORY EMPTY";
constexpr Placed ITEM_PROMPT = {23, 25, "SELECT ITEM TO EDIT    "};
constexpr int ITEM_KEY_COL = 48;

constexpr Placed FREQUENCY_PROMPT = {20, 20, "ENTER FREQUENCY IN MHZ: "};
constexpr Placed TAG_PROMPT = {20, 20, "ENTER ALPHA TAG (UP TO 7 CHARACTERS)"};

// A single-key menu: its lines, its prompt, and the text each key stores.
struct KeyMenu {
    std::array<Placed, 7> lines;
    int lineCount;
    Placed prompt;
    std::array<std::string_view, 6> values;  // for the keys "1", "2", ...
    int valueCount;
};

constexpr KeyMenu MODE_MENU = {
    {{{5, 30, "MODE SELECT MENU"},
      {8, 30, "1---CW"},
      {9, 30, "2---USB"},
      {10, 30, "3---LSB"},
      {11, 30, "4---AM"},
      {12, 30, "5---FM"},
      {13, 30, "6---RTTY"}}},
    7,
    {15, 25, "SELECT DESIRED MODE"},
    {radio::modeText(Mode::CW), radio::modeText(Mode::USB), radio::modeText(Mode::LSB), radio::modeText(Mode::AM),
     radio::modeText(Mode::FM), radio::modeText(Mode::RTTY)},
    6,
};

constexpr KeyMenu FILTER_MENU = {
    {{{5, 25, "CRYSTAL FILTER SELECT MENU"},
      {8, 30, "1---6.0 KHZ"},
      {9, 30, "2---2.4 KHZ"},
      {10, 30, "3---1.8 KHZ"},
      {11, 30, "4---.50 KHZ"},
      {12, 30, "5---.25 KHZ"},
      {0, 0, ""}}},
    6,
    {15, 25, "SELECT DESIRED FILTER  "},
    {radio::filterText(Filter::KHZ_6_0), radio::filterText(Filter::KHZ_2_4), radio::filterText(Filter::KHZ_1_8),
     radio::filterText(Filter::KHZ_0_50), radio::filterText(Filter::KHZ_0_25), ""},
    5,
};
constexpr int MENU_KEY_COL = 48;

struct Editor {
    platform::TextScreen& screen;
    platform::Keyboard& keyboard;
    radio::Link& link;
    MemoryStore& store;
    int n = 0;

    std::string ask(const Placed& prompt) {
        screen.locate(prompt.row, prompt.col);
        return ui::textField(ui::lineEntry(screen, keyboard, prompt.text, true));
    }

    void chooseChannel() {
        for (;;) {
            screen.clear();
            double value = ui::numberField(ask(CHANNEL_PROMPT));
            // Judged before the rounding, so that a huge number (or none
            // that fits a double) is simply out of range.
            if (value > -1.0 && value < CHANNELS) {
                long long whole = ui::wholeNumber(value);
                if (whole >= 0 && whole < CHANNELS) {
                    n = static_cast<int>(whole);
                    return;
                }
            }
            put(screen, {CHANNEL_PROMPT.row, CHANNEL_PROMPT.col, WRONG_CHANNEL});
            screen.newLine();
            link.standardPause();
        }
    }

    // Under "CURRENT VALUES ARE:" an empty channel shows as empty; after a
    // change its line is shown whole, so the operator sees what was set.
    void drawChannelScreen(bool changed) {
        screen.clear();
        put(screen, {TITLE_ROW, TITLE_COL, changed ? NEW_VALUES : CURRENT_VALUES});
        for (const Placed& p : CHANNEL_SCREEN) put(screen, p);
        screen.locate(LINE_ROW, 1);
        screen.print(numberForm(n));
        if (!changed && store.table().isEmpty(n)) {
            screen.nextZone();
            screen.print(MEMORY_EMPTY);
            return;
        }
        const MemoryChannel& ch = store.table().channel(n);
        screen.locate(LINE_ROW, FREQUENCY_COL);
        screen.print(ch.mhzText + "." + ch.fractionText);
        screen.locate(LINE_ROW, TAG_COL);
        screen.print(ch.alphaTag);
        screen.locate(LINE_ROW, MODE_COL);
        screen.print(ch.modeText);
        screen.locate(LINE_ROW, FILTER_COL);
        screen.print(ch.filterText);
    }

    std::string readItemKey() {
        put(screen, ITEM_PROMPT);
        screen.newLine();
        std::string key = keyboard.readKey();
        screen.locate(ITEM_PROMPT.row, ITEM_KEY_COL);
        screen.print(key);
        return key;
    }

    // True when a new frequency was stored.
    bool editFrequency() {
        for (;;) {
            screen.clear();
            std::string typed = ask(FREQUENCY_PROMPT);
            // Enter alone keeps the channel's frequency: the operator who
            // chose this item by mistake has no other way back.
            if (typed.empty()) return false;
            std::string mhz;
            std::string fraction;
            // A frequency the radio cannot tune (31, 99.9, 0) is asked for
            // again, as a malformed one is: the load would key it in, the radio
            // keep the VFO's frequency, and the store save that.
            if (frequencyTexts(typed, mhz, fraction) && radio::tunable(*channelHertz(mhz, fraction))) {
                store.setField(n, Field::mhzText, mhz);
                store.setField(n, Field::fractionText, fraction);
                return true;
            }
        }
    }

    void editTag() {
        for (;;) {
            screen.clear();
            std::string typed = ask(TAG_PROMPT);
            if (typed.size() <= radio::TAG_LENGTH) {
                store.setField(n, Field::alphaTag, typed);
                return;
            }
        }
    }

    void chooseFromMenu(const KeyMenu& menu, Field field) {
        screen.clear();
        for (int i = 0; i < menu.lineCount; ++i) put(screen, menu.lines[i]);
        for (;;) {
            put(screen, menu.prompt);
            std::string key = keyboard.readKey();
            screen.locate(menu.prompt.row, MENU_KEY_COL);
            screen.print(key);
            if (key.size() == 1 && key[0] >= '1' && key[0] < '1' + menu.valueCount) {
                store.setField(n, field, std::string(menu.values[key[0] - '1']));
                return;
            }
            put(screen, {menu.prompt.row, menu.prompt.col, WRONG_NUMBER});
            screen.newLine();
            link.standardPause();
            // The mode prompt is shorter than the message: without this the
            // message's tail would stay beside the prompt.
            put(screen, {menu.prompt.row, menu.prompt.col, "                                 "});
        }
    }

    EditorExit run() {
        for (;;) {
            chooseChannel();
            bool changed = false;
            bool nextChannel = false;
            while (!nextChannel) {
                drawChannelScreen(changed);
                std::string key = readItemKey();
                while (key.size() != 1 || std::string("1234MmNnPp").find(key[0]) == std::string::npos) {
                    put(screen, {ITEM_PROMPT.row, ITEM_PROMPT.col, WRONG_NUMBER});
                    screen.newLine();
                    link.standardPause();
                    key = readItemKey();
                }
                const bool before = changed;
                changed = true;
                switch (key[0]) {
                case '1':
                    if (!editFrequency()) changed = before;  // nothing new to show
                    break;
                case '2': editTag(); break;
                case '3': chooseFromMenu(MODE_MENU, Field::modeText); break;
                case '4': chooseFromMenu(FILTER_MENU, Field::filterText); break;
                case 'M':
                case 'm': return EditorExit::toMainLoop;
                case 'P':
                case 'p': return EditorExit::toLoadSaveMenu;
                default: nextChannel = true; break;  // "N" or "n"
                }
            }
        }
    }
};

}  // namespace

EditorExit runEditor(platform::TextScreen& screen, platform::Keyboard& keyboard, radio::Link& link,
                     MemoryStore& store) {
    Editor editor{screen, keyboard, link, store};
    return editor.run();
}

}  // namespace paragon::memory
