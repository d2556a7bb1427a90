// radio.h - the simulated radio's front panel: what each command character
// (a key of the radio) does to the radio's state, and the 36-byte status
// frame that reports it. Pure state: no time, no input or output; the
// radio's own clock is injected, so a test knows every byte of the frame.
//
// The radio does what its manual says a key does and nothing beside, so
// that a program that leans on more fails here and not at the radio. Where
// the manual is silent, this is the choice made, and why:
//
// Keys. Each command character is one key. Characters that are no key of
// the radio (lower case, blanks, control characters) change nothing, and
// neither does an empty command; the line acknowledges them all (line.h):
// the program sends no such key of its own, a typed one goes out unchanged,
// and whatever byte comes back for it is judged as for any other command.
// "?", "C", "K", ">" (voice) and "X" ">" (extra voice) have no effect on
// the state; the radio still accepts them. The digit keys outside an entry
// do nothing on a VFO (a frequency is keyed between "@" keys); in memory-
// channel operation two digits choose a channel.
//
// Frequency entry. "@" begins it on a VFO; the digits before "W" (the
// point) are whole MHz, those after it 100 kHz down to 10 Hz. It ends with
// the closing "@", or at the next key that is neither a digit nor "W",
// which then acts as usual (the form a memory load sends: the mode key
// follows the fifth digit). Nothing else ends it: digits beyond the fifth
// after the point are ignored, as the display has no further place, and a
// status request, being no key, leaves it open, so a frequency keyed in
// without its closing "@" is not on the VFO when the status is read. An
// entry of more than two MHz digits, or outside the receiver's range
// 0.10000 to 29.99999 MHz, is refused: the frequency stays. An entry
// without digits changes nothing. "=" abandons it. The frame shows the old
// frequency until the entry is complete. In memory-channel operation "@"
// does nothing (the channel is already chosen; the program sends it there
// before an alpha tag entry), unless the key before it was "=" (clear): a
// frequency keyed in after a clear goes to the VFO in use and ends memory-
// channel operation. That sequence is the only way back to a VFO.
//
// VFOs. A and B each hold a frequency, mode and filter; "F" changes which
// one is used, "E" copies the one in use into the other (A=B), "J" toggles
// split (transmit on the other VFO). The mode and filter keys set the VFO in
// use. The receive (H) and transmit (I) offsets are switched together for
// both VFOs; each VFO has its own offset value, +0.60 kHz on A and -0.60 kHz
// on B at switch-on (no key changes them).
//
// Tuning. "[" / "]" tune the VFO up / down by the tuning step: 10 Hz,
// 100 Hz, 1 kHz, 5 kHz or 10 kHz, index 0..4, starting at 10 Hz; "X" "W"
// takes the next (after 10 kHz comes 10 Hz again). "Z" / "Y" step up / down
// by 100 kHz, or 1 MHz with fast tuning ("G") on. Tuning stops at the ends of
// the range. "X" "Z" / "X" "Y" go to the lower edge of the next amateur band
// above / below the frequency (160 m to 10 m), wrapping from 10 m to 160 m
// and back; a radio without band memories lands on the band edge.
//
// Memory channels, 00 to 63. The selected channel is the one last chosen,
// stored or recalled; 00 at switch-on. "A" (memory tune) enters memory-
// channel operation on the selected channel; in it "A" does nothing more
// (it never goes back to the VFO: a clear and a keyed-in frequency do). In it,
// "[" / "]" step to the next / previous channel, wrapping 63 -> 00 -> 63 and
// passing locked-out and empty channels alike (lock-out is for the scan);
// two digits choose a channel, one above 63 is ignored.
// The frame shows the channel's frequency, mode, filter and tag; an empty
// channel shows the VFO's frequency, mode and filter with a blank tag (the
// frame must show something; the program takes it as it comes). The mode
// and filter keys, "Y", "Z" and the band keys, change what is shown, not
// the stored channel, until it is stored again: the manual gives them no
// other meaning in memory-channel operation. "=" (clear) abandons an entry
// or the "X" prefix; by itself it leaves memory-channel operation only with
// the keyed-in frequency that follows it (above).
//
// Store "<" d d saves the shown frequency, mode and filter in channel dd
// (keeping its lock-out), selects it, and then takes the channel's alpha tag
// at once: that is why the program sends the tag right after the store.
// Recall ":" d d on a VFO copies channel dd into the VFO in use (an empty
// channel leaves the VFO as it was) and selects it: recall is not memory
// tune, and the program reads the status after it. In memory-channel
// operation it chooses the channel. A key other than a digit abandons a
// store or recall, a channel above 63 is ignored. "D" / ";" lock out /
// unlock the selected channel, "X" "<" / "X" ":" all 64; "X" "D" empties the
// selected channel (and removes its lock-out), on a VFO too, as the lock keys
// act on the selected channel there.
//
// Alpha tag entry ("X" ";" for the selected channel, or after a store): up
// to 7 characters typed with the tag table (digits as themselves, "G" a
// blank), ending with "@" or by itself after the 7th. The tag then replaces
// the old one, padded with blanks; "@" at once gives a blank tag. "=" or any
// key outside the tag table abandons the entry and leaves the old tag (that
// key then acts as usual). On a VFO the frame's tag is blank.
//
// The "X" prefix gives the next key its second meaning; "X" again or "="
// drop it; a key without a second meaning acts as usual.
//
// Nothing is given up by time: this model has none, and the manual gives
// the radio no time-out. An entry, channel digits or the "X" prefix left
// open stay open across status requests until a key ends them, so an
// operation abandoned half way takes the next keys, anybody's, as the rest
// of it (the digits of a store as a tag), and a frequency keyed in without
// its closing "@" retunes the radio at somebody else's next key. A program
// must end what it begins.
//
// Quirks. A real radio might, where its manual is silent, be more lenient
// (give up an entry left standing after a few seconds, the status request
// standing in for that time; go back to the VFO at a second memory tune or
// at a clear) or pass over locked-out channels when stepping, which the
// read of all channels has to allow for. Each is a Quirk that the line's
// faults turn on (line.h, paragon-sim --fault), so a test shows the program
// copes with that radio too; none is on by default.
//
// Frame. Byte 9's high digit is the filter (8 6.0, 4 2.4, 2 1.8, 1 .50, 0
// .25), its low digit the offset sides while an offset is on (4 receive, 2
// transmit, 6 both; 0 when off). Byte 10's high digit is the auxiliary
// display (0 tag, 8 date, 4 time) plus 2 while an offset is on; its low
// digit is 8 for VFO A or 4 for VFO B and 0 in memory-channel operation,
// plus 2 for split on a VFO and plus 1 while the display shows the tag (the
// program's main screen shows the tag for the low digits 1, 5, 7, 9 and B).
// Memory-channel operation is thus 0 or 1, split or not. With split on a VFO
// the digit becomes 6, 7, A or B.
// Byte 11, of which nothing is known, is 0: the frame tells nothing the
// radio is not known to report (neither lock-outs nor empty channels).
// Byte 12 is the selected channel in BCD, byte 13 the step index. Bytes
// 14-18 and 19-23 are the offsets of A and B (sign 0 plus / 2 minus, then
// tens, units, tenths and hundredths of kHz). Bytes 31, 32 are the month
// and the day, 33-35 hours, minutes, seconds (BCD, 24 hours); byte 36 is a
// carriage return that closes the frame (the program reads it and uses
// nothing of it).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/calendar.h"

