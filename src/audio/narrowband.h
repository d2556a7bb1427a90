// narrowband.h - the 8 kHz mu-law form of the audio, for a browser whose
// AudioDecoder takes no Opus: 64 kbit/s, decoded in a few lines of the
// page. The capture's 48 kHz is filtered below 3.6 kHz (a windowed-sinc
// low-pass, so nothing above 4 kHz folds back into the band) and every
// sixth sample kept; then each sample is companded by G.711's mu-law.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace paragon::audio {

inline constexpr int NARROW_RATE = 8000;

std::uint8_t mulawByte(std::int16_t sample);
std::int16_t mulawSample(std::uint8_t byte);

// Turns 48 kHz samples into 8 kHz ones, keeping its filter's history from
// one block to the next, so the blocks join without a seam.
class Decimator {
public:
    Decimator();
    // Takes a multiple of 6 samples; gives a sixth as many.
    std::vector<std::int16_t> take(std::span<const std::int16_t> samples);

private:
    std::vector<float> taps_;
    std::vector<float> history_;  // the last taps_.size() - 1 input samples
};

// One block as mu-law bytes, decimated first.
std::string mulawBlock(Decimator& decimator, std::span<const std::int16_t> samples);

}  // namespace paragon::audio
