// cell_colours.h - how the presenter colours a cell: the terminal's colour
// mode, the palette, and the look of each PC attribute in them. Pure: no
// terminal is needed, so tests can ask what any attribute becomes.
//
// The grid keeps the PC attributes; only their showing is chosen here. Two
// palettes:
//  - LEGIBLE (the default): every pair of colours the screens draw reads
//    well at every colour depth, text at least 4.5:1 and frames and markers
//    at least 3:1 by the usual relative-luminance contrast ratio, and every
//    window keeps its hue. With 256 colours or direct colour the window
//    backgrounds that light text cannot stand on (cyan, green, and brown in
//    the 256-colour cube) are darker shades of their own hue, red is
//    brighter and dark grey lighter. With 16 or 8 colours no dark cyan,
//    green or brown exists, so those windows keep the terminal's cyan,
//    green and yellow (its brown) and get dark ink instead: black text,
//    blue first letters, markers and frames; the magenta window's text is
//    white. The Linux console's 8 colours are the VGA's, brown included:
//    there the cyan and green windows get the dark ink, the brown and
//    magenta ones read as they are, and the yellow display menu, which can
//    only be brown there, is drawn like the brown VFO menu.
//  - VGA: the PC's own colours as exactly as the terminal can show them
//    (the VGA values as RGB or the nearest fixed xterm-256 entries; the
//    terminal's own 16 or 8 colours), for those who want the old look,
//    low contrast included (light cyan on cyan is 2.3:1).
//
// Colour modes: where the terminal has 256 colours or direct colour, the
// palette's RGB values are sent (as the nearest fixed xterm-256 entries, or
// as they are); on a 16-colour terminal the terminal's own 16 colours; with
// 8 colours (the Linux console's among them) the bright foregrounds are
// bold, which xterm and the Linux console show in the bright colour; without colours, or with NO_COLOR set,
// bold, dim and reverse video stand in, whatever the palette. The
// attribute's top bit (blink on the PC) is shown as a bright background
// where the terminal has 16 colours or more, because the window colours use
// it for their light backgrounds (backgrounds 8..15) and blinking text is
// hard to read; elsewhere the plain background is shown.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace paragon::platform {

// How a terminal shows the 16 PC colours.
enum class ColourMode {
    MONOCHROME,   // no colours, or NO_COLOR: bold, dim and reverse video
    EIGHT,        // 8 colours: bold for the bright foregrounds
    CONSOLE,      // the Linux console: 8 colours that are the VGA's, bold for the bright foregrounds
    SIXTEEN,      // 16 colours: the terminal's own 16 (its cyan, its yellow)
    VGA_INDEXED,  // 256 colours: fixed xterm-256 entries (16..255) for the palette's values
    VGA_DIRECT,   // direct colour: the palette's values as RGB
};

enum class Palette { LEGIBLE, VGA };

// "legible" and "vga", the names of the --palette option.
std::string_view paletteName(Palette palette);
std::optional<Palette> paletteNamed(std::string_view name);

// The mode for a terminal with these colours and colour pairs (curses'
// COLORS and COLOR_PAIRS), whether its colour numbers are packed RGB
// values (the terminfo RGB capability), whether NO_COLOR asks for none, and
// whether it is the Linux console (TERM linux...), whose own colours are
// the VGA's.
ColourMode colourModeFor(int colours, int pairs, bool directColour, bool noColour, bool linuxConsole = false);

// The NO_COLOR convention: present and not empty (value is getenv's).
bool noColourAsked(const char* value);

// The 16 PC text colours as the VGA shows them, 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> VGA_RGB = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                          0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                          0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// How one cell's attribute is drawn. fg and bg are the terminal's colour
// numbers in the mode's own terms (ANSI 0..15, an xterm-256 index, or a
// packed 0xRRGGBB value); MONOCHROME uses none (-1).
struct CellLook {
    int fg = -1;
    int bg = -1;
    bool bold = false;
    bool dim = false;
    bool reverse = false;
    bool blank = false;  // the text is in its own background colour: draw a blank
    bool operator==(const CellLook&) const = default;
};
CellLook cellLook(std::uint8_t attr, ColourMode mode, Palette palette = Palette::LEGIBLE);

}  // namespace paragon::platform
