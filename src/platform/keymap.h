// keymap.h - terminal keys turned into the KEY_IN form (devices.h).
//
// The terminal decodes what the keyboard sends into characters and key codes
// (the curses key codes, decoded from the terminfo description); this module
// turns each of them into what the PC keyboard gives for the same key: one
// character, or the character 0 and the PC scan code. It is pure data and
// functions, so every key can be tested without a terminal.
//
// It also lists escape sequences of the common terminals (xterm, rxvt, the
// Linux console, VT220), so that the function keys and the arrows still work
// where TERM names a terminal other than the one in use. A sequence that
// nobody decodes would reach the program as Esc, "[" and digits, and the
// digits are radio commands at the main screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace paragon::platform {

// The curses key codes this module knows. They are fixed numbers of the
// curses interface; terminal.cpp checks them against curses.h.
namespace curses_key {
inline constexpr int DOWN = 0402;
inline constexpr int UP = 0403;
inline constexpr int LEFT = 0404;
inline constexpr int RIGHT = 0405;
inline constexpr int HOME = 0406;
inline constexpr int BACKSPACE = 0407;
inline constexpr int F0 = 0410;  // function key n is F0 + n, n up to 63
inline constexpr int DC = 0512;  // Delete
inline constexpr int IC = 0513;  // Insert
inline constexpr int SF = 0520;  // scroll forward: Shift-Down on xterm
inline constexpr int SR = 0521;  // scroll backward: Shift-Up on xterm
inline constexpr int NPAGE = 0522;
inline constexpr int PPAGE = 0523;
inline constexpr int ENTER = 0527;  // keypad Enter
inline constexpr int A1 = 0534;     // keypad corners: Home, PgUp, End, PgDn
inline constexpr int A3 = 0535;
inline constexpr int C1 = 0537;
inline constexpr int C3 = 0540;
inline constexpr int BTAB = 0541;  // Shift-Tab
inline constexpr int END = 0550;
inline constexpr int FIND = 0552;    // VT220 Find and Select: ESC [ 1 ~ and ESC [ 4 ~,
inline constexpr int SELECT = 0601;  // which terminals send for Home and End
inline constexpr int SDC = 0577;     // the shifted editing keys
inline constexpr int SEND = 0602;
inline constexpr int SHOME = 0607;
inline constexpr int SIC = 0610;
inline constexpr int SLEFT = 0611;
inline constexpr int SNEXT = 0614;
inline constexpr int SPREVIOUS = 0616;
inline constexpr int SRIGHT = 0622;
inline constexpr int MAX = 0777;  // codes above this are named terminfo extensions
constexpr int F(int n) { return F0 + n; }
}  // namespace curses_key

// PC scan codes beyond devices.h: F11 and F12, the shifted, Ctrl and Alt
// forms of F1..F12, and Shift-Tab.
namespace scan {
inline constexpr unsigned char F11 = 133;
inline constexpr unsigned char F12 = 134;
inline constexpr unsigned char SHIFT_F1 = 84;  // Shift-F1..F10: 84..93
inline constexpr unsigned char CTRL_F1 = 94;   // Ctrl-F1..F10: 94..103
inline constexpr unsigned char ALT_F1 = 104;   // Alt-F1..F10: 104..113
inline constexpr unsigned char SHIFT_F11 = 135;
inline constexpr unsigned char CTRL_F11 = 137;
inline constexpr unsigned char ALT_F11 = 139;
inline constexpr unsigned char SHIFT_TAB = 15;
}  // namespace scan

// The KEY_IN form of a curses key code, or "" for a code the PC keyboard
// has no key for (the program then never sees it).
std::string keyFromCode(int code);

// The KEY_IN form of a typed character (a Unicode code point): Enter in
// either form (CR, LF) is 13, both Backspace codes (8, 127) are 8, other
// control characters stay as they are, ASCII is itself, and other characters
// become their code page 437 code; "" when the PC has no such character.
std::string keyFromCharacter(char32_t ch);

// The KEY_IN form of a named terminfo extension key (curses names such as
// "kUP5" for Ctrl-Up or "kDC3" for Alt-Delete): the modifier is dropped, as
// the PC does for the shifted arrows; the keypad's "kpADD" and the like give
// their characters; "" for any other name.
std::string keyFromExtendedName(std::string_view name);

// An escape sequence some terminal sends, and the curses key code it stands for.
struct KeySequence {
    std::string bytes;
    int code;
};
// The sequences of the common terminals, to be taught to the decoder where
// the terminal's own description does not already define them.
const std::vector<KeySequence>& commonKeySequences();

}  // namespace paragon::platform
