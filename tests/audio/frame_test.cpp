// The audio stream's frames: what the page's DataView reads is what was
// written, and the parser takes no message that is not a whole frame.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "audio/frame.h"

namespace paragon::audio {
namespace {

TEST(AudioFrame, ReadsBackWhatWasWrittenInTheOrderThePageReads) {
    Frame opus{FrameKind::OPUS, FLAG_AFTER_GAP, 960, 0x01020304, 1767225600123.25, std::string("\x10\x20\x30", 3)};
    const std::string bytes = frameBytes(opus);
    ASSERT_EQ(bytes.size(), FRAME_HEADER + 3);
    // Big-endian, as DataView reads by default: kind, flags, samples, sequence.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x01\x01\x03\xC0\x01\x02\x03\x04", 8));
    EXPECT_EQ(parseFrame(bytes), opus);

    Frame mulaw{FrameKind::MULAW, 0, 4, 7, 5.5, std::string("\xFF\x7F\x00\x80", 4)};
    EXPECT_EQ(parseFrame(frameBytes(mulaw)), mulaw);
}

TEST(AudioFrame, RefusesWhatIsNoWholeFrame) {
    const Frame good{FrameKind::MULAW, 0, 2, 1, 1000.0, "ab"};
    const std::string bytes = frameBytes(good);
    auto with = [&](std::size_t at, char c) {
        std::string b = bytes;
        b[at] = c;
        return b;
    };
    std::string nan = frameBytes(Frame{FrameKind::OPUS, 0, 960, 1, std::numeric_limits<double>::quiet_NaN(), "x"});
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"shorter than the header", bytes.substr(0, FRAME_HEADER - 1)},
        {"unknown kind", with(0, 3)},
        {"kind zero", with(0, 0)},
        {"mu-law count not the payload's", with(3, 3)},
        {"mu-law payload cut", bytes.substr(0, bytes.size() - 1)},
        {"capture time not a number", nan},
        {"empty Opus packet", frameBytes(Frame{FrameKind::OPUS, 0, 960, 1, 1.0, ""})},
    };
    for (const auto& c : cases) EXPECT_EQ(parseFrame(c.bytes), std::nullopt) << c.why;
    EXPECT_TRUE(parseFrame(bytes));
}

}  // namespace
}  // namespace paragon::audio
