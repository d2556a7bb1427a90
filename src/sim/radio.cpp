// radio.cpp - the simulated radio's front panel; see radio.h for the
// behaviour chosen where the radio's manual is silent.
#include "radio.h"

#include <algorithm>
#include <iterator>

namespace paragon::sim {

namespace {

// Plays the radio's front panel: press() takes one key at a time and changes the state, and
// statusRequest() packs that state into a frame of 36 bytes. A key goes first to an entry in
// progress (frequency, channel number or tag), then to the meaning it has after "X", then to its
// plain meaning. Operation is either on one of two VFO settings or on memoryShown_, a copy of the
// selected channel; working() and shown() pick between them. Frequencies are whole numbers in
// units of 10 Hz, so 1420000 is 14.20000 MHz.
struct ModeName {
    Mode mode;
    std::string_view text;
};
// Read in both directions, by modeText and modeFromText, so each mode and each text may stand here
// only once.
constexpr ModeName MODE_NAMES[] = {{Mode::TUNE, "TUNE"}, {Mode::CW, "CW"}, {Mode::USB, "USB"},  {Mode::LSB, "LSB"},
                                   {Mode::AM, "AM"},     {Mode::FM, "FM"}, {Mode::RTTY, "RTTY"}};

struct FilterName {
    Filter filter;
    std::string_view text;
};
// Texts are compared exactly: ".50" is found, "0.50" is not.
constexpr FilterName FILTER_NAMES[] = {{Filter::KHZ_6_0, "6.0"},
                                       {Filter::KHZ_2_4, "2.4"},
                                       {Filter::KHZ_1_8, "1.8"},
                                       {Filter::KHZ_0_50, ".50"},
                                       {Filter::KHZ_0_25, ".25"}};

// The keys that select a mode or a filter by themselves.
struct ModeKey {
    char key;
    Mode mode;
};
// RTTY has no key of its own; secondMeaning reaches it with "X" and then "P".
constexpr ModeKey MODE_KEYS[] = {{'L', Mode::FM},  {'M', Mode::AM}, {'N', Mode::LSB},
                                 {'O', Mode::USB}, {'P', Mode::CW}, {'Q', Mode::TUNE}};
struct FilterKey {
    char key;
    Filter filter;
};
constexpr FilterKey FILTER_KEYS[] = {{'R', Filter::KHZ_6_0},
                                     {'S', Filter::KHZ_2_4},
                                     {'T', Filter::KHZ_1_8},
                                     {'U', Filter::KHZ_0_50},
                                     {'V', Filter::KHZ_0_25}};

// What each key types into an alpha tag (the digits type themselves).
struct TagKey {
    char key;
    char letter;
};
// These keys overlap the mode, filter and function keys, so the table counts only while a tag is
// keyed in: "L" is then the letter A, not FM.
constexpr TagKey TAG_KEYS[] = {{'L', 'A'}, {'M', 'B'}, {'N', 'C'}, {'O', 'D'}, {'P', 'E'}, {'Q', 'F'}, {'R', 'G'},
                               {'S', 'H'}, {'T', 'I'}, {'U', 'J'}, {'V', 'K'}, {'H', 'L'}, {'I', 'M'}, {'B', 'N'},
                               {'>', 'O'}, {'C', 'P'}, {'?', 'Q'}, {'D', 'R'}, {';', 'S'}, {'E', 'T'}, {'<', 'U'},
                               {':', 'V'}, {'F', 'W'}, {'A', 'X'}, {'K', 'Y'}, {'J', 'Z'}, {'G', ' '}};

// Tuning steps, index 0..4, in units of 10 Hz.
constexpr Frequency STEPS[] = {1, 10, 100, 500, 1000};
constexpr Frequency STEP_100_KHZ = 10000;
constexpr Frequency STEP_1_MHZ = 100000;

// The HF amateur bands, 160 m to 10 m, lower and upper edge.
struct Band {
    Frequency lower, upper;
};
// Must stay in ascending order, because changeBand takes the first match from either end.
constexpr Band BANDS[] = {{180000, 200000},   {350000, 400000},   {700000, 730000},
                          {1010000, 1015000}, {1400000, 1435000}, {1806800, 1816800},
                          {2100000, 2145000}, {2489000, 2499000}, {2800000, 2970000}};
constexpr int BAND_COUNT = static_cast<int>(std::size(BANDS));

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The radio's keys: the digits and ":" to "]" but for the backslash, which
// is the computer's status request, not a key.
bool isKey(char c) { return (c >= '0' && c <= '[') || c == ']'; }

// Packs two decimal digits into one byte, so 37 becomes 0x37; hundreds are dropped.
std::uint8_t bcd(int value) { return static_cast<std::uint8_t>((value / 10 % 10) << 4 | value % 10); }

std::string padTag(std::string tag) {
    tag.resize(TAG_LENGTH, ' ');
    return tag;
}

// Fills five bytes from `at`: a sign (2 for minus, 0 otherwise) and four digits, one to a byte. An
// offset of -125 gives 2, 0, 1, 2, 5.
void putOffset(StatusFrame& frame, int at, int hundredths) {
    int size = std::min(hundredths < 0 ? -hundredths : hundredths, 9999);
    frame[at] = hundredths < 0 ? 2 : 0;
    frame[at + 1] = static_cast<std::uint8_t>(size / 1000);
    frame[at + 2] = static_cast<std::uint8_t>(size / 100 % 10);
    frame[at + 3] = static_cast<std::uint8_t>(size / 10 % 10);
    frame[at + 4] = static_cast<std::uint8_t>(size % 10);
}

}  // namespace

ChannelSet startingChannels() {
    struct Start {
        int channel;
        Frequency frequency;
        Mode mode;
        Filter filter;
        const char* tag;
        bool locked;
    };
    // The time-signal stations are locked out of the scan: they are for
    // checking the clock, not for listening around.
    constexpr Start START[] = {
        {0, 1000000, Mode::AM, Filter::KHZ_6_0, "WWV 10 ", true},
        {1, 1500000, Mode::AM, Filter::KHZ_6_0, "WWV 15 ", true},
        {2, 785000, Mode::AM, Filter::KHZ_6_0, "CHU 7  ", true},
        {3, 356000, Mode::CW, Filter::KHZ_0_50, "QRP 80 ", false},
        {4, 703000, Mode::CW, Filter::KHZ_0_50, "QRP 40 ", false},
        {5, 1406000, Mode::CW, Filter::KHZ_0_50, "QRP 20 ", false},
        {6, 1428500, Mode::USB, Filter::KHZ_2_4, "SSB 20 ", false},
        {7, 719000, Mode::LSB, Filter::KHZ_2_4, "SSB 40 ", false},
        {8, 1408000, Mode::RTTY, Filter::KHZ_0_50, "RTTY 20", false},
        {9, 2960000, Mode::FM, Filter::KHZ_6_0, "FM 10  ", false},
        {10, 2106000, Mode::CW, Filter::KHZ_0_50, "QRP 15 ", false},
        {11, 388500, Mode::AM, Filter::KHZ_6_0, "AM 75  ", false},
    };
    // Channels without a row above keep the default Channel.
    ChannelSet set{};
    for (const Start& s : START)
        set[s.channel] = Channel{true, Setting{s.frequency, s.mode, s.filter}, s.tag, s.locked};
    return set;
}

std::string frequencyText(Frequency f) {
    std::string digits = std::to_string(f);
    // Pads to seven digits so that the point can go before the last five: 785000 gives "07.85000",
    // returned as "7.85000". The size test keeps the unsigned subtraction from wrapping on longer
    // numbers.
    digits.insert(0, digits.size() < 7 ? 7 - digits.size() : 0, '0');
    std::string text = digits.substr(0, digits.size() - 5) + "." + digits.substr(digits.size() - 5);
    // Drops a single zero only, so 50000 reads "0.50000" and keeps a digit before the point.
    return text[0] == '0' ? text.substr(1) : text;
}

std::string_view modeText(Mode m) {
    for (const ModeName& n : MODE_NAMES)
        if (n.mode == m) return n.text;
    return "";
}

std::string_view filterText(Filter f) {
    for (const FilterName& n : FILTER_NAMES)
        if (n.filter == f) return n.text;
    return "";
}

std::optional<Mode> modeFromText(std::string_view text) {
    for (const ModeName& n : MODE_NAMES)
        if (n.text == text) return n.mode;
    return std::nullopt;
}

std::optional<Filter> filterFromText(std::string_view text) {
    for (const FilterName& n : FILTER_NAMES)
        if (n.text == text) return n.filter;
    return std::nullopt;
}

std::optional<char> tagCharacter(char key) {
    if (isDigit(key)) return key;
    for (const TagKey& t : TAG_KEYS)
        if (t.key == key) return t.letter;
    return std::nullopt;
}

Radio::Radio(platform::Calendar& calendar, const ChannelSet& channels)
    : calendar_(calendar),
      channels_(channels),
      vfo_{Setting{1420000, Mode::USB, Filter::KHZ_2_4}, Setting{705000, Mode::LSB, Filter::KHZ_2_4}} {}

// One key: an entry in progress takes it first; the "X" prefix gives it its
// second meaning; otherwise it does what its label says.
void Radio::press(char key, const Quirks& quirks) {
    if (!isKey(key)) return;
    // A clear opens the way for a keyed-in frequency only for the very next key.
    afterClear_ = clearedInMemory_;
    clearedInMemory_ = false;

    bool taken = false;
    switch (entry_) {
    case Entry::NONE: break;
    case Entry::FREQUENCY: taken = frequencyEntryKey(key); break;
    case Entry::STORE:
    case Entry::RECALL:
    case Entry::CHANNEL_DIGITS: taken = channelDigitKey(key); break;
    case Entry::TAG: taken = tagEntryKey(key); break;
    }
    if (taken) return;
    if (prefix_) {
        prefix_ = false;
        if (secondMeaning(key)) return;
    }
    plainKey(key, quirks);
}

// A key while a frequency is keyed in; false when the entry has ended and
// the key is to act as usual.
bool Radio::frequencyEntryKey(char key) {
    if (isDigit(key)) {
        if (entryPoint_) {
            if (entryFraction_.size() < 5) entryFraction_ += key;  // the display has no further place
        } else if (entryWhole_.size() < 3) {
            entryWhole_ += key;  // a third MHz digit already makes it a refused entry
        }
        return true;
    }
    switch (key) {
    case 'W': entryPoint_ = true; return true;
    case '@': finishFrequencyEntry(); return true;
    case '=': entry_ = Entry::NONE; return true;
    default: finishFrequencyEntry(); return false;
    }
}

void Radio::finishFrequencyEntry() {
    entry_ = Entry::NONE;
    if (entryWhole_.empty() && entryFraction_.empty()) return;
    if (entryWhole_.size() > 2) return;
    std::string fraction = entryFraction_;
    fraction.resize(5, '0');
    Frequency f = (entryWhole_.empty() ? 0 : std::stol(entryWhole_)) * 100000 + std::stol(fraction);
    if (f < MIN_FREQUENCY || f > MAX_FREQUENCY) return;
    vfo_[active_].frequency = f;
    memoryMode_ = false;
}

// A key after store, recall, or a first channel digit in memory-channel
// operation.
bool Radio::channelDigitKey(char key) {
    if (key == '=') {
        entry_ = Entry::NONE;
        return true;
    }
    if (!isDigit(key)) {
        entry_ = Entry::NONE;
        return false;
    }
    entryDigits_ += key;
    if (entryDigits_.size() < 2) return true;
    Entry kind = entry_;
    // The entry must end before the action runs: storeInto opens the tag entry by setting entry_
    // itself, and clearing it afterwards would cancel that.
    entry_ = Entry::NONE;
    int n = std::stoi(entryDigits_);
    // Two digits can make a number up to 99; one beyond the last channel is used up and changes
    // nothing.
    if (n >= CHANNELS) return true;
    if (kind == Entry::STORE)
        storeInto(n);
    else if (kind == Entry::RECALL)
        recall(n);
    else
        chooseChannel(n);
    return true;
}

// The letters gather in entryTag_ and reach the channel only when the tag is full or "@" closes
// it, padded with blanks. "=" drops them, and other keys that type no letter drop them too but
// then act as usual; in both cases the channel keeps its old tag.
bool Radio::tagEntryKey(char key) {
    if (auto letter = tagCharacter(key)) {
        entryTag_ += *letter;
        if (entryTag_.size() == TAG_LENGTH) {
            channels_[tagChannel_].tag = entryTag_;
            entry_ = Entry::NONE;
        }
        return true;
    }
    entry_ = Entry::NONE;
    if (key == '@') {
        channels_[tagChannel_].tag = padTag(entryTag_);
        return true;
    }
    return key == '=';
}

// The meaning a key has after the "X" prefix; false for a key without one.
bool Radio::secondMeaning(char key) {
    switch (key) {
    case 'P': working().mode = Mode::RTTY; return true;
    case 'W': stepIndex_ = (stepIndex_ + 1) % static_cast<int>(std::size(STEPS)); return true;
    case '>': return true;  // extra voice: the radio speaks; nothing changes
    case 'Y':
    case 'Z': changeBand(key == 'Z' ? 1 : -1); return true;
    case '<':
        for (Channel& c : channels_) c.locked = true;
        return true;
    case ':':
        for (Channel& c : channels_) c.locked = false;
        return true;
    case 'D':
        channels_[selected_] = Channel{};
        if (memoryMode_) chooseChannel(selected_);
        return true;
    case ';': startTagEntry(selected_); return true;
    case 'X':
    case '=': return true;  // the prefix is dropped
    default: return false;
    }
}

void Radio::plainKey(char key, const Quirks& quirks) {
    for (const ModeKey& m : MODE_KEYS)
        if (m.key == key) {
            working().mode = m.mode;
            return;
        }
    for (const FilterKey& f : FILTER_KEYS)
        if (f.key == key) {
            working().filter = f.filter;
            return;
        }
    if (isDigit(key)) {
        if (memoryMode_) {
            entry_ = Entry::CHANNEL_DIGITS;
            entryDigits_ = std::string(1, key);
        }
        return;
    }
    switch (key) {
    case '@':
        // In memory-channel operation only a cleared radio takes a keyed-in
        // frequency, and it then goes back to the VFO with it.
        if (memoryMode_ && !afterClear_) return;
        entry_ = Entry::FREQUENCY;
        entryWhole_.clear();
        entryFraction_.clear();
        entryPoint_ = false;
        return;
    case 'A':
        if (!memoryMode_) {
            memoryMode_ = true;
            chooseChannel(selected_);
        } else if (quirks.tuneToggles) {
            memoryMode_ = false;
        }
        return;
    case 'B':
        aux_ = aux_ == AuxDisplay::TAG    ? AuxDisplay::DATE
               : aux_ == AuxDisplay::DATE ? AuxDisplay::TIME
                                          : AuxDisplay::TAG;
        return;
    case 'D': channels_[selected_].locked = true; return;
    case ';': channels_[selected_].locked = false; return;
    case '<':
    case ':':
        entry_ = key == '<' ? Entry::STORE : Entry::RECALL;
        entryDigits_.clear();
        return;
    case '=':
        if (quirks.clearLeavesMemory) memoryMode_ = false;
        clearedInMemory_ = memoryMode_;
        return;
    case 'E': vfo_[1 - active_] = vfo_[active_]; return;
    case 'F': active_ = 1 - active_; return;
    case 'G': fast_ = !fast_; return;
    case 'H': rxOffset_ = !rxOffset_; return;
    case 'I': txOffset_ = !txOffset_; return;
    case 'J': split_ = !split_; return;
    case 'X': prefix_ = true; return;
    case 'Y':
    case 'Z': tune((key == 'Z' ? 1 : -1) * (fast_ ? STEP_1_MHZ : STEP_100_KHZ)); return;
    case '[':
    case ']':
        if (memoryMode_)
            stepChannel(key == '[' ? 1 : -1, quirks.skipsLocked);
        else
            tune((key == '[' ? 1 : -1) * STEPS[stepIndex_]);
        return;
    default: return;  // W, ">", "?", "C", "K": nothing to change
    }
}

// The next channel up or down, wrapping round; a radio that skips locked-out
// channels stays where it is when every other one is locked out.
void Radio::stepChannel(int direction, bool skipLocked) {
    int n = selected_;
    for (int i = 0; i < CHANNELS; ++i) {
        n = (n + direction + CHANNELS) % CHANNELS;
        if (!skipLocked || !channels_[n].locked || n == selected_) break;
    }
    chooseChannel(n);
}

// Requires n to be a valid channel number. An empty channel has no setting to show, so the active
// VFO's is copied instead.
void Radio::chooseChannel(int n) {
    selected_ = n;
    memoryShown_ = channels_[n].filled ? channels_[n].setting : vfo_[active_];
}

// Writes only the setting and the filled mark, so a channel that is stored over keeps its tag and
// lock-out unless the tag entry opened at the end replaces the tag.
void Radio::storeInto(int n) {
    channels_[n].setting = shown();
    channels_[n].filled = true;
    selected_ = n;
    if (memoryMode_) memoryShown_ = channels_[n].setting;
    startTagEntry(n);
}

// In memory operation the channel is only shown; otherwise its setting overwrites the active VFO.
// An empty channel becomes the selected one but leaves the VFO as it was.
void Radio::recall(int n) {
    if (memoryMode_) {
        chooseChannel(n);
        return;
    }
    selected_ = n;
    if (channels_[n].filled) vfo_[active_] = channels_[n].setting;
}

void Radio::startTagEntry(int n) {
    entry_ = Entry::TAG;
    entryTag_.clear();
    tagChannel_ = n;
}

// Returns a reference, so a mode or filter key changes the setting in use; shown() makes the same
// choice but returns a copy.
Setting& Radio::working() { return memoryMode_ ? memoryShown_ : vfo_[active_]; }

Setting Radio::shown() const { return memoryMode_ ? memoryShown_ : vfo_[active_]; }

std::string Radio::shownTag() const {
    if (memoryMode_ && channels_[selected_].filled) return channels_[selected_].tag;
    return BLANK_TAG;
}

void Radio::tune(Frequency by) {
    Frequency& f = working().frequency;
    f = std::clamp(f + by, MIN_FREQUENCY, MAX_FREQUENCY);
}

// Up: the first band whose lower edge lies above the frequency; down: the
// last band that ends below it. Past either end it wraps round.
void Radio::changeBand(int direction) {
    Frequency& shown = working().frequency;
    Frequency f = shown;
    int target = direction > 0 ? 0 : BAND_COUNT - 1;
    if (direction > 0) {
        for (int i = 0; i < BAND_COUNT; ++i)
            if (BANDS[i].lower > f) {
                target = i;
                break;
            }
    } else {
        for (int i = BAND_COUNT - 1; i >= 0; --i)
            if (BANDS[i].upper < f) {
                target = i;
                break;
            }
    }
    shown = BANDS[target].lower;
}

StatusFrame Radio::statusRequest(bool timedOut) {
    if (timedOut) {
        entry_ = Entry::NONE;
        prefix_ = false;
        clearedInMemory_ = false;
    }
    return statusFrame();
}

StatusFrame Radio::statusFrame() const {
    StatusFrame frame{};
    Setting s = shown();
    Frequency f = s.frequency;
    for (int i = 6; i >= 0; --i) {
        frame[i] = static_cast<std::uint8_t>(f % 10);
        f /= 10;
    }
    frame[7] = static_cast<std::uint8_t>(static_cast<int>(s.mode) | (fast_ ? 0x80 : 0));

    bool offsetOn = rxOffset_ || txOffset_;
    int sides = offsetOn ? (rxOffset_ ? 4 : 0) | (txOffset_ ? 2 : 0) : 0;
    frame[8] = static_cast<std::uint8_t>(static_cast<int>(s.filter) << 4 | sides);

    int high = (aux_ == AuxDisplay::DATE ? 8 : aux_ == AuxDisplay::TIME ? 4 : 0) | (offsetOn ? 2 : 0);
    // Split is a matter of the VFOs: memory-channel operation reports none.
    int low = (memoryMode_ ? 0 : (active_ == 0 ? 8 : 4) | (split_ ? 2 : 0)) | (aux_ == AuxDisplay::TAG ? 1 : 0);
    frame[9] = static_cast<std::uint8_t>(high << 4 | low);

    frame[11] = bcd(selected_);
    frame[12] = static_cast<std::uint8_t>(stepIndex_);
    putOffset(frame, 13, offset_[0]);
    putOffset(frame, 18, offset_[1]);

    std::string tag = shownTag();
    for (int i = 0; i < TAG_LENGTH; ++i) frame[23 + i] = static_cast<std::uint8_t>(tag[i]);

    platform::DateTime now = calendar_.now();
    frame[30] = bcd(now.month);
    frame[31] = bcd(now.day);
    frame[32] = bcd(now.hour);
    frame[33] = bcd(now.minute);
    frame[34] = bcd(now.second);
    frame[35] = '\r';
    return frame;
}

}  // namespace paragon::sim
