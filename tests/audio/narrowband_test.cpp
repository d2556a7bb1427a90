// The mu-law fallback: G.711's companding, and the 48 to 8 kHz step that
// keeps the receiver's band and lets nothing above 4 kHz fold into it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audio/narrowband.h"

namespace paragon::audio {
namespace {

std::vector<std::int16_t> tone(double hz, double amplitude, int samples) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i)
        s[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / 48000)));
    return s;
}

double rms(const std::vector<std::int16_t>& s, std::size_t from) {
    double sum = 0;
    for (std::size_t i = from; i < s.size(); ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(s.size() - from));
}

TEST(MuLaw, TheTelephoneNetworksCodes) {
    EXPECT_EQ(mulawByte(0), 0xFF);
    EXPECT_EQ(mulawByte(-1), 0x7F);
    EXPECT_EQ(mulawByte(32767), 0x80);
    EXPECT_EQ(mulawByte(-32768), 0x00);
    EXPECT_EQ(mulawSample(0xFF), 0);
    EXPECT_EQ(mulawSample(0x80), 32124);
    EXPECT_EQ(mulawSample(0x00), -32124);
    // Every sample comes back within the step of its segment: 1/16 of its
    // size, the companding's promise (and a little more at the clip).
    for (int s = -32768; s <= 32767; s += 7) {
        const int back = mulawSample(mulawByte(static_cast<std::int16_t>(s)));
        EXPECT_LE(std::abs(back - s), std::max(std::abs(s) / 16 + 8, std::abs(s) - 32124 + 1100)) << s;
    }
}

TEST(Decimator, KeepsTheBandAndStopsWhatWouldFoldIntoIt) {
    Decimator pass, stop;
    // In 20 ms blocks, as the feed gives them.
    std::vector<std::int16_t> heard, folded;
    const auto in = tone(1000, 10000, 48000), high = tone(5000, 10000, 48000);
    for (std::size_t at = 0; at < in.size(); at += 960) {
        auto a = pass.take(std::span(in).subspan(at, 960));
        auto b = stop.take(std::span(high).subspan(at, 960));
        heard.insert(heard.end(), a.begin(), a.end());
        folded.insert(folded.end(), b.begin(), b.end());
    }
    ASSERT_EQ(heard.size(), 8000u);
    EXPECT_NEAR(rms(heard, 100), 10000 / std::sqrt(2.0), 150);
    EXPECT_LT(rms(folded, 100), 10000 / std::sqrt(2.0) / 100);  // at least 40 dB down
    // The blocks join without a seam: the 1 kHz tone is still a clean sine
    // across each block's edge.
    // Output j is the filter at input 6j + 5, 48 samples (its centre tap) late.
    double worst = 0;
    for (std::size_t i = 100; i < heard.size(); ++i) {
        const double expected = 10000 * std::sin(2 * std::numbers::pi * 1000 * (double(i) - 43.0 / 6.0) / 8000);
        worst = std::max(worst, std::abs(heard[i] - expected));
    }
    EXPECT_LT(worst, 200) << "a seam or a delay other than the filter's 1 ms";
}

}  // namespace
}  // namespace paragon::audio
