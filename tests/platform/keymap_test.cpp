// Terminal keys to KEY_IN: the key table, character keys, terminfo names,
// and the escape sequences taught to the decoder.
#include "platform/keymap.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/devices.h"

namespace paragon::platform {
namespace {

using namespace curses_key;

std::string ext(int scanCode) { return key::extended(static_cast<unsigned char>(scanCode)); }

TEST(KeyMap, CursesCodesGiveThePcKeys) {
    const std::vector<std::pair<int, std::string>> cases = {
        {F(1), ext(59)},
        {F(2), ext(60)},
        {F(8), ext(66)},
        {F(10), ext(68)},
        {F(11), ext(133)},
        {F(12), ext(134)},
        {UP, ext(72)},
        {LEFT, ext(75)},
        {RIGHT, ext(77)},
        {DOWN, ext(80)},
        {HOME, ext(71)},
        {PPAGE, ext(73)},
        {END, ext(79)},
        {NPAGE, ext(81)},
        {IC, ext(82)},
        {DC, ext(83)},
        {A1, ext(71)},
        {C3, ext(81)},
        {SR, ext(72)},
        {SLEFT, ext(75)},
        {FIND, ext(71)},
        {SELECT, ext(79)},
        {ENTER, "\r"},
        {BACKSPACE, "\b"},
        {BTAB, ext(15)},
        // Shift, Ctrl, Ctrl-Shift and Alt forms of F1, F10, F12.
        {F(13), ext(84)},
        {F(22), ext(93)},
        {F(24), ext(136)},
        {F(25), ext(94)},
        {F(37), ext(94)},
        {F(49), ext(104)},
        {F(58), ext(113)},
        {F(60), ext(140)},
        // Nothing on the PC keyboard: F0, F61.., the resize and mouse codes.
        {F(0), ""},
        {F(61), ""},
        {0632, ""},
        {0631, ""},
        {0777, ""},
        {-1, ""},
    };
    for (const auto& [code, want] : cases) EXPECT_EQ(keyFromCode(code), want) << "curses code " << code;
}

TEST(KeyMap, CharactersGiveThePcCharacters) {
    const std::vector<std::pair<char32_t, std::string>> cases = {
        {'\r', "\r"},     {'\n', "\r"},     {8, "\b"},        {127, "\b"}, {27, "\x1b"}, {'\t', "\t"}, {'x', "x"},
        {'X', "X"},       {'0', "0"},       {' ', " "},       {'~', "~"},  {1, "\x01"},  {0, ext(3)},  // Ctrl-@
        {0x00E9, "\x82"}, {0x00C4, "\x8e"}, {0x00B0, "\xf8"},  // é Ä ° in code page 437
        {0x20AC, ""},     {0x4E2D, ""},                        // € and a CJK character: no PC key
    };
    for (const auto& [ch, want] : cases) EXPECT_EQ(keyFromCharacter(ch), want) << "character " << int(ch);
}

// Whatever the terminal delivers, the program gets a well-formed KEY_IN or
// nothing: never a lone 0, never a 0 without a scan code.
TEST(KeyMap, EveryCodeAndCharacterGivesAWellFormedKeyOrNone) {
    auto wellFormed = [](const std::string& k) {
        if (k.empty()) return true;
        if (k.size() == 1) return k[0] != '\0';
        return k.size() == 2 && k[0] == '\0' && k[1] != '\0';
    };
    for (int code = -1; code < 0x10000; ++code) ASSERT_TRUE(wellFormed(keyFromCode(code))) << "code " << code;
    for (char32_t ch = 0; ch < 0x110000; ++ch) ASSERT_TRUE(wellFormed(keyFromCharacter(ch))) << "character " << int(ch);
}

TEST(KeyMap, ModifiedTerminfoKeysDropTheModifier) {
    EXPECT_EQ(keyFromExtendedName("kUP5"), ext(72));
    EXPECT_EQ(keyFromExtendedName("kDN"), ext(80));
    EXPECT_EQ(keyFromExtendedName("kRIT3"), ext(77));
    EXPECT_EQ(keyFromExtendedName("kDC7"), ext(83));
    EXPECT_EQ(keyFromExtendedName("kpADD"), "+");
    EXPECT_EQ(keyFromExtendedName("kpZRO"), "0");
    EXPECT_EQ(keyFromExtendedName("kxIN"), "");  // focus-in, no key
    EXPECT_EQ(keyFromExtendedName(""), "");
}

TEST(KeyMap, CommonSequencesAreUnambiguousAndLandOnPcKeys) {
    std::map<std::string, int> seen;
    for (const KeySequence& s : commonKeySequences()) {
        ASSERT_GE(s.bytes.size(), 3u);
        EXPECT_EQ(s.bytes[0], '\x1b');
        auto [where, fresh] = seen.emplace(s.bytes, s.code);
        EXPECT_TRUE(fresh || where->second == s.code) << "sequence given two keys";
        EXPECT_FALSE(keyFromCode(s.code).empty()) << "a sequence for a code without a key";
    }
    // The terminals that disagree on F1..F8 and the arrows.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\x1b[[A", ext(59)},   {"\x1b[[E", ext(63)},   // Linux console
        {"\x1bOP", ext(59)},    {"\x1bOS", ext(62)},    // xterm
        {"\x1b[11~", ext(59)},  {"\x1b[14~", ext(62)},  // rxvt, VT220
        {"\x1b[15~", ext(63)},  {"\x1b[17~", ext(64)},  {"\x1b[19~", ext(66)},
        {"\x1b[A", ext(72)},    {"\x1bOD", ext(75)},    {"\x1b[1~", ext(71)},
        {"\x1b[4~", ext(79)},   {"\x1b[1;2P", ext(84)}, {"\x1b[19;5~", ext(101)},  // Shift-F1, Ctrl-F8
        {"\x1b[1;5A", ext(72)},                                                    // Ctrl-Up: the plain Up
    };
    for (const auto& [bytes, want] : cases) {
        auto found = seen.find(bytes);
        ASSERT_NE(found, seen.end()) << "missing sequence ESC" << bytes.substr(1);
        EXPECT_EQ(keyFromCode(found->second), want) << "sequence ESC" << bytes.substr(1);
    }
}

}  // namespace
}  // namespace paragon::platform
