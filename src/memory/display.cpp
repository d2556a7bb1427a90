// display.cpp - the memory table display; see display.h.
#include "display.h"

#include <array>

#include "placed_text.h"

namespace paragon::memory {

namespace {

// Shows the 64 channels of a memory table as four full screens, going on at each Enter.
// showMemoryTable clears the screen, puts the headings, has writeChannelLine write one line per
// channel and then waits; the table is only read.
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
// Both ends are inclusive, so the pages must meet without gap or overlap: 19 is followed by 20.
constexpr std::array<Page, 4> PAGES = {{{0, 19}, {20, 39}, {40, 59}, {60, 63}}};

constexpr Placed PAGE_PROMPT = {24, 25, "PRESS RETURN FOR NEXT PAGE"};
constexpr const char* FREQUENCY_INDENT = "      ";

void waitForEnter(platform::Keyboard& keyboard) {
    while (keyboard.readKey() != std::string(1, platform::key::ENTER)) {
    }
}

}  // namespace

std::string numberForm(int n) {
    std::string text(1, ' ');
    text += std::to_string(n);
    text += ' ';
    return text;
}

void writeChannelLine(platform::TextScreen& screen, const MemoryTable& table, int n) {
    screen.print(numberForm(n));
    // An empty channel shows its number alone but still ends its line, so one row per channel
    // holds.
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

void showMemoryTable(platform::TextScreen& screen, platform::Keyboard& keyboard, const MemoryTable& table) {
    for (const Page& page : PAGES) {
        screen.clear();
        writePageHeadings(screen);
        for (int n = page.first; n <= page.last; ++n) writeChannelLine(screen, table, n);
        // Twenty lines from row 4 fill rows 4 to 23, which leaves row 24 free for the prompt.
        put(screen, PAGE_PROMPT);
        waitForEnter(keyboard);
    }
}

}  // namespace paragon::memory
