// status.h - the complete status read and its decoding.
//
// readStatus sends the status request (backslash, carriage return) and reads
// the radio's 36-byte frame; an "A" among the first seven bytes abandons the
// attempt and the request is sent again (a radio that never stops sending
// "A" is given up on after MAX_STATUS_RESTARTS restarts in a row, with a
// Failure for the main error trap). decodeStatus turns the frame into
// the decoded status values the rest of the program reads. The two are
// always called together: readCompleteStatus.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "link.h"

namespace paragon::radio {

inline constexpr int FRAME_LENGTH = 36;
inline constexpr char STATUS_REQUEST = '\\';
// Restarts of one status read before it is given up as a device fault: more
// than a whole frame's worth of stray "A" bytes cannot be leftovers of
// earlier exchanges.
inline constexpr int MAX_STATUS_RESTARTS = 36;

// An offset record: positions 1..5 kept at indices 0..4 (sign flag, then the
// digits tens of kHz, kHz, tenths, hundredths).
using OffsetRecord = std::array<int, 5>;

struct Status {
    std::array<std::uint8_t, FRAME_LENGTH> frame{};  // bytes 1..36 at indices 0..35

    std::string ST_FREQ_MHZ;   // spaced digit form of bytes 1, 2 (" 1 4")
    std::string ST_FREQ_FRAC;  // spaced digit form of bytes 3..7 (" 2 0 0 5 0")
    std::string ST_VFO;        // "A", "B" or "MEM"
    std::string ST_F3_LO;      // low hex digit of byte 10
    std::string ST_OFFSET;     // "OFF" or "ON "
    std::string ST_AUXDISP;    // " TAG", " DATE" or " TIME"
    std::string ST_F2_LO;      // low hex digit of byte 9 (kept while the offset is off)
    std::string ST_MEMCH;      // hex text of byte 12 ("7", "23")
    std::string ST_ALPHA_TAG;  // bytes 24..30, 7 characters
    std::string ST_MODE;       // "TUNE", "CW", "USB", "LSB", "AM", "FM", "RTTY" (kept when unknown)
    std::string ST_FILTER;     // "6.0", "2.4", "1.8", ".50", ".25"
    OffsetRecord OFSA{};
    OffsetRecord OFSB{};
};

// Spaced digit form of one digit byte: a blank and the value in decimal.
std::string spacedDigit(std::uint8_t value);
// Upper-case hexadecimal without leading zeros ("0", "A", "35", "FF").
std::string hexText(std::uint8_t value);

void readStatus(Link& link, Status& status);
void decodeStatus(Status& status);
inline void readCompleteStatus(Link& link, Status& status) {
    readStatus(link, status);
    decodeStatus(status);
}

}  // namespace paragon::radio
