// tag_code.cpp - typing an alpha tag into the radio; see tag_code.h.
#include "tag_code.h"

#include <cctype>

#include "platform/ascii_case.h"
#include "radio/commands.h"
#include "radio/status.h"

namespace paragon::memory {

namespace {
// What the radio's tag entry takes for a blank, punctuation and any other
// character it has no key for.
constexpr char TAG_OTHER = radio::cmd::FAST_TUNE;
}  // namespace

std::string radioTag(std::string_view tag) {
    std::string held;
    for (char c : tag.substr(0, radio::TAG_LENGTH)) {
        auto u = static_cast<unsigned char>(c);
        held += std::isdigit(u) ? c : (u < 128 && std::isalpha(u)) ? platform::asciiUpper(c) : ' ';
    }
    held.resize(radio::TAG_LENGTH, ' ');
    return held;
}

std::string encodeTagChar(char c) {
    const int code = static_cast<unsigned char>(c);
    if (c >= '0' && c <= '9') return std::string(1, c);
    int k = code - 64;
    if (k > 26) k -= 32;  // lower-case letters a..z land on 1..26 as well
    if (k >= 1 && k <= 26) return std::string(1, static_cast<char>(radio::TAG_CODE[k - 1]));
    return std::string(1, TAG_OTHER);
}

void typeAlphaTag(radio::Link& link, std::string_view tag, bool pauseAfterEach) {
    // The radio ends the entry by itself at the seventh character: anything
    // after it (a longer tag from a hand-made file) would go in as key
    // presses, and the closing "@" would open a frequency entry that takes
    // the next channel's frequency. So the radio gets the seven it holds.
    tag = tag.substr(0, radio::TAG_LENGTH);
    for (char c : tag) {
        link.sendCommand(encodeTagChar(c));
        if (pauseAfterEach) link.standardPause();
    }
    // Seven characters fill the radio's tag and end the entry there; a
    // shorter tag needs the closing key.
    if (tag.size() != radio::TAG_LENGTH) link.sendCommand(std::string(1, radio::cmd::FREQUENCY));
}

}  // namespace paragon::memory
