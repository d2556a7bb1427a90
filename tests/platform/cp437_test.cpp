// Code page 437 as the terminal shows it: every code a printable glyph,
// the box characters right, the fallbacks printable.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string_view>

namespace paragon::platform {
namespace {

// Checks the tables that turn a code page 437 byte into Unicode, into a VT100 line-drawing key or
// into plain ASCII, the way back from Unicode, and the UTF-8 encoding. Sweeps over the codes prove
// general rules, such as one column per glyph, while short tables pin single values that a sweep
// could not tell from a wrong but printable one. isControl names the characters that must not
// reach the terminal as glyphs: the C0 and C1 controls, DEL, and the Unicode line and paragraph
// separators. The first test changes the process-wide locale and puts it back.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029; }

TEST(Cp437, EveryCodeIsAPrintableGlyphOfOneColumn) {
    // A glyph of width 0 or 2 would shift the rest of its row on the terminal.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    std::set<char32_t> distinct;
    for (int code = 0; code < 256; ++code) {
        char32_t u = cp437ToUnicode(static_cast<std::uint8_t>(code));
        EXPECT_FALSE(isControl(u)) << "code " << code;
        // wcwidth depends on LC_CTYPE and gives -1 for a character it holds unprintable, so this
        // needs the UTF-8 locale set above.
        EXPECT_EQ(::wcwidth(static_cast<wchar_t>(u)), 1) << "code " << code;
        distinct.insert(u);
    }
    std::setlocale(LC_CTYPE, "C");
    // Only code 0 shares its glyph, the blank, with the space.
    EXPECT_EQ(distinct.size(), 255u);
}

TEST(Cp437, BoxAndClockCharacters) {
    // Glyphs and codes pair up by position, 201 with the first corner and 219 with the full block,
    // so an addition must go at the same place in both.
    const std::u32string_view want = U"╔═╗║╚╝╠╣╩┌┐└┘─│°☺⌂▒█";
    const std::uint8_t codes[] = {201, 205, 187, 186, 200, 188, 204, 185, 202, 218,
                                  191, 192, 217, 196, 179, 248, 1,   127, 177, 219};
    ASSERT_EQ(want.size(), std::size(codes));
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(cp437ToUnicode(codes[i]), want[i]) << "code " << int(codes[i]);
}

// Codes below 32 are left out; code 0, for one, shares its blank with the space and could not come
// back as 0. Code 127 is skipped because its glyph is the house, while the character U+007F is a
// control and must give -1.
TEST(Cp437, TypedCharactersFindTheirCodes) {
    for (int code = 32; code < 256; ++code) {
        if (code == 127) continue;
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(code))), code);
    }
    EXPECT_EQ(unicodeToCp437(U'€'), -1);
    EXPECT_EQ(unicodeToCp437(U'\x7f'), -1);
}

// VT100 has single lines only, so double and mixed shapes fold onto the same key: 218, 201, 213
// and 214 all give l. A result of 0 means the code has no key, as for A.
TEST(Cp437, LineDrawingFallbackFollowsTheShapes) {
    // VT100 line-drawing keys: corners l k m j, tees t u v w, lines q x, cross n.
    const std::vector<std::pair<int, char>> cases = {
        {218, 'l'}, {191, 'k'}, {192, 'm'}, {217, 'j'}, {195, 't'}, {180, 'u'}, {193, 'v'}, {194, 'w'},
        {196, 'q'}, {179, 'x'}, {197, 'n'}, {201, 'l'}, {187, 'k'}, {200, 'm'}, {188, 'j'}, {204, 't'},
        {185, 'u'}, {202, 'v'}, {203, 'w'}, {205, 'q'}, {186, 'x'}, {206, 'n'}, {213, 'l'}, {214, 'l'},
        {184, 'k'}, {183, 'k'}, {212, 'm'}, {211, 'm'}, {190, 'j'}, {189, 'j'}, {198, 't'}, {199, 't'},
        {181, 'u'}, {182, 'u'}, {207, 'v'}, {208, 'v'}, {209, 'w'}, {210, 'w'}, {216, 'n'}, {215, 'n'},
        {248, 'f'}, {219, '0'}, {176, 'a'}, {241, 'g'}, {'A', 0},   {130, 0},   {0, 0},
    };
    for (const auto& [code, want] : cases)
        EXPECT_EQ(cp437ToLineDrawing(static_cast<std::uint8_t>(code)), want) << "code " << code;
    const std::string_view vt100Keys = "`afgjklmnopqrstuvwxyz{|}~,+.-0hi";
    for (int code = 0; code < 256; ++code) {
        char k = cp437ToLineDrawing(static_cast<std::uint8_t>(code));
        // 0 is not among the keys, so without this test each code that has no key would fail the
        // search.
        if (k != 0) {
            EXPECT_NE(vt100Keys.find(k), std::string_view::npos) << "code " << code;
        }
    }
}

// Where char is signed, a byte above 127 left untranslated would be negative and fail the lower
// bound; where it is unsigned, it fails the upper one.
TEST(Cp437, AsciiFallbackIsPrintableForAllCodes) {
    for (int code = 0; code < 256; ++code) {
        char a = cp437ToAscii(static_cast<std::uint8_t>(code));
        EXPECT_GE(a, 32) << "code " << code;
        EXPECT_LE(a, 126) << "code " << code;
        // 127 is outside this range because it is not printable ASCII and needs a substitute.
        if (code >= 32 && code < 127) {
            EXPECT_EQ(a, code);
        }
    }
    const std::vector<std::pair<int, char>> cases = {{201, '+'}, {205, '='}, {186, '|'}, {196, '-'}, {179, '|'},
                                                     {130, 'e'}, {248, 'o'}, {0, ' '},   {255, ' '}};
    for (const auto& [code, want] : cases)
        EXPECT_EQ(cp437ToAscii(static_cast<std::uint8_t>(code)), want) << "code " << code;
}

TEST(Cp437, Utf8OfOneTwoAndThreeByteGlyphs) {
    EXPECT_EQ(toUtf8(U'A'), "A");
    EXPECT_EQ(toUtf8(U'\u00e9'), "\xC3\xA9");      // 130, e acute
    EXPECT_EQ(toUtf8(U'\u2550'), "\xE2\x95\x90");  // 205, double line
}

}  // namespace
}  // namespace paragon::platform
