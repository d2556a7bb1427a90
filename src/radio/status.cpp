// status.cpp - the complete status read and the decoding of the radio's
// 36-byte frame into the decoded status values; see status.h.
#include "status.h"

#include <string_view>

#include "platform/failure.h"

namespace paragon::radio {

namespace {

constexpr int FREQUENCY_DIGITS = 7;  // bytes 1..7; an "A" among them restarts the read

// Frame positions (0-based indices of bytes 1..36).
constexpr int MODE_BYTE = 7;       // byte 8
constexpr int FILTER_BYTE = 8;     // byte 9
constexpr int SELECTION_BYTE = 9;  // byte 10
constexpr int MEMCH_BYTE = 11;     // byte 12
constexpr int OFSA_FIRST = 13;     // bytes 14..18
constexpr int OFSB_FIRST = 18;     // bytes 19..23
constexpr int TAG_FIRST = 23;      // bytes 24..30

// The mode byte's top bit only says fast tuning is on; the low seven are
// the mode's code.
constexpr std::uint8_t FAST_TUNE_FLAG = 0x80;

constexpr std::string_view AUX_TEXTS[AUX_DISPLAY_COUNT] = {" TAG", " DATE", " TIME"};

// Low digit of the selection byte: bit 3 VFO A, bit 2 VFO B (neither: memory
// mode), bit 1 split. The tag is on the radio's display for the digits below.
constexpr std::string_view TAG_SHOWN_DIGITS = "1579B";
// Weights of the seven frequency digits, tens of MHz down to tens of Hz.
constexpr std::int64_t DIGIT_HERTZ[FREQUENCY_DIGITS] = {10'000'000, 1'000'000, 100'000, 10'000, 1'000, 100, 10};

bool oneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

char hexDigit(int value) { return "0123456789ABCDEF"[value & 15]; }

}  // namespace

std::string_view auxDisplayText(AuxDisplay aux) { return AUX_TEXTS[static_cast<int>(aux)]; }

std::string spacedDigit(std::uint8_t value) {
    std::string text(1, ' ');
    text += std::to_string(value);
    return text;
}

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
    // Once, before the first request: leftovers of earlier exchanges go. The
    // repeated request after an "A" keeps what is arriving, since it may be
    // the frame this read asked for.
    link.discardInput();
    std::optional<std::chrono::steady_clock::time_point> asked;
    while (!complete) {
        asked = link.steadyNow();
        link.writeCommand(std::string_view(&STATUS_REQUEST, 1));
        complete = true;
        for (int i = 0; i < FREQUENCY_DIGITS; ++i) {
            std::uint8_t byte = link.readByte();
            if (byte != static_cast<std::uint8_t>(ACCEPTED_ACK)) {
                frame[i] = byte;
                continue;
            }
            // A frequency digit is never 65: this is an acknowledgement that
            // arrived after the discard, left over from an earlier exchange.
            // Ask again and read on from the byte after it. A radio stuck
            // sending "A" would keep the program asking for ever, so past a
            // frame's worth of restarts in one read it is reported as a
            // device fault.
            if (++restarts > MAX_STATUS_RESTARTS)
                throw platform::Failure(platform::DEVICE_IO_ERROR,
                                        "the radio answers the status request with \"A\" only");
            if (link.trace())
                link.trace()->note("status read restarted: \"A\" as byte " + std::to_string(i + 1) +
                                   ", a late acknowledgement; asking again");
            complete = false;
            break;
        }
    }
    // Bytes 8..36 are data of any value, "A" included.
    for (int i = FREQUENCY_DIGITS; i < FRAME_LENGTH; ++i) frame[i] = link.readByte();

