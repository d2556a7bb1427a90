// display.cpp - the memory table display; see display.h.
#include "display.h"

#include <array>

#include "memory/table_lines.h"
#include "placed_text.h"

namespace paragon::memory {

namespace {

struct Page {
    int first;
    int last;
};
constexpr std::array<Page, 4> PAGES = {{{0, 19}, {20, 39}, {40, 59}, {60, 63}}};

constexpr Placed PAGE_PROMPT = {24, 25, "PRESS RETURN FOR NEXT PAGE"};

void waitForEnter(platform::Keyboard& keyboard) {
    while (keyboard.readKey() != std::string(1, platform::key::ENTER)) {
    }
}

void writePageHeadings(platform::TextScreen& screen) {
    for (const Heading& h : PAGE_HEADINGS) put(screen, {h.row, h.col, h.text});
    screen.newLine();  // the channel lines start at row 4, column 1
}

void writeChannelLine(platform::TextScreen& screen, const MemoryTable& table, int n) {
    for (const std::string& row : channelLineRows(table, n)) {
        screen.print(row);
        screen.newLine();
    }
}

}  // namespace

void showMemoryTable(platform::TextScreen& screen, platform::Keyboard& keyboard, const MemoryTable& table) {
    for (const Page& page : PAGES) {
        screen.clear();
        writePageHeadings(screen);
        for (int n = page.first; n <= page.last; ++n) writeChannelLine(screen, table, n);
        put(screen, PAGE_PROMPT);
        waitForEnter(keyboard);
    }
}

}  // namespace paragon::memory
