// frequency_popup.cpp - F1: a frequency typed in MHz, keyed into the radio
// as its own front-panel entry. The window only carries the prompt; the
// line is typed over the frequency field of the main screen (row 5), and
// the radio, not this program, judges the number.
#include <string>

#include "fields.h"
#include "line_entry.h"
#include "popups.h"
#include "radio/commands.h"

namespace paragon::ui {

namespace {

constexpr WindowLayout FREQUENCY_WINDOW = {.topRow = 9, .leftColumn = 5, .height = 5, .width = 28,
                                         .textAttr = colourAttr(14, 4),
                                         .frameAttr = colourAttr(11, 4)};
constexpr std::string_view PROMPT = "Enter Frequency in MHz";
constexpr int ENTRY_ROW = 5;
constexpr int ENTRY_COLUMN = 42;
constexpr int ENTRY_FG = 11;
constexpr int ENTRY_BG = 0;
// The field's length, shown so the operator sees where to type; the line
// itself may run on past it.
constexpr std::string_view ENTRY_FIELD = "________________";

}  // namespace

void openFrequencyPopup(PopupContext& ctx) {
    // Without a window of its own (too many open) it types nothing and
    // sends nothing; the message stays until the next pass.
    if (!openWindow(ctx.screen, ctx.windows, FREQUENCY_WINDOW)) return;
    writeInWindow(ctx.screen, ctx.windows, 2, 3, PROMPT);

    ctx.screen.setColour(ENTRY_FG, ENTRY_BG);
    ctx.screen.locate(ENTRY_ROW, ENTRY_COLUMN);
    ctx.screen.print(ENTRY_FIELD);
    ctx.screen.locate(ENTRY_ROW, ENTRY_COLUMN);
    const std::string typed = textField(lineEntry(ctx.screen, ctx.keyboard, "", true));

    radio::sendFrequencyText(ctx.link, ctx.status, typed);
    closeWindow(ctx.screen, ctx.windows);
}

}  // namespace paragon::ui
