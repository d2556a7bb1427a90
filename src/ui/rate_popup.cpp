// rate_popup.cpp - F4: the tuning rate, the number of single steps one
// Left or Right arrow sends. Nothing goes to the radio; a value outside
// 1..100 (a mistyped line, an empty one, one too large for the 16-bit
// rate) gives the rate 1, so an arrow press never floods the radio.
#include <string>

#include "fields.h"
#include "line_entry.h"
#include "main_fields.h"
#include "popups.h"

namespace paragon::ui {

namespace {

constexpr WindowLayout RATE_WINDOW = {.topRow = 10,
                                      .leftColumn = 5,
                                      .height = 5,
                                      .width = 25,
                                      .textAttr = colourAttr(11, 2),
                                      .frameAttr = colourAttr(15, 2)};
constexpr std::string_view TITLE = "Enter VFO rate 1-100";
constexpr std::string_view PROMPT = "VFO rate=";
constexpr int ENTRY_COLUMN = FREQUENCY_FIELD.col;               // typed over the frequency
constexpr std::string_view ENTRY_BLANKS = "                 ";  // 17: columns 42..58
constexpr long long LOWEST_RATE = 1;
constexpr long long HIGHEST_RATE = 100;
constexpr std::int16_t FALLBACK_RATE = 1;

}  // namespace

void openRatePopup(PopupContext& ctx, std::int16_t& VFO_RATE) {
    // Without a window of its own (too many open) the rate stays as it was.
    if (!openWindow(ctx.screen, ctx.windows, RATE_WINDOW)) return;
    writeInWindow(ctx.screen, ctx.windows, 2, 2, TITLE);

    ctx.screen.setColour(ENTRY_COLOUR.fg, ENTRY_COLOUR.bg);
    ctx.screen.locate(ENTRY_ROW, ENTRY_COLUMN);
    ctx.screen.print(ENTRY_BLANKS);
    ctx.screen.newLine();
    ctx.screen.locate(ENTRY_ROW, ENTRY_COLUMN);
    const long long typed = wholeNumber(numberField(lineEntry(ctx.screen, ctx.keyboard, PROMPT, false)));

    // Judged before it is stored, so a value beyond 16 bits cannot wrap
    // round into the range.
    VFO_RATE = (typed < LOWEST_RATE || typed > HIGHEST_RATE) ? FALLBACK_RATE : static_cast<std::int16_t>(typed);
    closeWindow(ctx.screen, ctx.windows);
}

}  // namespace paragon::ui
