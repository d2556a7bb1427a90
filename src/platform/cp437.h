// cp437.h - the PC character set (code page 437) as a terminal can show it.
//
// Every one of the 256 codes has a glyph of its own on the PC text screen,
// the codes below 32 and 127 included (faces, card suits, arrows, the house).
// A byte that reaches the screen from the screen image, a memory-table file
// or the radio's alpha tag is therefore shown as that glyph, never sent to
// the terminal as a control code. Three renderings, for three kinds of
// terminal:
//  - Unicode, for a UTF-8 terminal: the PC glyph itself.
//  - the VT100 line-drawing set (the terminal's alternate character set),
//    for the box and block characters on a terminal without UTF-8; double
//    lines become single lines, which is the closest that set has;
//  - a printable ASCII stand-in for everything, the last resort.
#pragma once

#include <cstdint>
#include <string>

namespace paragon::platform {

// The Unicode code point of a PC character; never a control character.
char32_t cp437ToUnicode(std::uint8_t code);

// The PC character whose glyph is this code point (128..255 for the accented
// letters, Greek, block and box characters; the ASCII range maps to itself),
// or -1 when the PC has no such character.
int unicodeToCp437(char32_t codePoint);

// The VT100 line-drawing character (the key into the terminal's alternate
// character set, e.g. 'l' for the upper-left corner) that shows a PC box,
// block or symbol character, or 0 when that set has nothing close.
char cp437ToLineDrawing(std::uint8_t code);

// A printable ASCII character (32..126) that stands in for a PC character.
char cp437ToAscii(std::uint8_t code);

// A code point of the Basic Multilingual Plane (all that the PC's glyphs
// need) in UTF-8.
std::string toUtf8(char32_t codePoint);

}  // namespace paragon::platform
