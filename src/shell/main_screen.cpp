// main_screen.cpp - painting the main status screen and its clock; see
// main_screen.h.
//
// Every field is written at its fixed place over whatever the picture or the
// previous pass left there; no copy of the painted screen is kept, so every
// pass writes every field again. The fields' texts are the status's own
// formatters (radio/status_fields.h), which the browser page shows too.
#include "main_screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "radio/status_fields.h"
#include "ui/main_fields.h"

namespace paragon::shell {

namespace {

using ui::AUX_DISPLAY_FIELD;
using ui::FieldLayout;
using ui::FILTER_FIELD;
using ui::FREQUENCY_FIELD;
using ui::MEMORY_CHANNEL_FIELD;
using ui::MODE_FIELD;
using ui::STATUS_FIELDS;
using ui::VERSION_FIELD;
using ui::VFO_FIELD;

constexpr int CLOCK_FOREGROUND = 12;  // light red over the background the fields left

// The clock's three rows, 21 columns each.
constexpr std::array<std::array<int, 2>, 3> CLOCK_ROWS = {{{4, 8}, {5, 8}, {6, 8}}};

// Clock glyphs in code page 437, 4 columns by 3 rows; index 10 is the blank
// that stands for a zero tens-of-hour.
using Glyph = std::array<std::array<std::uint8_t, 4>, 3>;
constexpr int BLANK_GLYPH = 10;
constexpr std::array<Glyph, 11> GLYPHS = {{
    {{{201, 205, 205, 187}, {186, 32, 32, 186}, {200, 205, 205, 188}}},    // 0
    {{{32, 32, 187, 32}, {32, 32, 186, 32}, {32, 32, 202, 32}}},           // 1
    {{{201, 205, 205, 187}, {201, 205, 205, 188}, {200, 205, 205, 205}}},  // 2
    {{{201, 205, 205, 187}, {32, 205, 205, 185}, {200, 205, 205, 188}}},   // 3
    {{{201, 32, 32, 187}, {200, 205, 205, 185}, {32, 32, 32, 188}}},       // 4
    {{{201, 205, 205, 205}, {200, 205, 205, 187}, {200, 205, 205, 188}}},  // 5
    {{{201, 205, 205, 32}, {204, 205, 205, 187}, {200, 205, 205, 188}}},   // 6
    {{{201, 205, 205, 187}, {32, 32, 32, 186}, {32, 32, 32, 200}}},        // 7: its foot is 200, not 188
    {{{201, 205, 205, 187}, {204, 205, 205, 185}, {200, 205, 205, 188}}},  // 8
    {{{201, 205, 205, 187}, {200, 205, 205, 185}, {200, 205, 205, 188}}},  // 9
    {{{32, 32, 32, 32}, {32, 32, 32, 32}, {32, 32, 32, 32}}},              // blank
}};
// The column between hours and minutes: blank on top, a degree sign below.
constexpr std::array<std::uint8_t, 3> SEPARATOR = {32, 248, 248};

// Left-aligned in exactly width columns.
std::string fixedWidth(std::string text, int width) {
    text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

// Teletype output at the field's place in its colour.
void writeField(platform::TextScreen& screen, const FieldLayout& field, std::string_view text) {
    screen.setColour(field.colour.fg, field.colour.bg);
    screen.locate(field.row, field.col);
    screen.print(text);
}

void paintBlankFields(platform::TextScreen& screen) {
    for (const auto& field : STATUS_FIELDS) writeField(screen, field, std::string(field.width, ' '));
}

}  // namespace

void paintClientCount(platform::TextScreen& screen, std::size_t clients, ImageOverlay& field) {
    if (clients == 0) {
        field.hide(screen);
        return;
    }
    field.show(screen, CLIENTS_TEXT + std::to_string(clients),
               static_cast<std::uint8_t>(ui::CLIENTS_FIELD.colour.bg << 4 | ui::CLIENTS_FIELD.colour.fg));
}

void writeVersion(platform::TextScreen& screen) { writeField(screen, VERSION_FIELD, VERSION_TEXT); }

void paintFields(platform::TextScreen& screen, const radio::Status& status, ImageOverlay& splitMark) {
    // Before the radio has ever answered there is nothing to show: blank
    // fields rather than a made-up frequency or offset of zeros.
    if (!status.known()) {
        paintBlankFields(screen);
        splitMark.hide(screen);
        return;
    }
    writeField(screen, FREQUENCY_FIELD, radio::frequencyField(status));
    writeField(screen, AUX_DISPLAY_FIELD, radio::auxDisplayField(status));
    writeField(screen, MEMORY_CHANNEL_FIELD, fixedWidth(radio::channelField(status), MEMORY_CHANNEL_FIELD.width));
    writeField(screen, VFO_FIELD, fixedWidth(radio::vfoField(status), VFO_FIELD.width));
    writeField(screen, MODE_FIELD, fixedWidth(status.ST_MODE, MODE_FIELD.width));
    writeField(screen, FILTER_FIELD, radio::filterField(status));
    if (status.split)
        splitMark.show(screen, SPLIT_TEXT,
                       static_cast<std::uint8_t>(ui::SPLIT_FIELD.colour.bg << 4 | ui::SPLIT_FIELD.colour.fg));
    else
        splitMark.hide(screen);
}

void paintStatus(platform::TextScreen& screen, radio::Link& link, radio::Status& status, ImageOverlay& splitMark) {
    writeVersion(screen);
    radio::readCompleteStatus(link, status);
    paintFields(screen, status, splitMark);
}

void drawClock(platform::TextScreen& screen, platform::Clock& clock) {
    const platform::TimeOfDay now = clock.now();
    const int hour = std::clamp(now.hour, 0, 23);
    const int minute = std::clamp(now.minute, 0, 59);
    // A 12-hour dial without a.m./p.m.: 0 is 12, 13..23 are 1..11.
    const int dial = hour % 12 == 0 ? 12 : hour % 12;
    const std::array<int, 4> digits = {dial / 10 == 0 ? BLANK_GLYPH : 1, dial % 10, minute / 10, minute % 10};

    screen.setForeground(CLOCK_FOREGROUND);
    for (std::size_t row = 0; row < CLOCK_ROWS.size(); ++row) {
        std::string line;
        for (std::size_t i = 0; i < digits.size(); ++i) {
            if (i == 2) {
                line.push_back(' ');
                line.push_back(static_cast<char>(SEPARATOR[row]));
            }
            if (i > 0) line.push_back(' ');
            for (std::uint8_t ch : GLYPHS[digits[i]][row]) line.push_back(static_cast<char>(ch));
        }
        screen.locate(CLOCK_ROWS[row][0], CLOCK_ROWS[row][1]);
        screen.print(line);
    }
}

std::string failureNotice(std::string_view message, bool radioSilent, bool timedOut) {
    constexpr std::string_view HOW_ON = ": ANY KEY RETRIES, X ENDS";
    if (radioSilent && timedOut) return NO_REPLY_NOTICE;
    std::size_t room = static_cast<std::size_t>(platform::TextScreen::COLS) - (radioSilent ? HOW_ON.size() : 0);
    std::string text;
    for (char c : message.substr(0, room)) {
        const auto byte = static_cast<unsigned char>(c);
        text.push_back(byte >= 0x20 && byte < 0x7F ? c : '?');
    }
    if (radioSilent) text += HOW_ON;
    return text;
}

}  // namespace paragon::shell
