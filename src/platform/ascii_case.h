// ascii_case.h - upper and lower case of the ASCII letters alone, for the
// words the program reads and compares: option values, drive letters, mode
// names and the network protocol's words, a file's column names, HTTP
// header tokens and host names, the pairing token, key presses on a menu.
//
// Every other byte stays as it is, whatever the locale: the full screen
// takes the character type of the environment, and in an 8-bit locale the
// C library's case functions would turn bytes beyond ASCII into others.
#pragma once

#include <string>
#include <string_view>

namespace paragon::platform {

constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiUpper(c);
    return out;
}

inline std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiLower(c);
    return out;
}

}  // namespace paragon::platform
