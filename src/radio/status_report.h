// status_report.h - the decoded status as a script reads it: one line of
// text, or one JSON object. Both are built from the typed values only.
//
//   14.250000 MHz USB 2.4 kHz VFO A split off tag "NET"
//   {"frequency_hz":14250000,"mode":"USB","filter":"2.4","passband_hz":2400,
//    "selection":"VFO A","channel":null,"split":false,"tag":"NET"}
//
// The frequency is in MHz with six decimals (the radio's 10 Hz steps show as
// a 0 in the last place), the selection is "VFO A", "VFO B" or
// "CHANNEL 12" (in JSON "MEMORY" with the channel as a number), the tag
// loses its trailing blanks (the radio pads it to 7). A mode the radio's
// frame has not named yet is "unknown" (JSON null). Tag bytes are shown as
// the radio's display shows them: PC characters, written in UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "status.h"

namespace paragon::radio {

// A frequency in hertz as MHz with six decimals ("14.250000", "0.100000").
std::string megahertzText(std::int64_t hertz);
// The other way: MHz as digits with at most six decimals ("14.25", "7",
// "0.1355"), in hertz; none for anything else (a sign, an exponent, blanks,
// a seventh decimal, more than 9 whole digits).
std::optional<std::int64_t> parseMegahertz(std::string_view text);

std::string statusLine(const Status& status);  // without a line end
std::string statusJson(const Status& status);  // without a line end

// PC characters (a tag, a table text) for a UTF-8 terminal or file:
// printable ASCII as itself, every other byte as its PC glyph.
std::string pcTextToUtf8(std::string_view pcText);

// A crystal filter as written by a person or another program: its own
// text ("2.4", ".50") or kHz with up to three decimals ("6", "0.5", "0.25").
std::optional<Filter> parseFilter(std::string_view text);

// A text as a JSON string, quotes included: PC characters in UTF-8, the
// quote, the backslash and every control character escaped.
std::string jsonString(std::string_view pcText);

}  // namespace paragon::radio
