// cell_colours.cpp - the colour of each PC attribute in each colour mode
// and palette; see cell_colours.h.
#include "cell_colours.h"

#include <span>

namespace paragon::platform {

namespace {

// PC colour 0..7 to the terminal's (ANSI) colour number: the PC counts blue,
// green, red as bits 0, 1, 2, the ANSI colours count red, green, blue.
constexpr int PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The legible palette's RGB values: the VGA's, except where a pair the
// screens draw reads poorly. Foregrounds: red (the TIME frame) brighter,
// dark grey (the help and the key labels) lighter, both still below their
// bright forms. Backgrounds: cyan (the memory menus) and green (the rate and
// alpha windows) darker, so that their light cyan, yellow and white text
// stands out. Everything else is the VGA's.
constexpr std::array<std::uint32_t, 16> LEGIBLE_FG_RGB = [] {
    std::array<std::uint32_t, 16> rgb = VGA_RGB;
    rgb[4] = 0xC80000;
    rgb[8] = 0x767676;
    return rgb;
}();
constexpr std::array<std::uint32_t, 16> LEGIBLE_BG_RGB = [] {
    std::array<std::uint32_t, 16> rgb = VGA_RGB;
    rgb[2] = 0x007000;
    rgb[3] = 0x007070;
    return rgb;
}();

// The RGB value of an xterm-256 colour from 16 up: the 6 x 6 x 6 cube
// (levels 0, 95, 135, ..., 255), then the grey ramp 8, 18, ..., 238.
constexpr std::uint32_t xtermRgb(int index) {
    if (index >= 232) {
        const std::uint32_t grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
        return grey << 16 | grey << 8 | grey;
    }
    const int cube = index - 16;
    auto level = [](int step) { return static_cast<std::uint32_t>(step == 0 ? 0 : 55 + 40 * step); };
    return level(cube / 36) << 16 | level(cube / 6 % 6) << 8 | level(cube % 6);
}

constexpr int distance2(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift : {16, 8, 0}) {
        const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        sum += d * d;
    }
    return sum;
}

// A palette on a 256-colour terminal: the nearest entries of the cube and
// the grey ramp (16..255). Those have the same values on every xterm-like
// terminal, unlike entries 0..15, which are the user's palette (the very
// colours that make brown yellow). Setting the palette with init_color would
// also do, but it changes the colours of everything in the terminal, and on
// leaving the library can only reset them to the terminal's defaults, not
// to a palette the user had chosen.
constexpr std::array<int, 16> nearestXterm(const std::array<std::uint32_t, 16>& rgb) {
    std::array<int, 16> nearest{};
    for (int pc = 0; pc < 16; ++pc) {
        int best = 16;
        for (int index = 17; index < 256; ++index)
            if (distance2(xtermRgb(index), rgb[pc]) < distance2(xtermRgb(best), rgb[pc])) best = index;
        nearest[pc] = best;
    }
    return nearest;
}
constexpr std::array<int, 16> VGA_XTERM = nearestXterm(VGA_RGB);
constexpr std::array<int, 16> LEGIBLE_XTERM_FG = nearestXterm(LEGIBLE_FG_RGB);
// The cube's brown nearest the VGA's (175, 95, 0) is too light under the
// VFO menu's yellow letters; the next darker brown (135, 95, 0) is not.
constexpr std::array<int, 16> LEGIBLE_XTERM_BG = [] {
    std::array<int, 16> index = nearestXterm(LEGIBLE_BG_RGB);
    index[6] = 94;
    return index;
}();

// On a direct-colour terminal the numbers 0..7 still name the user's palette
// (the terminfo setaf of xterm-direct sends them as 30..37), so black, 0,
// is sent as the nearest value that is not one of them.
constexpr int directColour(std::uint32_t rgb) { return rgb < 8 ? 0x010101 : static_cast<int>(rgb); }

// With 16 or 8 colours the terminal has no dark cyan, green or brown (its
// yellow stands for brown): the windows on them get dark ink, and the
// magenta one white, as no other ink reads on the terminal's magenta. ansi
// is the terminal's colour 0..15; with 8 colours 8..15 are their base
// colour in bold, which xterm and the Linux console show bright.
struct Ink {
    int pcFg;
    int pcBg;  // the background shown, the top bit included (8..15)
    int ansi;
    bool bold;
};
constexpr Ink FEW_COLOUR_INKS[] = {
    // Cyan: the memory menus' text black, first letters, marker and frame blue.
    {11, 3, 0, false},
    {15, 3, 4, false},
    {14, 3, 4, false},
    // Green: the rate and alpha windows' text black, frame blue.
    {11, 2, 0, false},
    {15, 2, 4, false},
    // Brown: the VFO menu's text and marker black, first letters and frame blue.
    {15, 6, 0, false},
    {14, 6, 4, false},
    {11, 6, 4, false},
    // Magenta: the filter menu's text and frame white, the first letters bold.
    {11, 5, 15, false},
    {14, 5, 15, true},
};

// The Linux console: its cyan and green are the VGA's, as light as
// xterm's, and get the same dark ink; its brown and magenta take their
// windows' light text as it is. The yellow of the display menu (a bright
// background) is shown as the plain one, brown, so the menu gets the VFO
// menu's inks; the red TIME frame is bright red, as the VGA's red is too dark
// on black.
constexpr Ink CONSOLE_INKS[] = {
    // Cyan and green, as on the terminals above.
    {11, 3, 0, false},
    {15, 3, 4, false},
    {14, 3, 4, false},
    {11, 2, 0, false},
    {15, 2, 4, false},
    // The display menu on brown: white text, yellow first letters, a light
    // cyan frame and marker.
    {0, 14, 15, false},
    {1, 14, 11, false},
    {4, 14, 14, false},
    // The TIME frame.
    {4, 0, 9, false},
};

const Ink* inkFor(std::span<const Ink> inks, int fg, int fullBg) {
    for (const Ink& ink : inks)
        if (ink.pcFg == fg && ink.pcBg == fullBg) return &ink;
    return nullptr;
}

}  // namespace

