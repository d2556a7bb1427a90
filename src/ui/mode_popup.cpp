// mode_popup.cpp - F2: the operating mode. Each choice sends its mode
// command and the menu stays, marker on the mode just set; "Quit" or Esc
// closes it. The marker starts on CW at every visit.
#include "menu_popup.h"
#include "radio/modes.h"

namespace paragon::ui {

namespace {

using radio::Mode;

constexpr PopupItem MODE_ITEMS[] = {
    {"Tune", popupCommands(radio::modeKeys(Mode::TUNE))},
    {"CW  ", popupCommands(radio::modeKeys(Mode::CW))},
    {"USB ", popupCommands(radio::modeKeys(Mode::USB))},
    {"LSB ", popupCommands(radio::modeKeys(Mode::LSB))},
    {"AM  ", popupCommands(radio::modeKeys(Mode::AM))},
    {"FM  ", popupCommands(radio::modeKeys(Mode::FM))},
    {"RTTY", popupCommands(radio::modeKeys(Mode::RTTY))},  // CW after the function prefix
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
