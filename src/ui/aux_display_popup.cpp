// aux_display_popup.cpp - F5: what the radio's auxiliary display shows.
// The radio only steps its display along time, alpha tag, date, time with
// each "B"; the number of steps is counted from the recorded selection,
// which each choice updates, so several choices in one visit stay right
// without a status read between them.
#include <array>

#include "menu_popup.h"
#include "radio/commands.h"

namespace paragon::ui {

namespace {

constexpr PopupItem AUX_DISPLAY_ITEMS[] = {
    {"Time     "},
    {"Alpha Tag"},
    {"Date     "},
    {"Quit     ", {}, true},
};

// The selection each item asks for.
constexpr std::array<radio::AuxDisplay, 3> WANTED = {radio::AuxDisplay::TIME, radio::AuxDisplay::TAG,
                                                     radio::AuxDisplay::DATE};

constexpr MenuPopup AUX_DISPLAY_POPUP = {
    .window = {.topRow = 10,
               .leftColumn = 12,
               .height = 6,
               .width = 15,
               .textAttr = colourAttr(0, 14),
               .frameAttr = colourAttr(4, 14)},
    .items = AUX_DISPLAY_ITEMS,
    .firstChoice = 0,
    .menuPreselect = 1,
    .menuHighlightAttr = colourAttr(4, 14),
    .menuLetterAttr = colourAttr(1, 14),
};

}  // namespace

void openAuxDisplayPopup(PopupContext& ctx) {
    runMenuPopup(ctx, AUX_DISPLAY_POPUP, [&ctx](int choice) {
        if (choice >= 1 && choice <= static_cast<int>(WANTED.size()))
            radio::selectAuxDisplay(ctx.link, ctx.status, WANTED[choice - 1]);
    });
}

}  // namespace paragon::ui
