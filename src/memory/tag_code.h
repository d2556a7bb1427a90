// tag_code.h - typing an alpha tag into the radio.
//
// While the radio takes an alpha tag, its command characters type letters
// (TAG_CODE), digits type themselves and "G" types a blank; the radio closes
// the entry by itself after the seventh character, or on "@" before that.
#pragma once

#include <string>
#include <string_view>

#include "radio/link.h"

namespace paragon::memory {

// The tag the radio holds after its tag entry took these characters: the
// first seven, digits as they are, letters in upper case, a blank for
// anything else, padded with blanks to seven.
std::string radioTag(std::string_view tag);

// The command text that types one tag character: a digit as itself, a letter
// of either case through TAG_CODE, every other character as "G".
std::string encodeTagChar(char c);

// Sends the tag's characters, its first seven where it is longer (the radio
// holds no more, and would take the rest as key presses), each as its own
// command, with the standard pause after each one when asked for; then "@"
// unless exactly seven characters went out.
void typeAlphaTag(radio::Link& link, std::string_view tag, bool pauseAfterEach);

}  // namespace paragon::memory
