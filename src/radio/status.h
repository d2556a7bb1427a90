// status.h - the complete status read and its decoding.
//
// readStatus first discards whatever the line delivered since the last
// exchange (it answers nothing asked now: see link.h), then sends the status
// request (backslash, carriage return) and reads the radio's 36-byte frame.
// An "A" among the first seven bytes abandons the attempt and the request is
// sent again without discarding: reading goes on from the byte after the
// "A", so that a frame already on its way is not cut in two (a radio that
// never stops sending "A" is given up on after MAX_STATUS_RESTARTS restarts
// in a row, with a Failure for the main error trap). decodeStatus turns the
// frame into the decoded status. The two are always called together:
// readCompleteStatus.
//
// The decoded status has two faces. The typed values (selection, split,
// mode, filter, frequency in hertz, channel number, ...) are what every
// decision reads. The ST_ texts are what the screens paint; they are derived
// from the typed values and the frame in one place, deriveTexts, and never
// compared by anyone.
//
// With a wire trace, readCompleteStatus notes the decoded status right
// after its frame (statusNote: the typed values), and readStatus notes each
// restart.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link.h"
#include "modes.h"

namespace paragon::radio {

inline constexpr int FRAME_LENGTH = 36;
inline constexpr char STATUS_REQUEST = '\\';
// Restarts of one status read before it is given up as a device fault: more
// than a whole frame's worth of stray "A" bytes cannot be leftovers of
// earlier exchanges.
inline constexpr int MAX_STATUS_RESTARTS = 36;
// An alpha tag is 7 characters on the radio, in the frame and in the table.
inline constexpr std::size_t TAG_LENGTH = 7;
// The radio's 64 memory channels, 00 to 63.
inline constexpr int MEMORY_CHANNELS = 64;

// An offset record: positions 1..5 kept at indices 0..4 (sign flag, then the
// digits tens of kHz, kHz, tenths, hundredths).
using OffsetRecord = std::array<int, 5>;

// Which of the radio's tuning sources is in use. NONE until a frame has
// been decoded.
enum class Selection : std::uint8_t { NONE, VFO_A, VFO_B, MEMORY };

// The auxiliary display, in the order each "B" steps it.
enum class AuxDisplay : std::uint8_t { TAG, DATE, TIME };
inline constexpr int AUX_DISPLAY_COUNT = 3;

std::string_view auxDisplayText(AuxDisplay aux);  // " TAG", " DATE", " TIME"

struct Status {
    std::array<std::uint8_t, FRAME_LENGTH> frame{};  // bytes 1..36 at indices 0..35

    // Typed values: what decisions read.
    Selection selection = Selection::NONE;
    bool split = false;  // low digit 6, 7, A or B
    bool offsetOn = false;
    bool fastTune = false;
    std::optional<AuxDisplay> auxDisplay;  // none until known
    bool tagShown = false;                 // the radio's display shows the alpha tag
    std::optional<Mode> mode;              // kept from an earlier frame when the byte is unknown
    Filter filter = Filter::KHZ_0_25;
    std::int64_t frequencyHz = 0;            // 10 Hz resolution
    std::optional<int> channel;              // byte 12 when it is a channel number 0..63
    std::optional<std::uint8_t> offsetSide;  // low digit of byte 9, kept while the offset is off
    // The link's command count when this frame was read: while no command
    // has been sent since, the status still shows the radio's state.
    std::uint64_t readAfterCommand = 0;
    // When the request of this frame went out, by the link's clock (the
    // radio's state is the one it had then); none when the link has no
    // clock.
    std::optional<std::chrono::steady_clock::time_point> readAt;

    // Texts for painting, derived by deriveTexts.
    std::string ST_FREQ_MHZ;   // spaced digit form of bytes 1, 2 (" 1 4")
    std::string ST_FREQ_FRAC;  // spaced digit form of bytes 3..7 (" 2 0 0 5 0")
    std::string ST_VFO;        // "A", "B" or "MEM"
    std::string ST_MEMCH;      // hex text of byte 12 ("7", "23")
    std::string ST_ALPHA_TAG;  // bytes 24..30, 7 characters
    std::string ST_MODE;       // "TUNE", "CW", "USB", "LSB", "AM", "FM", "RTTY" (kept when unknown)
    std::string ST_FILTER;     // "6.0", "2.4", "1.8", ".50", ".25"
    OffsetRecord OFSA{};
    OffsetRecord OFSB{};

    bool inMemoryMode() const { return selection == Selection::MEMORY; }
    bool known() const { return selection != Selection::NONE; }
};

// Spaced digit form of one digit byte: a blank and the value in decimal.
std::string spacedDigit(std::uint8_t value);
// Upper-case hexadecimal without leading zeros ("0", "A", "35", "FF").
std::string hexText(std::uint8_t value);

void readStatus(Link& link, Status& status);
void decodeStatus(Status& status);
// The ST_ texts anew from the typed values and the frame; decodeStatus ends
// with it, and so does anything that changes a typed value between reads.
void deriveTexts(Status& status);
// "status: VFO A, split off, 7050000 Hz, mode USB, ..." for the wire trace.
std::string statusNote(const Status& status);
inline void readCompleteStatus(Link& link, Status& status) {
    readStatus(link, status);
    decodeStatus(status);
    if (link.trace()) link.trace()->note(statusNote(status));
}

}  // namespace paragon::radio
