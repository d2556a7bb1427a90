// drawn_colours.h - every PC attribute the program's screens draw with
// something to read on it, and what must be read: text (letters, digits,
// the clock) or only marks (frames, the menu marker, brackets). The
// presenter's contrast test judges each under every colour mode; a walk
// through the program's windows checks that they draw no other.
#pragma once

#include <cstdint>

namespace paragon::test {

enum class Reading {
    TEXT,  // at least 4.5:1
    MARK,  // frames and markers: at least 3:1
};

struct DrawnColour {
    int fg;
    int bg;  // 8..15: the background with the attribute's top bit
    Reading reading;
    const char* where;
    constexpr std::uint8_t attr() const { return static_cast<std::uint8_t>(fg + 16 * bg); }
};

// One row per attribute, with the strictest reading of its uses.
inline constexpr DrawnColour DRAWN_COLOURS[] = {
    // The main screen: the picture (assets/panel.colours), the fields, the
    // clock, the notice row; light grey on black is also every shadow.
    {7, 0, Reading::TEXT, "main screen labels, shadows, start-up messages"},
    {15, 1, Reading::TEXT, "main screen title; F2 mode frame and marker"},
    {4, 0, Reading::MARK, "TIME frame"},
    {12, 0, Reading::TEXT, "TIME label, clock, messages at the cursor"},
    {3, 0, Reading::MARK, "RECEIVER frame, field brackets"},
    {11, 0, Reading::TEXT, "RECEIVER label, frequency, channel, tag, typed entries"},
    {8, 0, Reading::TEXT, "main screen help, (F2) labels"},
    {14, 0, Reading::TEXT, "key names"},
    {6, 0, Reading::MARK, "KEYS frame"},
    {2, 0, Reading::TEXT, "OPERATOR frame and label"},
    {10, 0, Reading::TEXT, "VFO, mode, filter, SPLIT"},
    {0, 7, Reading::TEXT, "PROGRAM VERSION band, version, network clients"},
    {14, 4, Reading::TEXT, "notice; F1 frequency, F8 functions text, F8 marker"},
    {11, 4, Reading::MARK, "F1 frequency, F8 functions frame"},
    {15, 4, Reading::TEXT, "F8 functions first letters"},
    {11, 1, Reading::TEXT, "F2 mode items"},
    {14, 1, Reading::TEXT, "F2 mode first letters; the full-screen memory screens"},
    {11, 5, Reading::TEXT, "F3 filter items"},
    {14, 5, Reading::TEXT, "F3 filter first letters and frame"},
    {15, 5, Reading::MARK, "F3 filter marker"},
    {11, 2, Reading::TEXT, "F4 rate, F7 Alpha text"},
    {15, 2, Reading::MARK, "F4 rate, F7 Alpha frame"},
    {0, 14, Reading::TEXT, "F5 display items"},
    {4, 14, Reading::MARK, "F5 display frame and marker"},
    {1, 14, Reading::TEXT, "F5 display first letters"},
    {15, 6, Reading::TEXT, "F6 VFO items and marker"},
    {11, 6, Reading::MARK, "F6 VFO frame"},
    {14, 6, Reading::TEXT, "F6 VFO first letters"},
    {11, 3, Reading::TEXT, "F7 memory, Lockout and Manage items"},
    {14, 3, Reading::MARK, "F7 memory, Lockout and Manage frame and marker"},
    {15, 3, Reading::TEXT, "F7 memory, Lockout and Manage first letters"},
};

}  // namespace paragon::test
