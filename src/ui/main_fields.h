// main_fields.h - where the fields of the main status screen stand: row,
// column, the columns each normally covers, and its colour. The main screen
// paints the status there; the frequency, rate and memory pop-ups put their
// typed entries on the same fields, so the operator types where the value
// will be shown.
#pragma once

#include <array>

namespace paragon::ui {

struct Colour {
    int fg;
    int bg;
};
inline constexpr Colour RADIO_COLOUR{11, 0};     // light cyan: frequency, tag, channel, offset
inline constexpr Colour SETTINGS_COLOUR{10, 0};  // light green: VFO, mode, filter
inline constexpr Colour VERSION_COLOUR{0, 7};    // black on light grey

struct FieldLayout {
    int row;
    int col;
    int width;
    Colour colour;
};
inline constexpr FieldLayout VERSION_FIELD{22, 67, 9, VERSION_COLOUR};
inline constexpr FieldLayout FREQUENCY_FIELD{5, 42, 16, RADIO_COLOUR};      // " 1 4 . 2 0 0 5 0"
inline constexpr FieldLayout AUX_DISPLAY_FIELD{5, 68, 10, RADIO_COLOUR};    // 10 with the tag, 8 for "DATE/TM "
inline constexpr FieldLayout MEMORY_CHANNEL_FIELD{5, 60, 8, RADIO_COLOUR};  // "CH 12   ", " -1.50rt"
inline constexpr FieldLayout VFO_FIELD{8, 42, 4, SETTINGS_COLOUR};          // "vfoA", "MEM "
inline constexpr FieldLayout MODE_FIELD{11, 42, 4, SETTINGS_COLOUR};        // "USB ", "RTTY"
inline constexpr FieldLayout FILTER_FIELD{14, 42, 4, SETTINGS_COLOUR};      // "f2.4", "f.50"
// Under the VFO field: "SPLIT" while the radio works split, else the picture.
inline constexpr FieldLayout SPLIT_FIELD{9, 42, 5, SETTINGS_COLOUR};
// Under the version: "NETWORK CLIENTS 3" while the network server has
// clients, else the picture.
inline constexpr FieldLayout CLIENTS_FIELD{23, 51, 18, VERSION_COLOUR};
// In the order the main screen paints them.
inline constexpr std::array<FieldLayout, 6> STATUS_FIELDS = {FREQUENCY_FIELD, AUX_DISPLAY_FIELD, MEMORY_CHANNEL_FIELD,
                                                             VFO_FIELD,       MODE_FIELD,        FILTER_FIELD};

// Typed entries are made on the row of the frequency, channel and tag, in
// their colour.
inline constexpr int ENTRY_ROW = FREQUENCY_FIELD.row;
inline constexpr Colour ENTRY_COLOUR = RADIO_COLOUR;

}  // namespace paragon::ui
