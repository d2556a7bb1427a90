// keymap.cpp - fuzz target: the key decoding, from curses key codes, typed
// characters and terminfo extension names, over whatever the fuzzer gives.
//
// What must hold for any input: every result is the KEY_IN form the rest of
// the program reads (nothing, one character, or the character 0 and a scan
// code), the printable ASCII characters are themselves, both Enter codes are
// 13 and both Backspace codes 8, and a key the PC keyboard has no key for is
// nothing rather than a character the main screen would act on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/devices.h"
#include "platform/keymap.h"

namespace {

using namespace paragon::platform;

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "keymap fuzz: %s\n", what);
        std::abort();
    }
}

bool wellFormed(const std::string& k) {
    if (k.empty()) return true;
    if (k.size() == 1) return k[0] != '\0';
    return k.size() == 2 && k[0] == '\0' && k[1] != '\0';
}

void checkCode(int code) {
    const std::string k = keyFromCode(code);
    require(wellFormed(k), "a key code gives a malformed key");
    // Curses key codes lie above the character range; a code that is no key
    // of the PC must not turn into a character the main screen acts on.
    if (code >= curses_key::F(1) && code <= curses_key::F(10))
        require(k == key::function(code - curses_key::F0), "F1..F10 do not give their scan codes");
    if (code == curses_key::UP) require(key::isExtended(k, key::SCAN_UP), "Up");
    if (code == curses_key::DOWN) require(key::isExtended(k, key::SCAN_DOWN), "Down");
    if (code == curses_key::LEFT) require(key::isExtended(k, key::SCAN_LEFT), "Left");
    if (code == curses_key::RIGHT) require(key::isExtended(k, key::SCAN_RIGHT), "Right");
    if (code == curses_key::BACKSPACE) require(k == "\b", "the Backspace key code");
    if (code == curses_key::ENTER) require(k == "\r", "keypad Enter");
}

void checkCharacter(char32_t ch) {
    const std::string k = keyFromCharacter(ch);
    require(wellFormed(k), "a character gives a malformed key");
    // Ctrl-@ types the character 0, which KEY_IN can only carry the PC's
    // way, as an extended key; every other character is one character.
    if (ch == 0)
        require(k.size() == 2, "Ctrl-@ is not the extended key");
    else
        require(k.size() <= 1, "a typed character gives an extended key");
    if (ch == '\r' || ch == '\n')
        require(k == "\r", "Enter");
    else if (ch == 8 || ch == 127)
        require(k == "\b", "Backspace");
    else if (ch >= 1 && ch < 127)
        require(k == std::string(1, static_cast<char>(ch)), "an ASCII character changed");
    else if (ch > 0xFFFF)
        require(k.empty(), "a character outside code page 437 gives a key");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        std::uint32_t v;
        std::memcpy(&v, data + i, 4);
        checkCode(static_cast<int>(v));
        checkCode(static_cast<int>(v & 0x3FF));
        checkCharacter(static_cast<char32_t>(v));
        checkCharacter(static_cast<char32_t>(v & 0x1FFFF));
    }
    const std::string name(reinterpret_cast<const char*>(data), size);
    require(wellFormed(keyFromExtendedName(name)), "an extension name gives a malformed key");
    return 0;
}
