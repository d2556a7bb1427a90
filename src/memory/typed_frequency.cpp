// typed_frequency.cpp - see typed_frequency.h.
#include "typed_frequency.h"

namespace paragon::memory {

namespace {

constexpr std::size_t FRACTION_DIGITS = 5;

std::string spacedDigit(char c) { return std::string(" ") + (c >= '0' && c <= '9' ? c : '0'); }

}  // namespace

bool frequencyTexts(std::string_view typed, std::string& mhzText, std::string& fractionText) {
    // A frequency typed without a point is whole megahertz, as an operator
    // means "14" or "7"; three or more digits are asked for again, like
    // "145.5".
    std::string t(typed);
    std::size_t point = t.rfind('.');
    if (point == std::string::npos) {
        if (t.empty()) return false;
        point = t.size();
        t += '.';
    }
    const std::size_t p = point + 1;  // counted from 1
    if (p > 3) return false;
    if (p == 3)
        mhzText = spacedDigit(t[0]) + spacedDigit(t[1]);
    else if (p == 2)
        mhzText = spacedDigit('0') + spacedDigit(t[0]);
    else
        mhzText = spacedDigit('0') + spacedDigit('0');
    fractionText.clear();
    for (std::size_t i = p; i < t.size() && i < p + FRACTION_DIGITS; ++i) fractionText += spacedDigit(t[i]);
    while (fractionText.size() < 2 * FRACTION_DIGITS) fractionText += spacedDigit('0');
    return true;
}

}  // namespace paragon::memory
