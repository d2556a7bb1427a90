// frequency_popup.cpp - F1: a frequency typed in MHz, keyed into the radio
// as its own front-panel entry. The window only carries the prompt; the
// line is typed over the frequency field of the main screen (row 5), and
// the radio, not this program, judges the number.
#include <string>

#include "fields.h"
#include "line_entry.h"
#include "main_fields.h"
#include "popups.h"
#include "radio/commands.h"

namespace paragon::ui {

namespace {

constexpr WindowLayout FREQUENCY_WINDOW = {.topRow = 9,
                                           .leftColumn = 5,
                                           .height = 5,
                                           .width = 28,
                                           .textAttr = colourAttr(14, 4),
                                           .frameAttr = colourAttr(11, 4)};
constexpr std::string_view PROMPT = "Enter Frequency in MHz";
// Typed over the frequency field; its length is underlined so the operator
// sees where to type, though the line itself may run on past it.
constexpr int ENTRY_COLUMN = FREQUENCY_FIELD.col;

}  // namespace

void openFrequencyPopup(PopupContext& ctx) {
    // Without a window of its own (too many open) it types nothing and
    // sends nothing; the message stays until the next pass.
    if (!openWindow(ctx.screen, ctx.windows, FREQUENCY_WINDOW)) return;
    writeInWindow(ctx.screen, ctx.windows, 2, 3, PROMPT);

    ctx.screen.setColour(ENTRY_COLOUR.fg, ENTRY_COLOUR.bg);
    ctx.screen.locate(ENTRY_ROW, ENTRY_COLUMN);
    ctx.screen.print(std::string(static_cast<std::size_t>(FREQUENCY_FIELD.width), '_'));
    ctx.screen.locate(ENTRY_ROW, ENTRY_COLUMN);
    const std::string typed = textField(lineEntry(ctx.screen, ctx.keyboard, "", true));

    radio::sendFrequencyText(ctx.link, ctx.status, typed);
    closeWindow(ctx.screen, ctx.windows);
}

}  // namespace paragon::ui
