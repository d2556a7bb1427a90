// aux_functions_popup.cpp - F8: the radio's less frequent functions. The
// offsets, fast tuning and the step size act once and close the pop-up;
// the voice swap and the band steps leave the menu up, marker on the item,
// so that Enter repeats them.
#include "menu_popup.h"
#include "radio/commands.h"

namespace paragon::ui {

namespace {

namespace cmd = radio::cmd;

constexpr PopupItem AUX_FUNCTION_ITEMS[] = {
    {"RX Offset       ", {cmd::RX_OFFSET}, true},
    {"TX Offset       ", {cmd::TX_OFFSET}, true},
    {"Fast Tune       ", {cmd::FAST_TUNE}, true},
    {"Step Size       ", {cmd::FUNCTION, cmd::DECIMAL_POINT}, true},
    {"Extra Voice swap", {cmd::FUNCTION, cmd::VOICE}},
    // Down a band begins with the clear command; up a band does not.
    {"Down Ham Band   ", {cmd::CLEAR, cmd::FUNCTION, cmd::STEP_DOWN}},
    {"Up Ham Band     ", {cmd::FUNCTION, cmd::STEP_UP}},
    {"Quit            ", {}, true},
};

constexpr MenuPopup AUX_FUNCTIONS_POPUP = {
    .window = {.topRow = 10,
               .leftColumn = 9,
               .height = 10,
               .width = 24,
               .textAttr = colourAttr(14, 4),
               .frameAttr = colourAttr(11, 4)},
    .items = AUX_FUNCTION_ITEMS,
    .firstChoice = 0,
    .menuPreselect = 1,
    .menuHighlightAttr = colourAttr(14, 4),
    .menuLetterAttr = colourAttr(15, 4),
};

}  // namespace

void openAuxFunctionsPopup(PopupContext& ctx) { runMenuPopup(ctx, AUX_FUNCTIONS_POPUP); }

}  // namespace paragon::ui
