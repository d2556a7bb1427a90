// display.cpp - the memory table display; see display.h.
#include "display.h"

#include <algorithm>
#include <array>
#include <vector>

#include "memory/table_lines.h"
#include "placed_text.h"
#include "platform/calendar.h"

namespace paragon::memory {

namespace {

struct Page {
    int first;
    int last;
};
constexpr std::array<Page, 4> PAGES = {{{0, 19}, {20, 39}, {40, 59}, {60, 63}}};

constexpr Placed PAGE_PROMPT = {24, 25, "PRESS RETURN FOR NEXT PAGE"};
constexpr int MARK_ROW = 2;
constexpr int MARK_COL = 25;
constexpr char CHANGED = '*';
// The mark stands in the last of the six blanks after the number form.
constexpr std::size_t MARK_AFTER_NUMBER = 5;

void waitForEnter(platform::Keyboard& keyboard) {
    while (keyboard.readKey() != std::string(1, platform::key::ENTER)) {
    }
}

void writePageHeadings(platform::TextScreen& screen) {
    for (const Heading& h : PAGE_HEADINGS) put(screen, {h.row, h.col, h.text});
    screen.newLine();  // the channel lines start at row 4, column 1
}

void writeChannelLine(platform::TextScreen& screen, const MemoryTable& table, int n, bool changed) {
    std::vector<std::string> rows = channelLineRows(table, n);
    if (changed) {
        // An emptied channel (one a load would clear) has only its number.
        std::string& first = rows.front();
        const std::size_t at = numberForm(n).size() + MARK_AFTER_NUMBER;
        if (first.size() <= at) first.resize(at + 1, ' ');
        first[at] = CHANGED;
    }
    for (const std::string& row : rows) {
        screen.print(row);
        screen.newLine();
    }
}

void paintPage(platform::TextScreen& screen, const MemoryStore& store, const Page& page) {
    screen.clear();
    writePageHeadings(screen);
    // Before any read or load every channel differs from a radio nobody
    // knows: no marks then.
    std::vector<int> changed;
    if (store.radioMark()) {
        const std::string line = radioMarkLine(*store.radioMark());
        put(screen, {MARK_ROW, MARK_COL, line.c_str()});
        screen.locate(FIRST_LINE_ROW, 1);
        changed = store.changedChannels();
    }
    for (int n = page.first; n <= page.last; ++n)
        writeChannelLine(screen, store.table(), n, std::find(changed.begin(), changed.end(), n) != changed.end());
    put(screen, PAGE_PROMPT);
}

}  // namespace

std::string radioMarkLine(const RadioMark& mark) {
    return std::string(mark.kind == RadioMark::Kind::READ ? "READ " : "LOADED ") + platform::utcText(mark.at) +
           ", * CHANGED SINCE";
}

void showMemoryTable(platform::TextScreen& screen, platform::Keyboard& keyboard, MemoryStore& store) {
    for (const Page& page : PAGES) {
        paintPage(screen, store, page);
        // A change made meanwhile (a browser page's edit, served from the
        // wait for the key) shows at once.
        const MemoryStore::Listening repaint = store.listen([&] { paintPage(screen, store, page); });
        waitForEnter(keyboard);
    }
}

}  // namespace paragon::memory