namespace paragon::sim {

// The mode byte of the frame (plus 80 hexadecimal while fast tuning is on).
enum class Mode : std::uint8_t { TUNE = 0x01, CW = 0x02, USB = 0x04, LSB = 0x08, AM = 0x10, FM = 0x20, RTTY = 0x40 };
// The high digit of the frame's byte 9.
enum class Filter : std::uint8_t { KHZ_6_0 = 8, KHZ_2_4 = 4, KHZ_1_8 = 2, KHZ_0_50 = 1, KHZ_0_25 = 0 };
enum class AuxDisplay { TAG, DATE, TIME };

// A frequency in the radio's resolution, units of 10 Hz (14.20000 MHz is 1420000).
using Frequency = long;
inline constexpr Frequency MIN_FREQUENCY = 10000;    // 0.10000 MHz
inline constexpr Frequency MAX_FREQUENCY = 2999999;  // 29.99999 MHz

struct Setting {
    Frequency frequency = 1420000;
    Mode mode = Mode::USB;
    Filter filter = Filter::KHZ_2_4;
    bool operator==(const Setting&) const = default;
};

inline constexpr int TAG_LENGTH = 7;
inline const std::string BLANK_TAG(TAG_LENGTH, ' ');

struct Channel {
    bool filled = false;
    Setting setting{};
    std::string tag = BLANK_TAG;  // always 7 characters
    bool locked = false;
    bool operator==(const Channel&) const = default;
};

inline constexpr int CHANNELS = 64;
using ChannelSet = std::array<Channel, CHANNELS>;

inline constexpr int FRAME_LENGTH = 36;
using StatusFrame = std::array<std::uint8_t, FRAME_LENGTH>;

// The channels the radio starts with, as an operator might have filled
// them: time-signal stations and calling frequencies; the rest empty.
ChannelSet startingChannels();

// The texts the radio's keys and display use: "14.20000", "USB", "2.4".
std::string frequencyText(Frequency f);
std::string_view modeText(Mode m);
std::string_view filterText(Filter f);
std::optional<Mode> modeFromText(std::string_view text);
std::optional<Filter> filterFromText(std::string_view text);
// The letter (or digit, or blank) a key types into an alpha tag.
std::optional<char> tagCharacter(char key);

// Ways a real radio might plausibly differ from this one where its manual
// is silent (see Quirks above); the line's faults (line.h) turn them on for
// the keys they apply to.
struct Quirks {
    bool tuneToggles = false;        // "A" in memory-channel operation goes back to the VFO
    bool clearLeavesMemory = false;  // "=" by itself goes back to the VFO
    bool skipsLocked = false;        // "[" and "]" pass over locked-out channels
};

class Radio {
public:
    explicit Radio(platform::Calendar& calendar, const ChannelSet& channels = startingChannels());

