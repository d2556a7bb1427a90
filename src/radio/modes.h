// modes.h - the radio's operating modes and crystal filters, one table each:
// what the status frame says, the keys that select them, the texts the
// screens and the memory table use, the names other programs know them by,
// the passband. Everything in the program that needs one of these reads it
// here (the simulated radio keeps its own, being the radio's peer).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace paragon::radio {

enum class Mode : std::uint8_t { TUNE, CW, USB, LSB, AM, FM, RTTY };
enum class Filter : std::uint8_t { KHZ_6_0, KHZ_2_4, KHZ_1_8, KHZ_0_50, KHZ_0_25 };

struct ModeEntry {
    Mode mode;
    std::uint8_t code;      // status byte 8, low seven bits
    std::string_view text;  // the screens and the memory table: "USB", "RTTY"
    std::string_view keys;  // as the mode menu sends them, one command each
    // As a memory load sends them: RTTY goes in as CW first, then its
    // function form; TUNE is no mode a channel is loaded with (empty).
    std::string_view loadKeys;
    std::string_view name;         // what other programs call it (TUNE, a carrier, is CW to them)
    std::string_view dataName;     // their data form of it ("PKTUSB"), if any
    std::string_view reverseName;  // the narrow or reverse form memory editors write ("CWR"), if any
    Filter normalFilter;           // the filter the mode is normally used with
};

// In the order of Mode. Voice modes on the speech filter, the narrow modes
// on the .50 (the usual CW and RTTY filter), AM, FM and the tuning carrier
// on the widest.
inline constexpr ModeEntry MODES[] = {
    {Mode::TUNE, 0x01, "TUNE", "Q", "", "CW", "", "", Filter::KHZ_6_0},
    {Mode::CW, 0x02, "CW", "P", "P", "CW", "", "CWR", Filter::KHZ_0_50},
    {Mode::USB, 0x04, "USB", "O", "O", "USB", "PKTUSB", "", Filter::KHZ_2_4},
    {Mode::LSB, 0x08, "LSB", "N", "N", "LSB", "PKTLSB", "", Filter::KHZ_2_4},
    {Mode::AM, 0x10, "AM", "M", "M", "AM", "", "NAM", Filter::KHZ_6_0},
    {Mode::FM, 0x20, "FM", "L", "L", "FM", "PKTFM", "NFM", Filter::KHZ_6_0},
    {Mode::RTTY, 0x40, "RTTY", "XP", "PXP", "RTTY", "", "RTTYR", Filter::KHZ_0_50},
};

struct FilterEntry {
    Filter filter;
    // High hex digit of status byte 9; -1: every other digit, and a byte
    // without a high digit.
    int highDigit;
    char key;               // the command that selects it
    std::string_view text;  // "6.0", ".50"
    int hertz;              // passband
};

// In the order of Filter, from the widest down.
inline constexpr FilterEntry FILTERS[] = {
    {Filter::KHZ_6_0, 8, 'R', "6.0", 6000},  {Filter::KHZ_2_4, 4, 'S', "2.4", 2400},
    {Filter::KHZ_1_8, 2, 'T', "1.8", 1800},  {Filter::KHZ_0_50, 1, 'U', ".50", 500},
    {Filter::KHZ_0_25, -1, 'V', ".25", 250},
};

constexpr const ModeEntry& modeEntry(Mode mode) { return MODES[static_cast<int>(mode)]; }
constexpr const FilterEntry& filterEntry(Filter filter) { return FILTERS[static_cast<int>(filter)]; }

constexpr std::string_view modeText(Mode mode) { return modeEntry(mode).text; }
constexpr std::string_view modeKeys(Mode mode) { return modeEntry(mode).keys; }
constexpr std::string_view modeLoadKeys(Mode mode) { return modeEntry(mode).loadKeys; }
constexpr std::string_view modeName(Mode mode) { return modeEntry(mode).name; }
constexpr Filter normalFilter(Mode mode) { return modeEntry(mode).normalFilter; }
constexpr std::string_view filterText(Filter filter) { return filterEntry(filter).text; }
constexpr char filterKey(Filter filter) { return filterEntry(filter).key; }
constexpr int filterHertz(Filter filter) { return filterEntry(filter).hertz; }

// The other way, for texts read from a table or typed; none when unknown.
std::optional<Mode> modeFromText(std::string_view text);
std::optional<Filter> filterFromText(std::string_view text);
// A mode by another program's name, in any case: the texts above (TUNE
// included) and the data forms PKTUSB, PKTLSB and PKTFM.
std::optional<Mode> modeFromName(std::string_view name);

}  // namespace paragon::radio