    status.frame = frame;
    status.readAfterCommand = link.commandsWritten();
    status.readAt = asked;
    for (int i = 0; i < 5; ++i) {
        status.OFSA[i] = frame[OFSA_FIRST + i];
        status.OFSB[i] = frame[OFSB_FIRST + i];
    }
}

void decodeStatus(Status& status) {
    const auto& f = status.frame;

    // Selection byte: low digit the VFO and split, high digit the offset and
    // the auxiliary display. A byte below 16 has no high digit: offset off,
    // tag shown.
    const int low = f[SELECTION_BYTE] & 15;
    const char lowDigit = hexDigit(low);
    status.selection = oneOf(lowDigit, "89AB")   ? Selection::VFO_A
                       : oneOf(lowDigit, "4567") ? Selection::VFO_B
                                                 : Selection::MEMORY;
    // Split is bit 1 of a VFO digit; in memory mode the radio has no split.
    status.split = status.selection != Selection::MEMORY && (low & 2) != 0;
    status.tagShown = oneOf(lowDigit, TAG_SHOWN_DIGITS);
    if (f[SELECTION_BYTE] < 16) {
        status.offsetOn = false;
        status.auxDisplay = AuxDisplay::TAG;
    } else {
        const char high = hexDigit(f[SELECTION_BYTE] >> 4);
        status.offsetOn = oneOf(high, "26A");
        status.auxDisplay = oneOf(high, "89A")   ? AuxDisplay::DATE
                            : oneOf(high, "456") ? AuxDisplay::TIME
                                                 : AuxDisplay::TAG;
    }

    // Frequency digits; a digit byte above 9 comes only from a garbled frame
    // and is weighed as it is.
    status.frequencyHz = 0;
    for (int i = 0; i < FREQUENCY_DIGITS; ++i) status.frequencyHz += f[i] * DIGIT_HERTZ[i];

    // Channel number, two decimal digits in the half-bytes.
    const int tens = f[MEMCH_BYTE] >> 4, units = f[MEMCH_BYTE] & 15;
    if (tens <= 9 && units <= 9 && tens * 10 + units < MEMORY_CHANNELS)
        status.channel = tens * 10 + units;
    else
        status.channel.reset();

    // Mode; a byte outside the table leaves the mode of an earlier frame.
    const std::uint8_t mode = f[MODE_BYTE];
    for (const auto& entry : MODES)
        if (mode == entry.code || mode == (entry.code | FAST_TUNE_FLAG)) {
            status.mode = entry.mode;
            status.fastTune = (mode & FAST_TUNE_FLAG) != 0;
        }

    // Filter, from the high digit of byte 9 when it has one; any other
    // digit, and a byte without a high digit, is the narrowest filter.
    const std::uint8_t filterByte = f[FILTER_BYTE];
    status.filter = Filter::KHZ_0_25;
    if (filterByte >= 16)
        for (const auto& entry : FILTERS)
            if (entry.highDigit == (filterByte >> 4)) status.filter = entry.filter;

    // The offset side means something only while an offset is on; with it
    // off the radio's digit is ignored and the last meaningful one kept.
    if (status.offsetOn) status.offsetSide = filterByte & 15;

    deriveTexts(status);
}

std::string statusNote(const Status& status) {
    static constexpr std::string_view SELECTIONS[] = {"none", "VFO A", "VFO B", "memory"};
    auto onOff = [](bool on) { return on ? "on" : "off"; };
    auto offsets = [](const OffsetRecord& r) {
        std::string text;
        for (int v : r) {
            if (!text.empty()) text += ' ';
            text += std::to_string(v);
        }
        return text;
    };
    std::string text = "status: " + std::string(SELECTIONS[static_cast<int>(status.selection)]);
    text += ", split " + std::string(onOff(status.split));
    text += ", " + std::to_string(status.frequencyHz) + " Hz";
    text += ", mode " + (status.mode ? std::string(modeText(*status.mode)) : std::string("unknown"));
    text += ", fast tune " + std::string(onOff(status.fastTune));
    text += ", filter " + std::string(filterText(status.filter));
    text += ", offset " + std::string(onOff(status.offsetOn));
    if (status.offsetSide) text += " (side " + std::string(1, hexDigit(*status.offsetSide)) + ")";
    text += ", aux display " +
            (status.auxDisplay ? std::string(auxDisplayText(*status.auxDisplay).substr(1)) : std::string("unknown"));
    text += ", tag shown " + std::string(onOff(status.tagShown));
    text += ", channel " + (status.channel ? std::to_string(*status.channel) : std::string("none"));
    text += ", tag \"" + std::string(status.frame.begin() + TAG_FIRST, status.frame.begin() + TAG_FIRST + TAG_LENGTH) +
            "\"";
    text += ", offsets A " + offsets(status.OFSA) + " B " + offsets(status.OFSB);
    return text;
}

void deriveTexts(Status& status) {
    const auto& f = status.frame;
    if (status.selection == Selection::NONE) return;  // nothing decoded yet: the texts stay empty

    status.ST_VFO = status.selection == Selection::VFO_A ? "A" : status.selection == Selection::VFO_B ? "B" : "MEM";

    status.ST_FREQ_MHZ = spacedDigit(f[0]) + spacedDigit(f[1]);
    status.ST_FREQ_FRAC.clear();
    for (int i = 2; i < FREQUENCY_DIGITS; ++i) status.ST_FREQ_FRAC += spacedDigit(f[i]);

    status.ST_MEMCH = hexText(f[MEMCH_BYTE]);
    status.ST_ALPHA_TAG.assign(f.begin() + TAG_FIRST, f.begin() + TAG_FIRST + TAG_LENGTH);
    if (status.mode) status.ST_MODE = std::string(modeText(*status.mode));
    status.ST_FILTER = std::string(filterText(status.filter));
}

}  // namespace paragon::radio
