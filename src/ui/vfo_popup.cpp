// vfo_popup.cpp - F6: the VFO functions. The menu stays after each choice;
// "Quit" or Esc closes it.
#include "menu_popup.h"
#include "radio/commands.h"

namespace paragon::ui {

namespace {

namespace cmd = radio::cmd;

constexpr PopupItem VFO_ITEMS[] = {
    {"Change VFOs ", {cmd::CHANGE_VFO}},
    {"VFO A=B     ", {cmd::VFO_EQUAL}},
    {"Split Toggle", {cmd::SPLIT}},
    {"Quit        ", {}, true},
};

constexpr MenuPopup VFO_POPUP = {
    .window = {.topRow = 10,
               .leftColumn = 5,
               .height = 6,
               .width = 20,
               .textAttr = colourAttr(15, 6),
               .frameAttr = colourAttr(11, 6)},
    .items = VFO_ITEMS,
    .firstChoice = 0,
    .menuPreselect = 1,
    .menuHighlightAttr = colourAttr(15, 6),
    .menuLetterAttr = colourAttr(14, 6),
};

}  // namespace

void openVfoPopup(PopupContext& ctx) { runMenuPopup(ctx, VFO_POPUP); }

}  // namespace paragon::ui
