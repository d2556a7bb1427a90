// The simulated radio's front panel, driven through its line with command
// frames and judged by the status frame it reports, decoded here by hand
// from the frame layout (independently of the program's own decoding).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/sim_port.h"

namespace paragon::sim {
namespace {

// What an operator would read off the frame.
struct Shown {
    std::string frequency;  // "14.20000"
    int modeByte = 0;
    int filterDigit = 0;  // high digit of byte 9
    int sideDigit = 0;    // low digit of byte 9
    int selection = 0;    // byte 10
    int flags = 0;        // byte 11
    int channel = 0;      // byte 12 read as BCD
    int step = 0;
    std::string tag;
    std::vector<int> ofsa, ofsb;
    int date[2] = {};
    int time[3] = {};
    int last = 0;

    std::string vfo() const {
        int low = selection & 0x0F;
        return low == 8 || low == 9 ? "A" : low == 4 || low == 5 ? "B" : "MEM";
    }
    bool offsetOn() const {
        int high = selection >> 4;
        return high == 2 || high == 6 || high == 0xA;
    }
    std::string aux() const {
        int high = selection >> 4;
        return high == 8 || high == 9 || high == 0xA ? "DATE" : high >= 4 && high <= 6 ? "TIME" : "TAG";
    }
};

int fromBcd(std::uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

Shown decode(const std::string& f) {
    EXPECT_EQ(f.size(), 36u);
    Shown s;
    auto byte = [&](int n) { return static_cast<std::uint8_t>(f.at(n - 1)); };
    for (int i = 1; i <= 7; ++i) {
        if (i == 3) s.frequency += '.';
        s.frequency += static_cast<char>('0' + byte(i));
    }
    if (s.frequency[0] == '0') s.frequency.erase(0, 1);
    s.modeByte = byte(8);
    s.filterDigit = byte(9) >> 4;
    s.sideDigit = byte(9) & 0x0F;
    s.selection = byte(10);
    s.flags = byte(11);
    s.channel = fromBcd(byte(12));
    s.step = byte(13);
    for (int i = 14; i <= 18; ++i) s.ofsa.push_back(byte(i));
    for (int i = 19; i <= 23; ++i) s.ofsb.push_back(byte(i));
    s.tag = f.substr(23, 7);
    s.date[0] = fromBcd(byte(31));
    s.date[1] = fromBcd(byte(32));
    for (int i = 0; i < 3; ++i) s.time[i] = fromBcd(byte(33 + i));
    s.last = byte(36);
    return s;
}

// Each command its own exchange, each answered by exactly one "A".
void sendTo(InProcessRadio& sim, const std::vector<std::string>& commands) {
    for (const std::string& c : commands) {
        sim.port.write(c + "\r");
        ASSERT_EQ(sim.port.waiting(), 1u) << "command " << c;
        ASSERT_EQ(sim.port.readByte(), 'A') << "command " << c;
    }
}

Shown statusOf(InProcessRadio& sim) {
    sim.port.write("\\\r");
    std::string frame;
    while (sim.port.waiting() > 0) frame += static_cast<char>(sim.port.readByte());
    return decode(frame);
}

class RadioTest : public ::testing::Test {
protected:
    InProcessRadio sim;
    void send(const std::vector<std::string>& commands) { sendTo(sim, commands); }
    Shown status() { return statusOf(sim); }
};

// A fresh radio given the commands, then its status.
Shown after(const std::vector<std::string>& commands) {
    InProcessRadio fresh;
    sendTo(fresh, commands);
    return statusOf(fresh);
}

TEST_F(RadioTest, SwitchedOnOnVfoAAt14200UsbWithClockInTheFrame) {
    sim.calendar.moment = {2026, 3, 9, 7, 45, 59};
    Shown s = status();
    EXPECT_EQ(s.frequency, "14.20000");
    EXPECT_EQ(s.modeByte, 0x04);
    EXPECT_EQ(s.filterDigit, 4);
    EXPECT_EQ(s.vfo(), "A");
    EXPECT_EQ(s.selection, 0x09);  // VFO A, showing the tag, no offset
    EXPECT_FALSE(s.offsetOn());
    EXPECT_EQ(s.tag, "       ");
    EXPECT_EQ(s.ofsa, (std::vector<int>{0, 0, 0, 6, 0}));
    EXPECT_EQ(s.ofsb, (std::vector<int>{2, 0, 0, 6, 0}));
    EXPECT_EQ(s.date[0], 3);
    EXPECT_EQ(s.date[1], 9);
    EXPECT_EQ(s.time[0], 7);
    EXPECT_EQ(s.time[1], 45);
    EXPECT_EQ(s.time[2], 59);
    EXPECT_EQ(s.last, '\r');
}

struct FrequencyCase {
    const char* name;
    std::vector<std::string> commands;
    std::string frequency;
};

TEST_F(RadioTest, FrequencyEntry) {
    const FrequencyCase cases[] = {
        {"closed by @", {"@", "7", "W", "1", "@"}, "7.10000"},
        {"no point: whole MHz", {"@", "1", "4", "@"}, "14.00000"},
        {"ended by a mode key", {"@", "2", "1", "W", "2", "O"}, "21.20000"},
        {"five digits after the point wait for the @", {"@", "3", "W", "5", "6", "0", "0", "1"}, "14.20000"},
        {"a sixth digit after the point has no place", {"@", "3", "W", "5", "6", "0", "0", "1", "2", "@"}, "3.56001"},
        {"point first", {"@", "W", "5", "@"}, "0.50000"},
        {"three MHz digits refused", {"@", "1", "4", "5", "W", "5", "@"}, "14.20000"},
        {"above the range refused", {"@", "3", "5", "@"}, "14.20000"},
        {"below the range refused", {"@", "W", "0", "5", "@"}, "14.20000"},
        {"no digits: nothing changes", {"@", "W", "@"}, "14.20000"},
        {"empty commands inside are no keys", {"@", "", "7", "", "W", "1", "@"}, "7.10000"},
        {"= abandons", {"@", "7", "="}, "14.20000"},
        {"= abandons, the next entry counts", {"@", "7", "=", "@", "9", "@"}, "9.00000"},
    };
    for (const FrequencyCase& c : cases) {
        EXPECT_EQ(after(c.commands).frequency, c.frequency) << c.name;
    }
}

TEST_F(RadioTest, ClosingAtAfterAnEntryThatEndedByItselfIsNotANewEntry) {
    // Were the last "@" a new entry, the 7 would become 7 MHz at the mode key.
    send({"@", "1", "4", "W", "2", "5", "0", "0", "0", "@", "7", "O"});
    EXPECT_EQ(status().frequency, "14.25000");
}

struct KeyCase {
    std::vector<std::string> commands;
    int modeByte;
    int filterDigit;
};

TEST_F(RadioTest, ModeAndFilterKeysIncludingRttyAndFastTuning) {
    const KeyCase cases[] = {
        {{"L"}, 0x20, 4},           {{"M"}, 0x10, 4}, {{"N"}, 0x08, 4},           {{"O"}, 0x04, 4},
        {{"P"}, 0x02, 4},           {{"Q"}, 0x01, 4}, {{"X", "P"}, 0x40, 4},      {{"P", "X", "P"}, 0x40, 4},
        {{"R"}, 0x04, 8},           {{"S"}, 0x04, 4}, {{"T"}, 0x04, 2},           {{"U"}, 0x04, 1},
        {{"V"}, 0x04, 0},           {{"G"}, 0x84, 4}, {{"G", "X", "P"}, 0xC0, 4}, {{"G", "G"}, 0x04, 4},
        {{"X", "L"}, 0x20, 4},       // no second meaning: the key acts as usual
        {{"X", "X", "P"}, 0x02, 4},  // a second X drops the prefix
    };
    for (const KeyCase& c : cases) {
        Shown s = after(c.commands);
        EXPECT_EQ(s.modeByte, c.modeByte) << ::testing::PrintToString(c.commands);
        EXPECT_EQ(s.filterDigit, c.filterDigit) << ::testing::PrintToString(c.commands);
    }
}

TEST_F(RadioTest, VfoChangeEqualAndSplit) {
    send({"F"});
    Shown b = status();
    EXPECT_EQ(b.vfo(), "B");
    EXPECT_EQ(b.frequency, "7.05000");
    EXPECT_EQ(b.modeByte, 0x08);
    EXPECT_EQ(b.selection & 0x0F, 0x5);
    send({"F", "E", "F"});  // A's setting copied into B
    EXPECT_EQ(status().frequency, "14.20000");
    EXPECT_EQ(status().vfo(), "B");
    send({"J"});
    EXPECT_EQ(status().selection & 0x0F, 0x7);  // B, split, tag shown
    send({"F"});
    EXPECT_EQ(status().selection & 0x0F, 0xB);  // A, split, tag shown
    send({"A"});
    EXPECT_EQ(status().selection & 0x0F, 0x1) << "memory operation has no split to report";
}

TEST_F(RadioTest, OffsetsOnFrameBytes9And10) {
    struct Case {
        std::vector<std::string> commands;
        bool on;
        int side;
    } cases[] = {
        {{"H"}, true, 4}, {{"I"}, true, 2}, {{"H", "I"}, true, 6}, {{"H", "H"}, false, 0}, {{"H", "I", "H"}, true, 2},
    };
    for (const Case& c : cases) {
        Shown s = after(c.commands);
        EXPECT_EQ(s.offsetOn(), c.on) << ::testing::PrintToString(c.commands);
        EXPECT_EQ(s.sideDigit, c.side) << ::testing::PrintToString(c.commands);
        EXPECT_EQ(s.filterDigit, 4);
        EXPECT_EQ(s.aux(), "TAG");
    }
    send({"I", "B"});
    EXPECT_EQ(status().selection >> 4, 0xA);  // date shown, offset on
    send({"B"});
    EXPECT_EQ(status().selection >> 4, 0x6);  // time shown, offset on
}

TEST_F(RadioTest, AuxiliaryDisplayCycle) {
    const char* expected[] = {"DATE", "TIME", "TAG", "DATE"};
    for (const char* e : expected) {
        send({"B"});
        Shown s = status();
        EXPECT_EQ(s.aux(), e);
        // The low digit's lowest bit says whether the tag is on show.
        EXPECT_EQ(s.selection & 1, std::string(e) == "TAG" ? 1 : 0) << e;
    }
}

TEST_F(RadioTest, TuningStepsAndBands) {
    const FrequencyCase cases[] = {
        {"step up 100 kHz", {"Z"}, "14.30000"},
        {"step down 100 kHz", {"Y"}, "14.10000"},
        {"fast: 1 MHz", {"G", "Z"}, "15.20000"},
        {"tune up one 10 Hz step", {"["}, "14.20001"},
        {"tune down one step", {"]"}, "14.19999"},
        {"step size 100 Hz", {"X", "W", "["}, "14.20010"},
        {"step size 10 kHz", {"X", "W", "X", "W", "X", "W", "X", "W", "]"}, "14.19000"},
        {"five step sizes, then round again", {"X", "W", "X", "W", "X", "W", "X", "W", "X", "W", "["}, "14.20001"},
        {"band up", {"X", "Z"}, "18.06800"},
        {"band down", {"=", "X", "Y"}, "10.10000"},
        {"band down twice", {"X", "Y", "X", "Y"}, "7.00000"},
        {"band up from 10 m wraps to 160 m", {"@", "2", "8", "W", "5", "@", "X", "Z"}, "1.80000"},
        {"band down from 160 m wraps to 10 m", {"@", "1", "W", "8", "5", "@", "X", "Y"}, "28.00000"},
        {"band up from a gap", {"@", "5", "@", "X", "Z"}, "7.00000"},
        {"tuning stops at the top of the range", {"@", "2", "9", "W", "9", "5", "@", "G", "Z"}, "29.99999"},
    };
    for (const FrequencyCase& c : cases) {
        EXPECT_EQ(after(c.commands).frequency, c.frequency) << c.name;
    }
    send({"X", "W", "X", "W"});
    EXPECT_EQ(status().step, 2);
}

TEST_F(RadioTest, MemoryTuneStepsAndChoosesChannels) {
    send({"A"});
    Shown s = status();
    EXPECT_EQ(s.vfo(), "MEM");
    EXPECT_EQ(s.selection & 0x0F, 0x1);  // memory, tag on show: the main screen shows the tag
    EXPECT_EQ(s.channel, 0);
    EXPECT_EQ(s.frequency, "10.00000");
    EXPECT_EQ(s.modeByte, 0x10);
    EXPECT_EQ(s.filterDigit, 8);
    EXPECT_EQ(s.tag, "WWV 10 ");
    // Channel 00 is locked out and 63 empty, but the frame's byte 11 says
    // nothing of either: what the radio reports is only what its frame is
    // known to hold.
    EXPECT_TRUE(sim.radio.channels()[0].locked);
    EXPECT_EQ(s.flags, 0);

    send({"]"});  // wraps 00 -> 63, an empty channel: the VFO's setting, no tag
    s = status();
    EXPECT_EQ(s.channel, 63);
    EXPECT_EQ(s.frequency, "14.20000");
    EXPECT_EQ(s.tag, "       ");
    EXPECT_EQ(s.flags, 0);
    send({"["});
    EXPECT_EQ(status().channel, 0);

    send({"2", "3"});
    s = status();
    EXPECT_EQ(s.channel, 23);
    EXPECT_EQ(static_cast<std::uint8_t>(sim.port.read[sim.port.read.size() - 36 + 11]), 0x23);  // BCD
    send({"1", "1"});
    s = status();
    EXPECT_EQ(s.channel, 11);
    EXPECT_EQ(s.frequency, "3.88500");
    send({"7", "0"});  // no channel 70
    EXPECT_EQ(status().channel, 11);

    send({"N"});  // changes what is shown, not the channel
    EXPECT_EQ(status().modeByte, 0x08);
    EXPECT_EQ(sim.radio.channels()[11].setting.mode, Mode::AM);
    // So do the steps and the band keys: they step the frequency shown,
    // whatever the radio is tuning.
    send({"Z"});
    EXPECT_EQ(status().frequency, "3.98500");
    send({"X", "Z"});
    s = status();
    EXPECT_EQ(s.frequency, "7.00000");
    EXPECT_EQ(s.vfo(), "MEM");
    EXPECT_EQ(s.channel, 11);
    EXPECT_EQ(sim.radio.channels()[11].setting.frequency, 388500);
    EXPECT_EQ(sim.radio.vfo(0).frequency, 1420000);

    // Neither memory tune again nor a clear alone goes back to the VFO, nor
    // a frequency keyed in without the clear just before it.
    using Keys = std::vector<std::string>;
    for (const Keys& stay :
         {Keys{"A"}, Keys{"="}, Keys{"=", "B", "@", "7", "@"}, Keys{"@", "7", "@"}, Keys{"=", "@", "3", "5", "@"}}) {
        send(stay);
        EXPECT_EQ(status().vfo(), "MEM") << stay.size() << " keys from " << stay.front();
    }
    EXPECT_EQ(status().channel, 11);
    // A clear and a keyed-in frequency do: the VFO in use takes it.
    send({"=", "@", "7", "W", "0", "3", "@"});
    s = status();
    EXPECT_EQ(s.vfo(), "A");
    EXPECT_EQ(s.frequency, "7.03000");
    EXPECT_EQ(sim.radio.vfo(0).frequency, 703000);
}

TEST_F(RadioTest, ReadingAllChannelsStepsThroughAll64AndBack) {
    send({"A", "0", "0"});
    std::vector<int> seen;
    for (int i = 0; i < 65; ++i) {
        seen.push_back(status().channel);
        send({"["});
    }
    ASSERT_EQ(seen.size(), 65u);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(seen[i], i);
    EXPECT_EQ(seen[64], 0);
}

TEST_F(RadioTest, StoreRecallLockAndClear) {
    send({"@", "7", "W", "0", "7", "4", "@", "P", "U", "<", "3", "0", "@"});
    const Channel& c30 = sim.radio.channels()[30];
    EXPECT_TRUE(c30.filled);
    EXPECT_EQ(c30.setting, (Setting{707400, Mode::CW, Filter::KHZ_0_50}));
    EXPECT_EQ(c30.tag, "       ");
    EXPECT_EQ(status().channel, 30);

    send({":", "0", "9"});  // recall into VFO A
    Shown s = status();
    EXPECT_EQ(s.vfo(), "A");
    EXPECT_EQ(s.frequency, "29.60000");
    EXPECT_EQ(s.modeByte, 0x20);
    EXPECT_EQ(s.channel, 9);
    send({":", "5", "0"});  // an empty channel leaves the VFO
    EXPECT_EQ(status().frequency, "29.60000");
    EXPECT_EQ(status().channel, 50);
    send({":", "6", "4"});  // no such channel
    EXPECT_EQ(status().channel, 50);
    send({":", "0", "O", "<", "1", "Z"});  // a non-digit abandons the recall and the store
    EXPECT_EQ(status().modeByte, 0x04);
    EXPECT_FALSE(sim.radio.channels()[1].setting.frequency == 2960000);

    send({":", "0", "4", "D"});
    EXPECT_TRUE(sim.radio.channels()[4].locked);
    send({";"});
    EXPECT_FALSE(sim.radio.channels()[4].locked);
    send({"X", "<"});
    for (const Channel& c : sim.radio.channels()) EXPECT_TRUE(c.locked);
    send({"X", ":"});
    for (const Channel& c : sim.radio.channels()) EXPECT_FALSE(c.locked);

    send({"A", "0", "5", "X", "D"});
    EXPECT_FALSE(sim.radio.channels()[5].filled);
    s = status();
    EXPECT_EQ(s.vfo(), "MEM");
    EXPECT_EQ(s.tag, "       ");
    EXPECT_EQ(s.frequency, "7.03000");  // the VFO's, since channel 05 is empty now
}

TEST_F(RadioTest, TagEntryTypesTheTagTable) {
    // The key the program sends for each character, and what the radio types.
    const std::pair<char, char> table[] = {
        {'L', 'A'}, {'M', 'B'}, {'N', 'C'}, {'O', 'D'}, {'P', 'E'}, {'Q', 'F'}, {'R', 'G'}, {'S', 'H'},
        {'T', 'I'}, {'U', 'J'}, {'V', 'K'}, {'H', 'L'}, {'I', 'M'}, {'B', 'N'}, {'>', 'O'}, {'C', 'P'},
        {'?', 'Q'}, {'D', 'R'}, {';', 'S'}, {'E', 'T'}, {'<', 'U'}, {':', 'V'}, {'F', 'W'}, {'A', 'X'},
        {'K', 'Y'}, {'J', 'Z'}, {'G', ' '}, {'0', '0'}, {'5', '5'}, {'9', '9'},
    };
    for (auto [key, letter] : table) {
        send({":", "2", "0", "X", ";", "Q", std::string(1, key), "@"});
        EXPECT_EQ(sim.radio.channels()[20].tag, std::string("F") + letter + "     ") << key;
    }
}

TEST_F(RadioTest, TagEntryEnds) {
    send({"A", "0", "3", "X", ";", "H", "P", "G", "@"});
    EXPECT_EQ(sim.radio.channels()[3].tag, "LE     ");
    EXPECT_EQ(status().tag, "LE     ");

    send({"X", ";", "L", "M", "N", "O", "P", "Q", "R"});  // the seventh ends it
    EXPECT_EQ(sim.radio.channels()[3].tag, "ABCDEFG");
    send({"["});  // no longer typing: the key steps the channel
    EXPECT_EQ(status().channel, 4);

    send({"X", ";", "L", "M", "="});  // abandoned: the tag stays
    EXPECT_EQ(sim.radio.channels()[4].tag, "QRP 40 ");
    send({"X", ";", "L", "["});  // a key outside the table abandons it and acts
    EXPECT_EQ(sim.radio.channels()[4].tag, "QRP 40 ");
    EXPECT_EQ(status().channel, 5);
    send({"X", ";", "@"});
    EXPECT_EQ(sim.radio.channels()[5].tag, "       ");
}

// What an abandoned operation leaves open, and the keys that come next: a
// store whose tag was left empty, then USB, CW and "@"; an "X" prefix, then
// CW; a first channel digit, then a channel.
struct LeftOpen {
    const char* name;
    std::vector<std::string> open, next;
};
const LeftOpen LEFT_OPEN[] = {
    {"a tag entry", {"<", "2", "0"}, {"O", "P", "@"}},
    {"the prefix", {"X"}, {"P"}},
    {"a channel digit", {"A", "1"}, {"2", "3"}},
};

TEST_F(RadioTest, TheStatusRequestIsNoKeyAndEndsNothingLeftOpen) {
    for (const LeftOpen& c : LEFT_OPEN) {
        SCOPED_TRACE(c.name);
        InProcessRadio fresh;
        sendTo(fresh, c.open);
        statusOf(fresh);
        sendTo(fresh, c.next);
        const Shown s = statusOf(fresh);
        if (c.open[0] == "<") {
            EXPECT_EQ(fresh.radio.channels()[20].tag, "DE     ") << "the mode keys typed the tag";
            EXPECT_EQ(s.modeByte, 0x04);
        } else if (c.open[0] == "X") {
            EXPECT_EQ(s.modeByte, 0x40) << "RTTY: the prefix was still there";
        } else {
            EXPECT_EQ(s.channel, 12) << "the 2 finished the channel the 1 began";
        }
    }
}

TEST_F(RadioTest, ARadioThatTimesOutEndsAtTheStatusRequestWhatWasLeftOpen) {
    for (const LeftOpen& c : LEFT_OPEN) {
        SCOPED_TRACE(c.name);
        InProcessRadio fresh(startingChannels(), {{FaultKind::TIME_OUT, 1, 0}});
        sendTo(fresh, c.open);
        statusOf(fresh);
        sendTo(fresh, c.next);
        const Shown s = statusOf(fresh);
        if (c.open[0] == "<") {
            EXPECT_EQ(fresh.radio.channels()[20].tag, "       ");
            EXPECT_EQ(s.modeByte, 0x02);
        } else if (c.open[0] == "X") {
            EXPECT_EQ(s.modeByte, 0x02) << "CW, not RTTY";
        } else {
            EXPECT_EQ(s.channel, 23);
        }
    }
    // A frequency left open as well: the old one stays, and the next key
    // acts as usual.
    InProcessRadio fresh(startingChannels(), {{FaultKind::TIME_OUT, 1, 0}});
    sendTo(fresh, {"@", "2", "1", "W", "2", "5"});
    statusOf(fresh);
    sendTo(fresh, {"N"});
    EXPECT_EQ(statusOf(fresh).frequency, "14.20000");
}

TEST_F(RadioTest, AFrequencyLeftOpenIsTakenAtTheNextCommandKeyNotAtTheStatusRequest) {
    send({"@", "2", "1", "W", "2", "5", "0", "0", "0"});
    EXPECT_EQ(status().frequency, "14.20000");
    EXPECT_EQ(status().frequency, "14.20000") << "a second request does not take it either";
    send({"N"});
    const Shown s = status();
    EXPECT_EQ(s.frequency, "21.25000");
    EXPECT_EQ(s.modeByte, 0x08) << "the key that took it acts as usual";
}

// The radios a quirk makes, each against the strict one: memory
// tune or a clear going back to the VFO, steps passing locked-out channels
// (00 to 02 are, at switch-on).
TEST_F(RadioTest, EachQuirkIsTheLenientRadioWhileItsFaultApplies) {
    struct Case {
        FaultKind quirk;
        std::vector<std::string> commands;
        std::string strictVfo, lenientVfo;
        int strictChannel, lenientChannel;
    } cases[] = {
        {FaultKind::TUNE_TOGGLES, {"A", "0", "4", "A"}, "MEM", "A", 4, 4},
        {FaultKind::CLEAR_LEAVES_MEMORY, {"A", "0", "4", "="}, "MEM", "A", 4, 4},
        {FaultKind::SKIPS_LOCKED, {"A", "0", "0", "["}, "MEM", "MEM", 1, 3},
        {FaultKind::SKIPS_LOCKED, {"A", "0", "3", "]"}, "MEM", "MEM", 2, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.commands));
        InProcessRadio strict;
        sendTo(strict, c.commands);
        Shown s = statusOf(strict);
        EXPECT_EQ(s.vfo(), c.strictVfo);
        EXPECT_EQ(s.channel, c.strictChannel);
        InProcessRadio lenient(startingChannels(), {{c.quirk, 1, 0}});
        sendTo(lenient, c.commands);
        s = statusOf(lenient);
        EXPECT_EQ(s.vfo(), c.lenientVfo);
        EXPECT_EQ(s.channel, c.lenientChannel);
    }
    // With every channel locked out, a radio that skips them stays put.
    InProcessRadio locked(startingChannels(), {{FaultKind::SKIPS_LOCKED, 1, 0}});
    sendTo(locked, {"X", "<", "A", "0", "7", "[", "["});
    EXPECT_EQ(statusOf(locked).channel, 7);
}

TEST_F(RadioTest, MemoryLoadSequenceOfOneChannel) {
    send({"=", "@", "1", "4", "W", "2", "5", "0", "0", "0", "O", "S", "<", "0", "5", "B", "P", "E", "@"});
    const Channel& c = sim.radio.channels()[5];
    EXPECT_TRUE(c.filled);
    EXPECT_EQ(c.setting, (Setting{1425000, Mode::USB, Filter::KHZ_2_4}));
    EXPECT_EQ(c.tag, "NET    ");
    send({"A"});
    Shown s = status();
    EXPECT_EQ(s.channel, 5);
    EXPECT_EQ(s.frequency, "14.25000");
    EXPECT_EQ(s.tag, "NET    ");
    EXPECT_EQ(s.aux(), "TAG");  // the "B" went into the tag, not to the display
}

TEST_F(RadioTest, MemoryLoadWithRttyAndAFullTag) {
    send({"=", "@", "0", "7", "W", "0", "8", "0", "0", "0", "P", "X",
          "P", "U", "<", "4", "2", "S", "P", "O", "C", "H", "I", "R"});
    const Channel& c = sim.radio.channels()[42];
    EXPECT_EQ(c.setting, (Setting{708000, Mode::RTTY, Filter::KHZ_0_50}));
    EXPECT_EQ(c.tag, "HEDPLMG");
}

TEST_F(RadioTest, EmptyCommandsAndKeysTheRadioHasNotAreAcknowledgedAndChangeNothing) {
    StatusFrame before = sim.radio.statusFrame();
    send({"", "a", " ", "?", "C", "K", ">", "X", ">", "W", "0"});
    EXPECT_EQ(sim.radio.statusFrame(), before);
    sim.port.write("\n\r");  // a line feed is no part of a command
    EXPECT_EQ(sim.port.readByte(), 'A');
    EXPECT_EQ(sim.port.waiting(), 0u);
}

}  // namespace
}  // namespace paragon::sim