std::string_view paletteName(Palette palette) { return palette == Palette::VGA ? "vga" : "legible"; }

std::optional<Palette> paletteNamed(std::string_view name) {
    for (Palette palette : {Palette::LEGIBLE, Palette::VGA})
        if (name == paletteName(palette)) return palette;
    return std::nullopt;
}

ColourMode colourModeFor(int colours, int pairs, bool directColour, bool noColour, bool linuxConsole) {
    // Every mode with colour needs a pair for each foreground and background
    // it sends; the 8-colour mode makes do with what there is. The console
    // described with 16 colours (linux-16color) cannot have them bold, and
    // is taken as any 16-colour terminal.
    if (noColour) return ColourMode::MONOCHROME;
    if (linuxConsole && pairs >= 2 && colours >= 8 && colours < 16) return ColourMode::CONSOLE;
    if (pairs >= 256 && directColour && colours >= (1 << 24)) return ColourMode::VGA_DIRECT;
    if (pairs >= 256 && colours >= 256) return ColourMode::VGA_INDEXED;
    if (pairs >= 256 && colours >= 16) return ColourMode::SIXTEEN;
    if (pairs >= 2 && colours >= 8) return ColourMode::EIGHT;
    return ColourMode::MONOCHROME;
}

bool noColourAsked(const char* value) { return value != nullptr && *value != '\0'; }

CellLook cellLook(std::uint8_t attr, ColourMode mode, Palette palette) {
    const int fg = attr & 15;
    const int bg = (attr >> 4) & 7;
    const bool topBit = (attr & 0x80) != 0;
    const bool legible = palette == Palette::LEGIBLE;
    // The background the PC colours mean, the top bit making it bright (see
    // cell_colours.h). Text in its own background colour cannot be seen on
    // the PC; a blank keeps bold or dim from bringing it out.
    const int fullBg = bg + (topBit ? 8 : 0);
    const Ink* ink = !legible                      ? nullptr
                     : mode == ColourMode::CONSOLE ? inkFor(CONSOLE_INKS, fg, fullBg)
                                                   : inkFor(FEW_COLOUR_INKS, fg, fullBg);
    CellLook look;
    look.blank = fg == fullBg;
    switch (mode) {
    case ColourMode::VGA_DIRECT:
        look.fg = directColour(legible ? LEGIBLE_FG_RGB[fg] : VGA_RGB[fg]);
        look.bg = directColour(legible ? LEGIBLE_BG_RGB[fullBg] : VGA_RGB[fullBg]);
        break;
    case ColourMode::VGA_INDEXED:
        look.fg = legible ? LEGIBLE_XTERM_FG[fg] : VGA_XTERM[fg];
        look.bg = legible ? LEGIBLE_XTERM_BG[fullBg] : VGA_XTERM[fullBg];
        break;
    case ColourMode::SIXTEEN:
        look.fg = PC_TO_ANSI[fg & 7] + (fg >= 8 ? 8 : 0);
        look.bg = PC_TO_ANSI[bg] + (topBit ? 8 : 0);
        if (ink != nullptr) {
            look.fg = ink->ansi;
            look.bold = ink->bold;
        }
        break;
    case ColourMode::EIGHT:
    case ColourMode::CONSOLE:
        // No bright backgrounds: the plain one. Bright foregrounds are bold.
        look.fg = PC_TO_ANSI[fg & 7];
        look.bg = PC_TO_ANSI[bg];
        look.bold = fg >= 8;
        look.blank = fg == bg;
        if (ink != nullptr) {
            look.fg = ink->ansi & 7;
            look.bold = ink->bold || ink->ansi >= 8;
        } else if (fg == 8 && (bg == 0 || bg == 1 || bg == 4 || bg == 5)) {
            // Dark grey: bold black is black on a terminal that does not
            // brighten bold, so on the dark backgrounds (black, blue, red,
            // magenta) it is light grey: plain in the legible palette, dim in
            // the old look, which xterm draws as a grey too dark to read on
            // black and the Linux console (which cannot dim colours) as light
            // grey. On the light backgrounds (green, cyan, brown, which is
            // the terminal's yellow, light grey) bold black reads well.
            look.fg = PC_TO_ANSI[7];
            look.bold = false;
            look.dim = !legible;
        }
        break;
    case ColourMode::MONOCHROME:
        // Bright foregrounds bold, dark grey dim (the help and labels are
        // quieter than the text, not louder), any background, bright ones
        // included, reverse video: the windows stand out as reversed blocks
        // on the normal main screen, and a menu's marker, an arrow glyph in
        // the window's own reversed colours, stays visible as its glyph.
        look.bold = fg >= 9;
        look.dim = fg == 8;
        look.reverse = fullBg != 0;
        break;
    }
    return look;
}

}  // namespace paragon::platform
