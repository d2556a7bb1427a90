// mode_popup.cpp - F2: the operating mode. Each choice sends its mode
// command and the menu stays, marker on the mode just set; "Quit" or Esc
// closes it. The marker starts on CW at every visit.
#include "menu_popup.h"
#include "radio/commands.h"

namespace paragon::ui {

namespace {

namespace cmd = radio::cmd;

constexpr PopupItem MODE_ITEMS[] = {
    {"Tune", {cmd::MODE_TUNE}},
    {"CW  ", {cmd::MODE_CW}},
    {"USB ", {cmd::MODE_USB}},
    {"LSB ", {cmd::MODE_LSB}},
    {"AM  ", {cmd::MODE_AM}},
    {"FM  ", {cmd::MODE_FM}},
    {"RTTY", {cmd::FUNCTION, cmd::MODE_CW}},  // CW after the function prefix
    {"Quit", {}, true},
};

constexpr MenuPopup MODE_POPUP = {
    .window = {.topRow = 10,
               .leftColumn = 6,
               .height = 10,
               .width = 15,
               .textAttr = colourAttr(11, 1),
               .frameAttr = colourAttr(15, 1)},
    .items = MODE_ITEMS,
    .firstChoice = 2,
    .menuPreselect = 2,
    .menuHighlightAttr = colourAttr(15, 1),
    .menuLetterAttr = colourAttr(14, 1),
};

}  // namespace

void openModePopup(PopupContext& ctx) { runMenuPopup(ctx, MODE_POPUP); }

}  // namespace paragon::ui
