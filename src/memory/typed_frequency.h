// typed_frequency.h - a frequency typed in MHz ("14.25", "7.1", ".5") as the
// table's two frequency texts, by the memory editor's digit form: every
// character before the last point gives one MHz digit, up to five after it
// the fraction digits, each a blank and the digit, anything but a digit
// counting as 0. The editor and the page's channel edit both key their
// frequencies through it.
#pragma once

#include <string>
#include <string_view>

namespace paragon::memory {

// The two frequency texts of a typed frequency in MHz, in spaced digit form
// (" 1 4", " 2 5 0 0 0"); false when the text is to be asked for again.
bool frequencyTexts(std::string_view typed, std::string& mhzText, std::string& fractionText);

}  // namespace paragon::memory
