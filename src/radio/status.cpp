// status.cpp - the complete status read and the decoding of the radio's
// 36-byte frame into the decoded status values; see status.h.
#include "status.h"

#include <string_view>

#include "platform/failure.h"

namespace paragon::radio {

namespace {

constexpr int FREQUENCY_DIGITS = 7;  // bytes 1..7; an "A" among them restarts the read

// Frame positions (0-based indices of bytes 1..36).
constexpr int MODE_BYTE = 7;          // byte 8
constexpr int FILTER_BYTE = 8;        // byte 9
constexpr int SELECTION_BYTE = 9;     // byte 10
constexpr int MEMCH_BYTE = 11;        // byte 12
constexpr int OFSA_FIRST = 13;        // bytes 14..18
constexpr int OFSB_FIRST = 18;        // bytes 19..23
constexpr int TAG_FIRST = 23;         // bytes 24..30
constexpr int TAG_LENGTH = 7;

// Mode byte, low seven bits; the top bit only says fast tuning is on.
struct ModeEntry {
    std::uint8_t code;
    const char* text;
};
constexpr ModeEntry MODES[] = {
    {0x01, "TUNE"}, {0x02, "CW"}, {0x04, "USB"}, {0x08, "LSB"},
    {0x10, "AM"},   {0x20, "FM"}, {0x40, "RTTY"},
};
constexpr std::uint8_t FAST_TUNE_FLAG = 0x80;

// Crystal filter by the high hex digit of byte 9; any other digit, and a
// byte without a high digit, is the narrowest filter.
struct FilterEntry {
    char highDigit;
    const char* text;
};
constexpr FilterEntry FILTERS[] = {{'8', "6.0"}, {'4', "2.4"}, {'2', "1.8"}, {'1', ".50"}};
constexpr const char* OTHER_FILTER = ".25";

bool oneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

}  // namespace

std::string spacedDigit(std::uint8_t value) { return " " + std::to_string(value); }

std::string hexText(std::uint8_t value) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    if (value >= 16) text.push_back(DIGITS[value >> 4]);
    text.push_back(DIGITS[value & 15]);
    return text;
}

void readStatus(Link& link, Status& status) {
    std::array<std::uint8_t, FRAME_LENGTH> frame{};
    int restarts = 0;
    bool complete = false;
    while (!complete) {
        link.writeCommand(std::string_view(&STATUS_REQUEST, 1));
        complete = true;
        for (int i = 0; i < FREQUENCY_DIGITS; ++i) {
            std::uint8_t byte = link.readByte();
            if (byte != static_cast<std::uint8_t>(ACCEPTED_ACK)) {
                frame[i] = byte;
                continue;
            }
            // A frequency digit is never 65: this is an acknowledgement left
            // over from an earlier exchange. Ask again and read on from the
            // byte after it; whatever of the old frame is still coming is
            // taken as it comes. A radio stuck sending "A" would keep the
            // program asking for ever, so past a frame's worth of restarts
            // in one read it is reported as a device fault.
            if (++restarts > MAX_STATUS_RESTARTS)
                throw platform::Failure(platform::DEVICE_IO_ERROR,
                                        "the radio answers the status request with \"A\" only");
            complete = false;
            break;
        }
    }
    // Bytes 8..36 are data of any value, "A" included.
    for (int i = FREQUENCY_DIGITS; i < FRAME_LENGTH; ++i) frame[i] = link.readByte();

    status.frame = frame;
    for (int i = 0; i < 5; ++i) {
        status.OFSA[i] = frame[OFSA_FIRST + i];
        status.OFSB[i] = frame[OFSB_FIRST + i];
    }
}

void decodeStatus(Status& status) {
    const auto& f = status.frame;

    // 1, 2. Selection byte: low digit the VFO, high digit the offset and the
    // auxiliary display.
    const std::string h3 = hexText(f[SELECTION_BYTE]);
    status.ST_F3_LO = std::string(1, h3.back());
    const char vfo = h3.back();
    status.ST_VFO = oneOf(vfo, "89") ? "A" : oneOf(vfo, "45") ? "B" : "MEM";
    if (h3.size() == 1) {
        status.ST_OFFSET = "OFF";
        status.ST_AUXDISP = " TAG";
    } else {
        const char high = h3.front();
        status.ST_OFFSET = oneOf(high, "26A") ? "ON " : "OFF";
        status.ST_AUXDISP = oneOf(high, "89A") ? " DATE" : oneOf(high, "456") ? " TIME" : " TAG";
    }

    // 3. Frequency; a digit byte above 9 gives a longer pair (" 12").
    status.ST_FREQ_MHZ = spacedDigit(f[0]) + spacedDigit(f[1]);
    status.ST_FREQ_FRAC.clear();
    for (int i = 2; i < FREQUENCY_DIGITS; ++i) status.ST_FREQ_FRAC += spacedDigit(f[i]);

    // 4. Channel number, two decimal digits in the half-bytes.
    status.ST_MEMCH = hexText(f[MEMCH_BYTE]);

    // 5. Alpha tag bytes as they are.
    status.ST_ALPHA_TAG.assign(f.begin() + TAG_FIRST, f.begin() + TAG_FIRST + TAG_LENGTH);

    // 6. Mode; a byte outside the table leaves the mode of an earlier frame.
    const std::uint8_t mode = f[MODE_BYTE];
    for (const auto& entry : MODES)
        if (mode == entry.code || mode == (entry.code | FAST_TUNE_FLAG)) status.ST_MODE = entry.text;

    // 7. Filter.
    const std::string h2 = hexText(f[FILTER_BYTE]);
    status.ST_FILTER = OTHER_FILTER;
    if (h2.size() == 2)
        for (const auto& entry : FILTERS)
            if (h2.front() == entry.highDigit) status.ST_FILTER = entry.text;

    // 8. The offset side means something only while an offset is on; with it
    // off the radio's digit is ignored and the last meaningful one kept.
    if (status.ST_OFFSET != "OFF") status.ST_F2_LO = std::string(1, h2.back());
}

}  // namespace paragon::radio