    // One key press: a command character, on a radio with these quirks.
    void press(char key, const Quirks& quirks = {});
    // The status request, answered by the frame. It is no key and ends
    // nothing, unless the radio has timed out what was left open.
    StatusFrame statusRequest(bool timedOut = false);
    // The status frame of the radio as it is now.
    StatusFrame statusFrame() const;

    // State, for the channel file and for tests.
    const ChannelSet& channels() const { return channels_; }
    const Setting& vfo(int which) const { return vfo_[which]; }
    bool memoryMode() const { return memoryMode_; }
    int selectedChannel() const { return selected_; }
    Setting shown() const;  // what the display shows

private:
    enum class Entry { NONE, FREQUENCY, STORE, RECALL, CHANNEL_DIGITS, TAG };

    std::string shownTag() const;  // 7 characters

    bool frequencyEntryKey(char key);
    bool channelDigitKey(char key);
    bool tagEntryKey(char key);
    bool secondMeaning(char key);
    void plainKey(char key, const Quirks& quirks);
    void stepChannel(int direction, bool skipLocked);

    void finishFrequencyEntry();
    void chooseChannel(int n);
    void storeInto(int n);
    void recall(int n);
    void startTagEntry(int n);
    Setting& working();
    void tune(Frequency by);
    void changeBand(int direction);

    platform::Calendar& calendar_;
    ChannelSet channels_;
    std::array<Setting, 2> vfo_;
    std::array<int, 2> offset_{60, -60};
    int active_ = 0;
    bool split_ = false;
    bool fast_ = false;
    bool rxOffset_ = false;
    bool txOffset_ = false;
    int stepIndex_ = 0;
    AuxDisplay aux_ = AuxDisplay::TAG;
    bool memoryMode_ = false;
    int selected_ = 0;
    Setting memoryShown_{};  // in memory-channel operation: what is shown
    bool prefix_ = false;
    bool clearedInMemory_ = false;  // "=" was the last key, in memory-channel operation
    bool afterClear_ = false;       // the key being pressed follows such a clear

    Entry entry_ = Entry::NONE;
    std::string entryWhole_;     // frequency: MHz digits
    std::string entryFraction_;  // frequency: digits after the point
    bool entryPoint_ = false;
    std::string entryDigits_;  // store, recall, channel choice
    std::string entryTag_;
    int tagChannel_ = 0;
};

// A calendar that always tells the same moment (tests, reproducible frames).
class FixedCalendar : public platform::Calendar {
public:
    platform::DateTime moment{2026, 12, 22, 14, 30, 5};
    platform::DateTime now() override { return moment; }
};

}  // namespace paragon::sim
