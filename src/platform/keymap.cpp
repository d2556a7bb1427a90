// keymap.cpp - curses keys to KEY_IN; see keymap.h.
#include "keymap.h"

#include <array>
#include <utility>

#include "cp437.h"
#include "devices.h"

namespace paragon::platform {

namespace {

struct CodeScan {
    int code;
    unsigned char scan;
};

// Editing and cursor keys. The shifted forms give the plain scan codes, as
// Shift with an arrow or editing key does on the PC. Find and Select are the
// VT220 keys in the places of Home and End.
constexpr std::array<CodeScan, 25> EDITING_KEYS = {{
    {curses_key::UP, key::SCAN_UP},       {curses_key::DOWN, key::SCAN_DOWN},  {curses_key::LEFT, key::SCAN_LEFT},
    {curses_key::RIGHT, key::SCAN_RIGHT}, {curses_key::HOME, key::SCAN_HOME},  {curses_key::END, key::SCAN_END},
    {curses_key::PPAGE, key::SCAN_PGUP},  {curses_key::NPAGE, key::SCAN_PGDN}, {curses_key::IC, key::SCAN_INS},
    {curses_key::DC, key::SCAN_DEL},      {curses_key::A1, key::SCAN_HOME},    {curses_key::A3, key::SCAN_PGUP},
    {curses_key::C1, key::SCAN_END},      {curses_key::C3, key::SCAN_PGDN},    {curses_key::SR, key::SCAN_UP},
    {curses_key::SF, key::SCAN_DOWN},     {curses_key::SLEFT, key::SCAN_LEFT}, {curses_key::SRIGHT, key::SCAN_RIGHT},
    {curses_key::SHOME, key::SCAN_HOME},  {curses_key::SEND, key::SCAN_END},   {curses_key::SPREVIOUS, key::SCAN_PGUP},
    {curses_key::SNEXT, key::SCAN_PGDN},  {curses_key::SIC, key::SCAN_INS},    {curses_key::FIND, key::SCAN_HOME},
    {curses_key::SELECT, key::SCAN_END},
}};

// Function keys: curses numbers the modified forms F13.. in groups of twelve
// (Shift, Ctrl, Ctrl-Shift, Alt); the PC has codes for plain, Shift, Ctrl and
// Alt, in groups of ten with F11 and F12 apart. Ctrl-Shift has no PC code of
// its own and is taken as Ctrl.
struct FunctionGroup {
    unsigned char first10;  // F1..F10
    unsigned char first11;  // F11, F12
};
constexpr std::array<FunctionGroup, 5> FUNCTION_GROUPS = {{
    {key::SCAN_F1, scan::F11},
    {scan::SHIFT_F1, scan::SHIFT_F11},
    {scan::CTRL_F1, scan::CTRL_F11},
    {scan::CTRL_F1, scan::CTRL_F11},
    {scan::ALT_F1, scan::ALT_F11},
}};

std::string functionKey(int n) {
    int group = (n - 1) / 12;
    int inGroup = (n - 1) % 12 + 1;
    if (group >= static_cast<int>(FUNCTION_GROUPS.size())) return "";
    const FunctionGroup& g = FUNCTION_GROUPS[group];
    if (inGroup <= 10) return key::extended(static_cast<unsigned char>(g.first10 + inGroup - 1));
    return key::extended(static_cast<unsigned char>(g.first11 + inGroup - 11));
}

// Terminfo extension names (without the modifier digit) of the keys above.
constexpr std::array<std::pair<std::string_view, unsigned char>, 10> EXTENDED_NAMES = {{
    {"kUP", key::SCAN_UP},
    {"kDN", key::SCAN_DOWN},
    {"kLFT", key::SCAN_LEFT},
    {"kRIT", key::SCAN_RIGHT},
    {"kHOM", key::SCAN_HOME},
    {"kEND", key::SCAN_END},
    {"kPRV", key::SCAN_PGUP},
    {"kNXT", key::SCAN_PGDN},
    {"kIC", key::SCAN_INS},
    {"kDC", key::SCAN_DEL},
}};

// The keypad keys that terminfo names as extensions.
constexpr std::array<std::pair<std::string_view, char>, 7> KEYPAD_NAMES = {{
    {"kpZRO", '0'},
    {"kpADD", '+'},
    {"kpSUB", '-'},
    {"kpMUL", '*'},
    {"kpDIV", '/'},
    {"kpDOT", '.'},
    {"kpCMA", ','},
}};

}  // namespace

std::string keyFromCode(int code) {
    if (code == curses_key::ENTER) return std::string(1, key::ENTER);
    if (code == curses_key::BACKSPACE) return std::string(1, key::BACKSPACE);
    if (code == curses_key::BTAB) return key::extended(scan::SHIFT_TAB);
    if (code > curses_key::F0 && code < curses_key::F(64)) return functionKey(code - curses_key::F0);
    for (const CodeScan& k : EDITING_KEYS)
        if (k.code == code) return key::extended(k.scan);
    return "";
}

std::string keyFromCharacter(char32_t ch) {
    if (ch == '\r' || ch == '\n') return std::string(1, key::ENTER);
    if (ch == 8 || ch == 127) return std::string(1, key::BACKSPACE);
    // Ctrl-@ (Ctrl-2) gives a 0 character on the PC, which KEY_IN cannot hold
    // alone: the PC reports it as the extended code 3.
    if (ch == 0) return key::extended(3);
    if (ch < 127) return std::string(1, static_cast<char>(ch));
    int pc = unicodeToCp437(ch);
    if (pc < 0) return "";
    return std::string(1, static_cast<char>(pc));
}

std::string keyFromExtendedName(std::string_view name) {
    // The numeric keypad in application mode: its characters.
    for (const auto& [keypadName, ch] : KEYPAD_NAMES)
        if (keypadName == name) return std::string(1, ch);
    while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.remove_suffix(1);
    for (const auto& [base, scanCode] : EXTENDED_NAMES)
        if (base == name) return key::extended(scanCode);
    return "";
}

const std::vector<KeySequence>& commonKeySequences() {
    static const std::vector<KeySequence> sequences = [] {
        using namespace curses_key;
        std::vector<KeySequence> list = {
            // Linux console F1..F5.
            {"\033[[A", F(1)},
            {"\033[[B", F(2)},
            {"\033[[C", F(3)},
            {"\033[[D", F(4)},
            {"\033[[E", F(5)},
            // xterm and its descendants, in both cursor-key modes.
            {"\033OP", F(1)},
            {"\033OQ", F(2)},
            {"\033OR", F(3)},
            {"\033OS", F(4)},
            {"\033[A", UP},
            {"\033[B", DOWN},
            {"\033[C", RIGHT},
            {"\033[D", LEFT},
            {"\033OA", UP},
            {"\033OB", DOWN},
            {"\033OC", RIGHT},
            {"\033OD", LEFT},
            {"\033[H", HOME},
            {"\033[F", END},
            {"\033OH", HOME},
            {"\033OF", END},
            {"\033OM", ENTER},
            {"\033[Z", BTAB},
            // rxvt and the VT220: F1..F4 as ESC [ 11 ~ .., Home/End in two numberings.
            {"\033[11~", F(1)},
            {"\033[12~", F(2)},
            {"\033[13~", F(3)},
            {"\033[14~", F(4)},
            {"\033[1~", HOME},
            {"\033[4~", END},
            {"\033[7~", HOME},
            {"\033[8~", END},
        };
        // The numbered keys every one of them shares.
        const std::array<std::pair<int, int>, 12> numbered = {{
            {2, IC},
            {3, DC},
            {5, PPAGE},
            {6, NPAGE},
            {15, F(5)},
            {17, F(6)},
            {18, F(7)},
            {19, F(8)},
            {20, F(9)},
            {21, F(10)},
            {23, F(11)},
            {24, F(12)},
        }};
        for (auto [number, code] : numbered) list.push_back({"\033[" + std::to_string(number) + "~", code});
        // The xterm modifier forms (ESC [ 1 ; m A, ESC [ 15 ; m ~): the
        // function keys go to curses' modified function key numbers (Shift
        // +12, Ctrl +24, Ctrl-Shift +36, Alt +48), which keyFromCode gives
        // their PC codes; every other key and modifier keeps the plain key.
        auto functionShift = [](int modifier) {
            switch (modifier) {
            case 2: return 12;
            case 5: return 24;
            case 6: return 36;
            case 3: return 48;
            default: return 0;
            }
        };
        for (int m = 2; m <= 8; ++m) {
            const std::string mod{';', static_cast<char>('0' + m)};
            const std::array<std::pair<char, int>, 6> lettered = {{
                {'A', UP},
                {'B', DOWN},
                {'C', RIGHT},
                {'D', LEFT},
                {'H', HOME},
                {'F', END},
            }};
            for (auto [letter, code] : lettered) list.push_back({"\033[1" + mod + letter, code});
            for (int n = 1; n <= 4; ++n)
                list.push_back({"\033[1" + mod + static_cast<char>('P' + n - 1), F(n + functionShift(m))});
            for (auto [number, code] : numbered) {
                bool function = code > F0 && code < F(64);
                list.push_back(
                    {"\033[" + std::to_string(number) + mod + "~", function ? code + functionShift(m) : code});
            }
        }
        return list;
    }();
    return sequences;
}

}  // namespace paragon::platform
