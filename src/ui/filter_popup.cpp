// filter_popup.cpp - F3: the crystal filter. The items begin with the
// digits 1 to 5, so a digit key chooses its filter at once. The menu stays
// after each choice; "Quit" or Esc closes it.
#include "menu_popup.h"
#include "radio/modes.h"

namespace paragon::ui {

namespace {

using radio::Filter;
using radio::filterKey;

constexpr PopupItem FILTER_ITEMS[] = {
    {"1 6.0 kHz", {filterKey(Filter::KHZ_6_0)}},  {"2 2.4 kHz", {filterKey(Filter::KHZ_2_4)}},
    {"3 1.8 kHz", {filterKey(Filter::KHZ_1_8)}},  {"4 .50 kHz", {filterKey(Filter::KHZ_0_50)}},
    {"5 .25 kHz", {filterKey(Filter::KHZ_0_25)}}, {"Quit     ", {}, true},
};

constexpr MenuPopup FILTER_POPUP = {
    .window = {.topRow = 10,
               .leftColumn = 6,
               .height = 8,
               .width = 15,
               .textAttr = colourAttr(11, 5),
               .frameAttr = colourAttr(14, 5)},
    .items = FILTER_ITEMS,
    .firstChoice = 1,
    .menuPreselect = 1,
    .menuHighlightAttr = colourAttr(15, 5),
    .menuLetterAttr = colourAttr(14, 5),
};

}  // namespace

void openFilterPopup(PopupContext& ctx) { runMenuPopup(ctx, FILTER_POPUP); }

}  // namespace paragon::ui
