// status_fields.cpp - the status fields' texts; see status_fields.h.
#include "status_fields.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace paragon::radio {

namespace {

constexpr const char* DATE_TIME_TEXT = "DATE/TM ";

// Offset side marks, from the low digit of the filter byte.
constexpr std::initializer_list<int> RECEIVE_OFFSET_DIGITS = {4, 6};
constexpr std::initializer_list<int> TRANSMIT_OFFSET_DIGITS = {2, 6};

bool sideIn(const std::optional<std::uint8_t>& side, std::initializer_list<int> set) {
    return side && std::find(set.begin(), set.end(), *side) != set.end();
}

// The offset in kHz as "+##.##": sign next to the digits, at least one digit
// before the point, two after it, right-aligned. Worked in hundredths so
// that 1.50 never shows as 1.49.
std::string offsetNumber(const OffsetRecord& record) {
    const int hundredths = record[1] * 1000 + record[2] * 100 + record[3] * 10 + record[4];
    // A sign flag above 1 means minus; a zero offset has no sign to show.
    const bool negative = record[0] > 1 && hundredths != 0;
    std::string text(1, negative ? '-' : '+');
    text += std::to_string(hundredths / 100);
    text += '.';
    text += static_cast<char>('0' + hundredths / 10 % 10);
    text += static_cast<char>('0' + hundredths % 10);
    // Digit bytes above 9 come only from a garbled frame; the field then
    // shows it cannot hold the value rather than spill into the tag beside it.
    if (text.size() > OFFSET_WIDTH) return std::string(OFFSET_WIDTH, '*');
    return std::string(OFFSET_WIDTH - text.size(), ' ') + text;
}

}  // namespace

std::string frequencyField(const Status& status) {
    const std::string& mhz = status.ST_FREQ_MHZ;
    std::string shown = mhz;
    if (mhz.size() >= 2 && mhz.compare(0, 2, " 0") == 0) shown = "  " + mhz.substr(mhz.size() - 2);
    return shown + " ." + status.ST_FREQ_FRAC;
}

std::string auxDisplayField(const Status& status) {
    if (status.tagShown) return "  " + status.ST_ALPHA_TAG + " ";
    return DATE_TIME_TEXT;
}

std::string offsetField(const Status& status) {
    if (status.inMemoryMode() || !status.offsetOn) return "";
    const OffsetRecord& record = status.selection == Selection::VFO_B ? status.OFSB : status.OFSA;
    return offsetNumber(record) + (sideIn(status.offsetSide, RECEIVE_OFFSET_DIGITS) ? "r" : " ") +
           (sideIn(status.offsetSide, TRANSMIT_OFFSET_DIGITS) ? "t" : " ");
}

std::string channelField(const Status& status) {
    if (status.inMemoryMode()) return "CH " + status.ST_MEMCH;
    return offsetField(status);
}

std::string vfoField(const Status& status) {
    if (status.inMemoryMode()) return status.ST_VFO;
    return "vfo" + status.ST_VFO;
}

std::string filterField(const Status& status) { return "f" + status.ST_FILTER; }

}  // namespace paragon::radio
