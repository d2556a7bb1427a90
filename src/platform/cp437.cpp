// cp437.cpp - the code page 437 glyph tables; see cp437.h.
#include "cp437.h"

#include <array>
#include <string_view>

namespace paragon::platform {

namespace {

// Codes 0..31: the PC shows glyphs, not control functions. Code 0 is a blank
// on the PC screen, so it is shown as a space.
constexpr std::array<char32_t, 32> LOW_GLYPHS = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
};

constexpr char32_t HOUSE = 0x2302;  // code 127

// Codes 128..255.
constexpr std::array<char32_t, 128> HIGH_GLYPHS = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

// VT100 line-drawing keys for the PC characters that set can show: the box
// characters by their shape (double lines drawn single), the shades and the
// solid block, and a few symbols. A blank means nothing close.
constexpr std::string_view LINE_DRAWING_HIGH =
    "                "   // 80-8F letters
    "            }   "   // 90-9F: 9C pound
    "                "   // A0-AF
    "aaaxuuukkuxkjjjk"   // B0-BF
    "mvwtqnttmlvwtqnv"   // C0-CF
    "vwwmmllnnjl0    "   // D0-DF: DB full block
    "   {            "   // E0-EF: E3 pi
    " gzy    f~~     ";  // F0-FF: plus-minus, >=, <=, degree, dots
static_assert(LINE_DRAWING_HIGH.size() == 128);

// Printable ASCII stand-ins: accented letters lose their accents, lines
// become | - = and corners +, symbols their nearest ASCII look-alike.
constexpr std::string_view ASCII_LOW = " oo*****#o#mfdd*><|!PS_|^v><L-^v";
constexpr std::string_view ASCII_HIGH =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    ":##|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_[]\""
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
static_assert(ASCII_LOW.size() == 32 && ASCII_HIGH.size() == 128);

}  // namespace

char32_t cp437ToUnicode(std::uint8_t code) {
    if (code < 32) return LOW_GLYPHS[code];
    if (code == 127) return HOUSE;
    if (code < 128) return code;
    return HIGH_GLYPHS[code - 128];
}

int unicodeToCp437(char32_t codePoint) {
    if (codePoint >= 32 && codePoint < 127) return static_cast<int>(codePoint);
    for (std::size_t i = 0; i < HIGH_GLYPHS.size(); ++i)
        if (HIGH_GLYPHS[i] == codePoint) return static_cast<int>(128 + i);
    return -1;
}

char cp437ToLineDrawing(std::uint8_t code) {
    switch (code) {
    case 0x04: return '`';  // diamond
    case 0x07: return '~';  // bullet
    case 0x18: return '-';  // arrows
    case 0x19: return '.';
    case 0x1A: return '+';
    case 0x1B: return ',';
    default: break;
    }
    if (code < 128) return 0;
    char key = LINE_DRAWING_HIGH[code - 128];
    return key == ' ' ? 0 : key;
}

char cp437ToAscii(std::uint8_t code) {
    if (code < 32) return ASCII_LOW[code];
    if (code == 127) return '^';
    if (code < 128) return static_cast<char>(code);
    return ASCII_HIGH[code - 128];
}

std::string toUtf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace paragon::platform
