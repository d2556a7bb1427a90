// The complete status read (restart rule, bound on restarts) and the
// decoding of frames into the decoded status values.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/failure.h"
#include "platform/screen.h"
#include "radio/status.h"
#include "support/fakes.h"

namespace paragon::radio {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Lays the bytes over the frame of the given status and decodes it. The status comes by value, so
// the caller's own is untouched, and passing an earlier result in shows which values a new frame
// leaves alone. The copy has no bounds check: bytes must not be longer than the frame.
Status decoded(const Bytes& bytes, Status status = {}) {
    std::copy(bytes.begin(), bytes.end(), status.frame.begin());
    decodeStatus(status);
    return status;
}

Status decoded(const test::FrameFields& values, Status status = {}) {
    return decoded(test::makeFrame(values), std::move(status));
}

// spacedDigit puts one blank before the number however long it is, so 12 gives " 12". hexText
// writes capitals without a prefix or leading zero, so a byte below 0x10 is a single character,
// and code that picks digits out of the text has to allow for that.
TEST(TextForms, SpacedDigitAndHexText) {
    EXPECT_EQ(spacedDigit(0), " 0");
    EXPECT_EQ(spacedDigit(9), " 9");
    EXPECT_EQ(spacedDigit(12), " 12");
    EXPECT_EQ(hexText(0), "0");
    EXPECT_EQ(hexText(10), "A");
    EXPECT_EQ(hexText(0x35), "35");
    EXPECT_EQ(hexText(0xFF), "FF");
}

// The first seven bytes hold one decimal digit each: two for the megahertz and five for the
// fraction, down to 10 Hz. The bytes 1 4 2 0 0 5 0 stand for 14.20050 MHz.
TEST(DecodeStatus, FrequencyInSpacedDigitForm) {
    struct Case {
        Bytes digits;
        const char* mhz;
        const char* frac;
    } cases[] = {
        {{0, 7, 0, 5, 0, 0, 0}, " 0 7", " 0 5 0 0 0"},
        {{1, 4, 2, 0, 0, 5, 0}, " 1 4", " 2 0 0 5 0"},
        {{12, 4, 0, 0, 0, 10, 0}, " 12 4", " 0 0 0 10 0"},  // out-of-range digits are shown, not rejected
    };
    for (const auto& c : cases) {
        // The digits are written straight into the frame so that values above 9 can be tried.
        Bytes frame = test::makeFrame({});
        std::copy(c.digits.begin(), c.digits.end(), frame.begin());
        Status s = decoded(frame);
        EXPECT_EQ(s.ST_FREQ_MHZ, c.mhz);
        EXPECT_EQ(s.ST_FREQ_FRAC, c.frac);
    }
}

// Bit 0x80 is fast tuning and is ignored for the mode; what remains must be exactly one of the
// seven single bits. 0x84 is still USB, but 0x05 has two bits set and 0x80 leaves none, so both
// keep the earlier text.
TEST(DecodeStatus, ModeByteWithAndWithoutFastTuningAndUnknownBytesLeavingTheMode) {
    struct Case {
        std::uint8_t byte;
        const char* mode;
    } cases[] = {
        {0x01, "TUNE"},    {0x81, "TUNE"},    {0x02, "CW"},      {0x82, "CW"},      {0x04, "USB"},
        {0x84, "USB"},     {0x08, "LSB"},     {0x88, "LSB"},     {0x10, "AM"},      {0x90, "AM"},
        {0x20, "FM"},      {0xA0, "FM"},      {0x40, "RTTY"},    {0xC0, "RTTY"},    {0x05, "earlier"},
        {0x00, "earlier"}, {0x80, "earlier"}, {0x03, "earlier"}, {0xFF, "earlier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        Status before;
        // No mode has this text, so finding it afterwards proves that the decoder did not write
        // the field.
        before.ST_MODE = "earlier";
        test::FrameFields values;
        values.mode = c.byte;
        EXPECT_EQ(decoded(values, before).ST_MODE, c.mode);
    }
}

// High digits 8, 4, 2 and 1 select 6.0, 2.4, 1.8 and .50, and anything else falls to .25. The byte
// 0x01 is the trap: its hex text is just "1", and taking that first character for the high digit
// would give .50 and not .25.
TEST(DecodeStatus, FilterFromTheHighDigitAndOneCharacterHexText) {
    struct Case {
        std::uint8_t byte;
        const char* filter;
    } cases[] = {
        {0x80, "6.0"}, {0x86, "6.0"}, {0x4A, "2.4"}, {0x20, "1.8"}, {0x1F, ".50"},
        {0x0F, ".25"}, {0x01, ".25"}, {0x00, ".25"}, {0x30, ".25"}, {0xF0, ".25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        test::FrameFields values;
        values.filterOffset = c.byte;
        EXPECT_EQ(decoded(values).ST_FILTER, c.filter);
    }
}

TEST(DecodeStatus, SelectionByte) {
    // Low digit: 8-B VFO A, 4-7 VFO B, the rest memory mode; bit 1 of a VFO
    // digit is split. High digit: offset and auxiliary display.
    using enum Selection;
    using A = AuxDisplay;
    struct Case {
        std::uint8_t byte;
        const char* vfo;
        Selection selection;
        bool split;
        bool offset;
        AuxDisplay aux;
    } cases[] = {
        {0x08, "A", VFO_A, false, false, A::TAG},    {0x69, "A", VFO_A, false, true, A::TIME},
        {0xA4, "B", VFO_B, false, true, A::DATE},    {0x25, "B", VFO_B, false, true, A::TAG},
        {0x89, "A", VFO_A, false, false, A::DATE},   {0x0A, "A", VFO_A, true, false, A::TAG},
        {0x1B, "A", VFO_A, true, false, A::TAG},     {0x46, "B", VFO_B, true, false, A::TIME},
        {0x27, "B", VFO_B, true, true, A::TAG},      {0x00, "MEM", MEMORY, false, false, A::TAG},
        {0xF1, "MEM", MEMORY, false, false, A::TAG}, {0x02, "MEM", MEMORY, false, false, A::TAG},
        {0x03, "MEM", MEMORY, false, false, A::TAG}, {0x8E, "MEM", MEMORY, false, false, A::DATE},
        {0x0F, "MEM", MEMORY, false, false, A::TAG}, {0x0C, "MEM", MEMORY, false, false, A::TAG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        test::FrameFields values;
        values.selection = c.byte;
        Status s = decoded(values);
        EXPECT_EQ(s.selection, c.selection);
        EXPECT_EQ(s.split, c.split);
        EXPECT_EQ(s.ST_VFO, c.vfo);
        EXPECT_EQ(s.offsetOn, c.offset);
        EXPECT_EQ(s.auxDisplay, c.aux);
    }
}

// The seven digits read as one number times ten give hertz: 1420050 becomes 14,200,500. The
// channel byte is binary coded decimal, so 0x23 is channel 23 and not 35. 0x64 would be 64, past
// the last channel, and the low digit of 0x0A is no decimal digit; both give no channel, not a
// wrong number.
TEST(DecodeStatus, TypedFrequencyModeFilterAndChannel) {
    struct Case {
        const char* digits;
        std::uint8_t mode, filter, memch;
        std::int64_t hertz;
        Mode typedMode;
        bool fast;
        Filter typedFilter;
        std::optional<int> channel;
    } cases[] = {
        {"1420050", 0x04, 0x40, 0x00, 14'200'500, Mode::USB, false, Filter::KHZ_2_4, 0},
        {"0705000", 0xC0, 0x80, 0x63, 7'050'000, Mode::RTTY, true, Filter::KHZ_6_0, 63},
        {"2999999", 0x02, 0x1F, 0x23, 29'999'990, Mode::CW, false, Filter::KHZ_0_50, 23},
        {"0000000", 0x20, 0x0F, 0x64, 0, Mode::FM, false, Filter::KHZ_0_25, std::nullopt},         // past 63
        {"0350000", 0x88, 0x20, 0x0A, 3'500'000, Mode::LSB, true, Filter::KHZ_1_8, std::nullopt},  // not BCD
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        test::FrameFields values;
        values.digits = c.digits;
        values.mode = c.mode;
        values.filterOffset = c.filter;
        values.memch = c.memch;
        Status s = decoded(values);
        EXPECT_EQ(s.frequencyHz, c.hertz);
        EXPECT_EQ(s.mode, c.typedMode);
        EXPECT_EQ(s.fastTune, c.fast);
        EXPECT_EQ(s.filter, c.typedFilter);
        EXPECT_EQ(s.channel, c.channel);
        // The text fields and the typed fields are decoded from the same bytes, and these two
        // checks keep them from drifting apart.
        EXPECT_EQ(s.ST_MODE, modeText(c.typedMode));
        EXPECT_EQ(s.ST_FILTER, filterText(c.typedFilter));
    }
    // Text and value must convert both ways without loss. A new mode or filter has to be added to
    // these lists by hand.
    for (Mode m : {Mode::TUNE, Mode::CW, Mode::USB, Mode::LSB, Mode::AM, Mode::FM, Mode::RTTY})
        EXPECT_EQ(modeFromText(modeText(m)), m);
    for (Filter f : {Filter::KHZ_6_0, Filter::KHZ_2_4, Filter::KHZ_1_8, Filter::KHZ_0_50, Filter::KHZ_0_25})
        EXPECT_EQ(filterFromText(filterText(f)), f);
    // The match is exact here, unlike modeFromName, which accepts either case.
    EXPECT_EQ(modeFromText("usb"), std::nullopt);
}

TEST(DecodeStatus, OffsetSideIsTakenOnlyWhileAnOffsetIsOn) {
    test::FrameFields on;
    on.selection = 0x28;  // offset on, VFO A
    on.filterOffset = 0x4A;
    Status s = decoded(on);
    EXPECT_EQ(s.ST_FILTER, "2.4");
    EXPECT_EQ(s.offsetSide, 0xA);

    test::FrameFields off;
    off.selection = 0x08;
    off.filterOffset = 0x46;
    s = decoded(off, s);
    EXPECT_EQ(s.offsetSide, 0xA) << "kept from the frame that had the offset on";
    EXPECT_EQ(s.ST_FILTER, "2.4");

    on.filterOffset = 0x06;  // no high digit: filter .25, side still the low digit
    s = decoded(on, s);
    EXPECT_EQ(s.offsetSide, 6);
    EXPECT_EQ(s.ST_FILTER, ".25");
}

// ST_MEMCH is simply the hex text of the byte. For a binary coded decimal byte that reads as the
// decimal channel number, so 0x63 shows as "63".
TEST(DecodeStatus, ChannelNumberAndAlphaTag) {
    for (auto [byte, text] : {std::pair<std::uint8_t, const char*>{0x07, "7"}, {0x63, "63"}, {0x00, "0"}}) {
        test::FrameFields values;
        values.memch = byte;
        EXPECT_EQ(decoded(values).ST_MEMCH, text);
    }
    test::FrameFields blank;
    EXPECT_EQ(decoded(blank).ST_ALPHA_TAG, "       ");

    Bytes frame = test::makeFrame({});
    const Bytes tag = {'W', '1', 'A', 'W', 0x00, 0xFF, ' '};
    // The tag takes the seven bytes from index 23 to 29. The expected string is given its length
    // because the zero byte would otherwise end it after "W1AW".
    std::copy(tag.begin(), tag.end(), frame.begin() + 23);
    EXPECT_EQ(decoded(frame).ST_ALPHA_TAG, std::string("W1AW\0\xFF ", 7)) << "bytes kept as they are";
}

// Gives each test a complete frame to be answered with. The two offset records differ in every
// position, so a read that swaps them or is off by one byte shows up.
struct ReadStatusTest : ::testing::Test {
    test::ScriptedPort port;
    platform::TextScreen screen;
    test::CountingPauser pauser;
    Link link{port, screen, pauser, std::chrono::milliseconds(0)};
    Status status;

    ReadStatusTest() {
        test::FrameFields values;
        values.ofsa = {2, 0, 1, 5, 0};
        values.ofsb = {0, 1, 2, 3, 4};
        port.frame = test::makeFrame(values);
    }
    std::size_t requests() const { return port.commands().size(); }
    bool frameIs(const Bytes& bytes) const { return Bytes(status.frame.begin(), status.frame.end()) == bytes; }
};

// A status request gets no acknowledgement of its own: exactly 36 bytes are read and all of them
// are the frame. The offset records are filled by the read itself, without a call to decodeStatus.
TEST_F(ReadStatusTest, RequestIsBackslashAndCarriageReturnAndFillsTheOffsetRecords) {
    readStatus(link, status);
    EXPECT_EQ(port.written, "\\\r");
    EXPECT_EQ(port.read.size(), 36u);
    EXPECT_TRUE(frameIs(port.frame));
    EXPECT_EQ(status.OFSA, (OffsetRecord{2, 0, 1, 5, 0}));
    EXPECT_EQ(status.OFSB, (OffsetRecord{0, 1, 2, 3, 4}));
}

// The first seven bytes are frequency digits, so an "A" (0x41) among them can't belong to a good
// frame and is taken for a late acknowledgement. With the longer stray input, five bytes are
// dropped and 36 more are read, 41 in all. The literal is split before its "A" because \x04A would
// be read as a single escape.
TEST_F(ReadStatusTest, AnAAmongTheFirstSevenBytesSendsTheRequestAgainAndReadsOn) {
    // Old bytes that reach the line after the request: those before the "A"
    // are dropped, and reading starts again with the byte after it, without
    // throwing away what is arriving.
    for (std::string stray : {std::string("A"), std::string("\x01\x02\x03\x04"
                                                            "A",
                                                            5)}) {
        SCOPED_TRACE(stray.size());
        test::ScriptedPort p;
        p.frame = port.frame;
        Link l{p, screen, pauser, std::chrono::milliseconds(0)};
        Status s;
        // These bytes arrive after the request has gone out, so clearing the line beforehand can't
        // remove them; only the restart deals with them.
        p.beforeNextFrame = stray;
        readStatus(l, s);
        EXPECT_EQ(p.written, "\\\r\\\r");
        EXPECT_EQ(Bytes(s.frame.begin(), s.frame.end()), p.frame);
        EXPECT_EQ(p.read.size(), stray.size() + 36);
    }
}

// Here the bytes are already waiting when readStatus is called, and it empties the line before it
// sends the request. Two of the three leftovers contain an "A", which would cause a second request
// if it were read as part of the frame. The last one needs its length because it contains a zero
// byte.
TEST_F(ReadStatusTest, WhatCameBeforeTheReadIsDiscardedNotTakenAsTheFrame) {
    // A doubled acknowledgement, a frame with a byte too many, noise: left on
    // the line before the read begins, none of it is the frame asked for.
    for (std::string left : {std::string("A"), std::string("\x07"), std::string("\x09\x41\xFF\x00\x05", 5)}) {
        SCOPED_TRACE(left.size());
        test::ScriptedPort p;
        p.frame = port.frame;
        Link l{p, screen, pauser, std::chrono::milliseconds(0)};
        Status s;
        l.sendCommand("Z");
        p.inject(left);
        readStatus(l, s);
        EXPECT_EQ(p.commands(), (std::vector<std::string>{"Z", "\\"})) << "one request";
        EXPECT_EQ(Bytes(s.frame.begin(), s.frame.end()), p.frame);
    }
}

// Index 7 is the first place where an "A" must be accepted and index 35 the last; the loop fills
// the whole tag between them. A restart rule that reached one byte too far would send a second
// request here.
TEST_F(ReadStatusTest, AnAAmongBytesEightToThirtySixIsData) {
    port.frame[7] = 'A';
    for (int i = 23; i < 30; ++i) port.frame[i] = 'A';
    port.frame[35] = 'A';
    readStatus(link, status);
    EXPECT_EQ(requests(), 1u);
    EXPECT_TRUE(frameIs(port.frame));
    decodeStatus(status);
    EXPECT_EQ(status.ST_ALPHA_TAG, "AAAAAAA");
}

TEST_F(ReadStatusTest, RestartsAreBoundedSoARadioSendingOnlyAIsAFailure) {
    // Each "A" costs one restart, so this many use up the whole allowance. The first request is
    // not a restart, hence the plus one in the count.
    port.beforeNextFrame = std::string(MAX_STATUS_RESTARTS, 'A');
    readStatus(link, status);  // still within the bound
    EXPECT_EQ(requests(), static_cast<std::size_t>(MAX_STATUS_RESTARTS) + 1);
    EXPECT_TRUE(frameIs(port.frame));

    test::ScriptedPort endless;
    Link l{endless, screen, pauser, std::chrono::milliseconds(0)};
    // The length only has to stay above MAX_STATUS_RESTARTS, so that the bound is what ends the
    // read and not the end of the stray bytes.
    endless.beforeNextFrame = std::string(1000, 'A');
    Status s;
    // A marker in place of an earlier frame: it must survive the failure.
    s.frame[0] = 9;
    try {
        readStatus(l, s);
        FAIL() << "no failure";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), platform::DEVICE_IO_ERROR);
    }
    // The same count as in the successful read: the "A" that breaks the bound raises the failure
    // and sends no further request.
    EXPECT_EQ(endless.commands().size(), static_cast<std::size_t>(MAX_STATUS_RESTARTS) + 1);
    EXPECT_EQ(s.frame[0], 9) << "the last good frame stays";
}

// The new bytes must not reach the status until all 36 have arrived. Otherwise a failed read would
// leave a mixture of two frames, and later decoding would show it as a real state of the radio.
TEST_F(ReadStatusTest, AFrameCutShortLeavesTheLastGoodFrameAndOffsets) {
    readStatus(link, status);
    const Bytes good = port.frame;
    // The value 3 is not "A", so no restart is set off and the read fails purely for lack of
    // bytes. The good frame was copied first because this line overwrites the port's.
    port.frame = Bytes(20, 3);  // the radio stops after 20 bytes
    EXPECT_THROW(readStatus(link, status), platform::Failure);
    EXPECT_TRUE(frameIs(good));
    EXPECT_EQ(status.OFSA, (OffsetRecord{2, 0, 1, 5, 0}));
}

}  // namespace
}  // namespace paragon::radio
