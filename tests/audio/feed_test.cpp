// The feed: each block encoded once into both kinds of message, the Opus
// one decoding back to what was captured; a late wait loses the oldest
// blocks, never the newest; gaps and the device's state are told.
#include <gtest/gtest.h>
#include <opus/opus.h>
#include <poll.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audio/feed.h"
#include "audio/frame.h"

namespace paragon::audio {
namespace {

using Clock = std::chrono::system_clock;

std::vector<std::int16_t> block(double hz, int index) {
    std::vector<std::int16_t> s(platform::CAPTURE_BLOCK);
    for (int i = 0; i < platform::CAPTURE_BLOCK; ++i) {
        const double t = double(index * platform::CAPTURE_BLOCK + i) / 48000;
        s[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(std::lround(8000 * std::sin(2 * std::numbers::pi * hz * t)));
    }
    return s;
}

// The magnitude of one frequency in the samples (a single DFT bin).
double magnitude(const std::vector<float>& s, double hz, int rate) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        re += s[i] * std::cos(2 * std::numbers::pi * hz * double(i) / rate);
        im += s[i] * std::sin(2 * std::numbers::pi * hz * double(i) / rate);
    }
    return 2 * std::hypot(re, im) / double(s.size());
}

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

TEST(AudioFeed, EachBlockBecomesAnOpusAndAMuLawMessageThatDecodeToWhatWasCaptured) {
    BlockEncoder encoder;
    int error = 0;
    OpusDecoder* decoder = opus_decoder_create(48000, 1, &error);
    ASSERT_EQ(error, OPUS_OK);
    std::vector<float> opusOut, mulawOut;
    const auto start = Clock::time_point(std::chrono::milliseconds(1767225600000));
    for (int i = 0; i < 50; ++i) {
        EncodedBlock b = encoder.encode(block(1000, i), start + std::chrono::milliseconds(20 * i), i == 0);
        auto opus = parseFrame(b.opus), mulaw = parseFrame(b.mulaw);
        ASSERT_TRUE(opus && mulaw);
        EXPECT_EQ(opus->kind, FrameKind::OPUS);
        EXPECT_EQ(opus->sequence, static_cast<std::uint32_t>(i));
        EXPECT_EQ(mulaw->sequence, opus->sequence);
        EXPECT_EQ(opus->flags, i == 0 ? FLAG_AFTER_GAP : 0);
        EXPECT_DOUBLE_EQ(opus->capturedMs, 1767225600000.0 + 20 * i);
        EXPECT_EQ(opus->samples, 960);
        EXPECT_EQ(mulaw->samples, 160);
        // Constant bit rate: 24 kbit/s is 60 bytes a 20 ms frame.
        EXPECT_EQ(opus->payload.size(), 60u);
        float pcm[960];
        ASSERT_EQ(opus_decode_float(decoder, reinterpret_cast<const unsigned char*>(opus->payload.data()),
                                    static_cast<opus_int32>(opus->payload.size()), pcm, 960, 0),
                  960);
        opusOut.insert(opusOut.end(), pcm, pcm + 960);
        for (char c : mulaw->payload) mulawOut.push_back(mulawSample(static_cast<std::uint8_t>(c)) / 32768.0f);
    }
    opus_decoder_destroy(decoder);
    opusOut.erase(opusOut.begin(), opusOut.begin() + 4800);  // past the codec's start
    mulawOut.erase(mulawOut.begin(), mulawOut.begin() + 800);
    const double full = 8000.0 / 32768;
    EXPECT_NEAR(magnitude(opusOut, 1000, 48000), full, full * 0.25);
    EXPECT_LT(magnitude(opusOut, 1500, 48000), full * 0.05);
    EXPECT_NEAR(magnitude(mulawOut, 1000, 8000), full, full * 0.1);
    EXPECT_LT(magnitude(mulawOut, 1500, 8000), full * 0.05);
}

TEST(AudioFeed, ALateWaitLosesTheOldestBlocksAndTheStateIsTold) {
    AudioFeed feed(3);
    EXPECT_FALSE(feed.state().running);
    EXPECT_FALSE(readable(feed.fd()));
    feed.state(true, "");
    EXPECT_TRUE(readable(feed.fd()));
    EXPECT_EQ(feed.state(), (AudioState{true, ""}));
    const auto now = Clock::now();
    for (int i = 0; i < 5; ++i) feed.block(block(500, i), now);
    auto blocks = feed.take();
    EXPECT_FALSE(readable(feed.fd()));
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(parseFrame(blocks[0].opus)->sequence, 2u);
    EXPECT_EQ(parseFrame(blocks[2].opus)->sequence, 4u);
    EXPECT_EQ(feed.lost(), 2u);
    // The first block after the device came back starts the page afresh.
    EXPECT_EQ(parseFrame(blocks[0].opus)->flags, 0);
    feed.state(false, "audio device 'x' failed: gone");
    feed.state(true, "");
    feed.block(block(500, 6), now);
    blocks = feed.take();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(parseFrame(blocks[0].opus)->flags, FLAG_AFTER_GAP);
    EXPECT_TRUE(feed.take().empty());
}

}  // namespace
}  // namespace paragon::audio
