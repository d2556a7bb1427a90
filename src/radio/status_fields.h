// status_fields.h - the decoded status as the texts of its fields, one
// formatter for each, for every place that shows them: the main screen
// paints them at their places, the browser page shows the same texts. So
// a frame however garbled reads the same on both.
//
// Each is a pure function of the decoded status (status.h); none pads a
// text to its field on the screen, which is the screen's layout
// (ui/main_fields.h), except where the width is the field's meaning: the
// offset is six columns and two side marks.
#pragma once

#include <string>

#include "status.h"

namespace paragon::radio {

// The columns of the offset's number, "+##.##", before its side marks.
inline constexpr std::size_t OFFSET_WIDTH = 6;

// " 1 4 . 2 0 0 5 0"; a zero tens-of-MHz digit is blank ("   7 . 0 5 ...").
std::string frequencyField(const Status& status);
// "  " + the alpha tag + " " while the radio shows the tag, else "DATE/TM ".
std::string auxDisplayField(const Status& status);
// In VFO operation with an offset on: "+12.05rt", " -1.50 t" (the number
// right-aligned in OFFSET_WIDTH columns, then "r" for the receiver and "t"
// for the transmitter, or blanks); "******rt" when garbled digits make a
// number wider than its columns. "" on a memory channel or without offset.
std::string offsetField(const Status& status);
// "CH 12" on a memory channel, else the offset field.
std::string channelField(const Status& status);
// "vfoA", "vfoB", "MEM".
std::string vfoField(const Status& status);
// "f2.4", "f.50".
std::string filterField(const Status& status);

}  // namespace paragon::radio
