// The presenter's colours: the colour mode a terminal gets, the look of each
// attribute in the old look, and the contrast of every pair of colours the
// screens draw in the legible palette, computed from the colours the
// presenter sends.
#include "platform/cell_colours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "support/drawn_colours.h"

namespace paragon::platform {
namespace {

TEST(ColourModeFor, FollowsTheColoursThePairsAndNoColor) {
    struct Case {
        int colours, pairs;
        bool direct, noColour;
        ColourMode want;
    };
    const Case cases[] = {
        {8, 64, false, false, ColourMode::EIGHT},               // xterm, linux, screen
        {256, 65536, false, false, ColourMode::VGA_INDEXED},    // xterm-256color
        {1 << 24, 65536, true, false, ColourMode::VGA_DIRECT},  // xterm-direct
        {1 << 24, 65536, false, false, ColourMode::VGA_INDEXED},
        {88, 7744, false, false, ColourMode::SIXTEEN},  // rxvt-unicode
        {16, 256, false, false, ColourMode::SIXTEEN},
        {256, 64, false, false, ColourMode::EIGHT},         // too few pairs for the VGA colours
        {8, 1, false, false, ColourMode::MONOCHROME},       // only the default pair
        {-1, -1, false, false, ColourMode::MONOCHROME},     // vt100
        {256, 65536, false, true, ColourMode::MONOCHROME},  // NO_COLOR
        {1 << 24, 65536, true, true, ColourMode::MONOCHROME},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colourModeFor(c.colours, c.pairs, c.direct, c.noColour), c.want)
            << c.colours << " colours, " << c.pairs << " pairs, direct " << c.direct << ", NO_COLOR " << c.noColour;
    // The Linux console with its 8 colours; described with 16
    // (linux-16color), it cannot show them bold.
    EXPECT_EQ(colourModeFor(8, 64, false, false, true), ColourMode::CONSOLE);
    EXPECT_EQ(colourModeFor(16, 256, false, false, true), ColourMode::SIXTEEN);
    EXPECT_EQ(colourModeFor(8, 64, false, true, true), ColourMode::MONOCHROME);
    EXPECT_EQ(colourModeFor(-1, -1, false, false, true), ColourMode::MONOCHROME);
}

TEST(NoColourAsked, PresentAndNotEmpty) {
    EXPECT_FALSE(noColourAsked(nullptr));
    EXPECT_FALSE(noColourAsked(""));
    EXPECT_TRUE(noColourAsked("1"));
    EXPECT_TRUE(noColourAsked("0"));  // any value, as the convention says
}

// The xterm-256 palette from 16 up, as xterm defines it.
std::uint32_t xterm256(int index) {
    if (index >= 232) return 0x010101u * static_cast<std::uint32_t>(8 + 10 * (index - 232));
    const int levels[6] = {0, 95, 135, 175, 215, 255};
    const int i = index - 16;
    return static_cast<std::uint32_t>(levels[i / 36] << 16 | levels[i / 6 % 6] << 8 | levels[i % 6]);
}

TEST(CellLook, TheOldLookOn256ColourTerminalsIsFixedEntriesCloseToTheVga) {
    for (int pc = 0; pc < 16; ++pc) {
        const int index = cellLook(static_cast<std::uint8_t>(pc), ColourMode::VGA_INDEXED, Palette::VGA).fg;
        // Not 0..15: those are the user's palette, where brown is yellow.
        ASSERT_GE(index, 16) << "PC colour " << pc;
        ASSERT_LE(index, 255) << "PC colour " << pc;
        for (int shift : {16, 8, 0}) {
            const int want = static_cast<int>(VGA_RGB[pc] >> shift & 0xFF);
            const int got = static_cast<int>(xterm256(index) >> shift & 0xFF);
            EXPECT_LE(std::abs(want - got), 10) << "PC colour " << pc << " as " << index;
        }
    }
}

// The old look, as it has always been shown.
TEST(CellLook, TheOldLookPerColourMode) {
    using M = ColourMode;
    auto look = [](int fg, int bg, bool bold = false, bool dim = false, bool reverse = false, bool blank = false) {
        return CellLook{fg, bg, bold, dim, reverse, blank};
    };
    constexpr int RGB_BLACK = 0x010101;  // 0 would be the palette's black
    struct Case {
        std::uint8_t attr;
        ColourMode mode;
        CellLook want;
        const char* what;
    };
    const Case cases[] = {
        // 256 colours: the VGA values, brown brown.
        {0x6E, M::VGA_INDEXED, look(227, 130), "the VFO menu's yellow on brown"},
        {0x3B, M::VGA_INDEXED, look(87, 37), "the memory menu's light cyan on cyan"},
        {0x2B, M::VGA_INDEXED, look(87, 34), "the rate window's light cyan on green"},
        {0x08, M::VGA_INDEXED, look(240, 16), "dark grey on black"},
        {0x70, M::VGA_INDEXED, look(16, 248), "black on light grey"},
        {0xCF, M::VGA_INDEXED, look(231, 203), "the top bit: a bright background"},
        {0x00, M::VGA_INDEXED, look(16, 16, false, false, false, true), "black on black: a blank"},
        // Direct colour: the VGA values as they are.
        {0x6E, M::VGA_DIRECT, look(0xFFFF55, 0xAA5500), "yellow on brown"},
        {0xE0, M::VGA_DIRECT, look(RGB_BLACK, 0xFFFF55), "black on yellow (6 with the top bit)"},
        {0x07, M::VGA_DIRECT, look(0xAAAAAA, RGB_BLACK), "light grey on black"},
        // 16 colours: the terminal's own, as before.
        {0x6E, M::SIXTEEN, look(11, 3), "yellow on the terminal's yellow"},
        {0x1E, M::SIXTEEN, look(11, 4), "yellow on blue, in ANSI order"},
        {0xCF, M::SIXTEEN, look(15, 9), "the top bit: a bright background"},
        {0x08, M::SIXTEEN, look(8, 0), "dark grey"},
        // 8 colours: bold for bright, a dim light grey for dark grey.
        {0x1E, M::EIGHT, look(3, 4, true), "yellow on blue: bold"},
        {0xCF, M::EIGHT, look(7, 1, true), "no bright backgrounds"},
        {0x08, M::EIGHT, look(7, 0, false, true), "dark grey on black: dim light grey"},
        {0x18, M::EIGHT, look(7, 4, false, true), "dark grey on blue: dim light grey"},
        {0x38, M::EIGHT, look(0, 6, true), "dark grey on cyan: bold black reads"},
        {0x78, M::EIGHT, look(0, 7, true), "dark grey on light grey: bold black reads"},
        {0x00, M::EIGHT, look(0, 0, false, false, false, true), "black on black: a blank"},
        // No colours: bold, dim, reverse.
        {0x1E, M::MONOCHROME, look(-1, -1, true, false, true), "a window: bold, reverse"},
        {0x6F, M::MONOCHROME, look(-1, -1, true, false, true), "the VFO menu's marker: as its window"},
        {0xE0, M::MONOCHROME, look(-1, -1, false, false, true), "black on a bright background: reverse"},
        {0x87, M::MONOCHROME, look(-1, -1, false, false, true), "the top bit alone is a background"},
        {0x08, M::MONOCHROME, look(-1, -1, false, true), "dark grey: dim"},
        {0x0B, M::MONOCHROME, look(-1, -1, true), "light cyan on black: bold"},
        {0x07, M::MONOCHROME, look(-1, -1), "light grey on black: plain"},
        {0x70, M::MONOCHROME, look(-1, -1, false, false, true), "the version field: reverse"},
        {0x11, M::MONOCHROME, look(-1, -1, false, false, true, true), "blue on blue stays unseen"},
        {0x00, M::MONOCHROME, look(-1, -1, false, false, false, true), "black on black: a blank"},
    };
    for (const Case& c : cases) {
        const CellLook got = cellLook(c.attr, c.mode, Palette::VGA);
        EXPECT_EQ(got, c.want) << c.what << ": got fg " << got.fg << " bg " << got.bg << " bold " << got.bold << " dim "
                               << got.dim << " reverse " << got.reverse << " blank " << got.blank;
    }
}

TEST(PaletteNames, AreTheOptionsValues) {
    for (Palette palette : {Palette::LEGIBLE, Palette::VGA}) EXPECT_EQ(paletteNamed(paletteName(palette)), palette);
    EXPECT_EQ(paletteName(Palette::LEGIBLE), "legible");
    EXPECT_EQ(paletteName(Palette::VGA), "vga");
    EXPECT_FALSE(paletteNamed("VGA"));
    EXPECT_FALSE(paletteNamed(""));
}

// ------------------------------------------------------------ contrast

// The contrast ratio of two sRGB colours, by their relative luminance.
double luminance(std::uint32_t rgb) {
    auto linear = [](std::uint32_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16 & 0xFF) + 0.7152 * linear(rgb >> 8 & 0xFF) + 0.0722 * linear(rgb & 0xFF);
}
double contrast(std::uint32_t a, std::uint32_t b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// xterm's default 16 colours (its color0..color15 resources), in the
// terminal's own (ANSI) order.
constexpr std::uint32_t XTERM_16[16] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
                                        0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The Linux console's default colours: the VGA's, in the terminal's order.
constexpr std::uint32_t CONSOLE_16[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                          0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                          0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

// What a cell's colours are on the screen in each mode: the RGB sent, the
// xterm-256 entry's value, or the terminal's own colour, where bold text in
// colours 0..7 is drawn in 8..15 (xterm's boldColors resource, on by
// default; the Linux console always).
struct Shown {
    std::uint32_t fg, bg;
};
Shown shownColours(const CellLook& look, ColourMode mode) {
    switch (mode) {
    case ColourMode::VGA_DIRECT: return {static_cast<std::uint32_t>(look.fg), static_cast<std::uint32_t>(look.bg)};
    case ColourMode::VGA_INDEXED: return {xterm256(look.fg), xterm256(look.bg)};
    default: {
        const std::uint32_t* colours = mode == ColourMode::CONSOLE ? CONSOLE_16 : XTERM_16;
        return {colours[look.fg < 8 && look.bold ? look.fg + 8 : look.fg], colours[look.bg]};
    }
    }
}

std::string rgbText(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb);
    return text;
}

const char* modeName(ColourMode mode) {
    switch (mode) {
    case ColourMode::VGA_DIRECT: return "direct colour";
    case ColourMode::VGA_INDEXED: return "256 colours";
    case ColourMode::SIXTEEN: return "16 colours";
    case ColourMode::EIGHT: return "8 colours";
    case ColourMode::CONSOLE: return "the Linux console";
    case ColourMode::MONOCHROME: break;
    }
    return "no colours";
}

constexpr ColourMode COLOUR_MODES[] = {ColourMode::VGA_DIRECT, ColourMode::VGA_INDEXED, ColourMode::SIXTEEN,
                                       ColourMode::EIGHT, ColourMode::CONSOLE};

TEST(Contrast, EveryPairTheScreensDrawReadsAtEveryColourDepth) {
    for (ColourMode mode : COLOUR_MODES) {
        for (const test::DrawnColour& drawn : test::DRAWN_COLOURS) {
            const CellLook look = cellLook(drawn.attr(), mode);
            SCOPED_TRACE(std::string(modeName(mode)) + ", " + std::to_string(drawn.fg) + "/" +
                         std::to_string(drawn.bg) + " (" + drawn.where + ")");
            ASSERT_FALSE(look.blank);
            if (mode == ColourMode::VGA_INDEXED) {
                // Entries 0..15 are the user's palette, whose values nobody knows.
                ASSERT_GE(look.fg, 16);
                ASSERT_GE(look.bg, 16);
            } else if (mode != ColourMode::VGA_DIRECT) {
                const int colours = mode == ColourMode::SIXTEEN ? 16 : 8;
                ASSERT_TRUE(look.fg >= 0 && look.fg < colours) << look.fg;
                ASSERT_TRUE(look.bg >= 0 && look.bg < colours) << look.bg;
            }
            // Dim text has no colour of its own a terminal agrees on.
            EXPECT_FALSE(look.dim);
            EXPECT_FALSE(look.reverse);
            const Shown shown = shownColours(look, mode);
            const double ratio = contrast(shown.fg, shown.bg);
            EXPECT_GE(ratio, drawn.reading == test::Reading::TEXT ? 4.5 : 3.0)
                << rgbText(shown.fg) << " on " << rgbText(shown.bg);
        }
    }
}

// The hue of a colour in degrees, or -1 for a grey.
double hue(std::uint32_t rgb) {
    const double r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    if (high - low < 1) return -1;
    double h = high == r ? (g - b) / (high - low) : high == g ? 2 + (b - r) / (high - low) : 4 + (r - g) / (high - low);
    return std::fmod(h * 60 + 360, 360);
}

// A cyan window stays cyan and a brown one brown: with 256 colours or direct
// colour each background is a shade of the VGA's own hue; with 16 or 8 the
// terminal's own colour for it, as in the old look.
TEST(Contrast, EveryWindowKeepsItsHue) {
    std::set<int> backgrounds;
    for (const test::DrawnColour& drawn : test::DRAWN_COLOURS) backgrounds.insert(drawn.bg);
    for (ColourMode mode : COLOUR_MODES)
        for (int bg : backgrounds) {
            const std::uint8_t attr = static_cast<std::uint8_t>(16 * bg + 15);
            const CellLook legible = cellLook(attr, mode);
            const CellLook old = cellLook(attr, mode, Palette::VGA);
            SCOPED_TRACE(std::string(modeName(mode)) + ", background " + std::to_string(bg));
            if (mode == ColourMode::VGA_DIRECT || mode == ColourMode::VGA_INDEXED) {
                const double want = hue(VGA_RGB[bg]);
                const double got = hue(shownColours(legible, mode).bg);
                if (want < 0)
                    EXPECT_LT(got, 0) << "a grey stays grey";
                else
                    EXPECT_LE(std::min(std::abs(got - want), 360 - std::abs(got - want)), 15) << got << " for " << want;
            } else {
                EXPECT_EQ(legible.bg, old.bg);
            }
        }
}

}  // namespace
}  // namespace paragon::platform
