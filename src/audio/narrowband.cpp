// narrowband.cpp - see narrowband.h.
#include "narrowband.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace paragon::audio {

namespace {

constexpr int FACTOR = 6;     // 48000 / 8000
constexpr int TAPS = 97;      // odd: a centre tap, a delay of 48 samples (1 ms)
constexpr double CUT = 3600;  // Hz, the passband's edge
constexpr int BIAS = 0x84;
constexpr int CLIP = 32635;

}  // namespace

// G.711 mu-law, as the telephone network has always companded.
std::uint8_t mulawByte(std::int16_t sample) {
    int s = sample;
    const int sign = s < 0 ? 0x80 : 0;
    if (s < 0) s = -s;
    s = std::min(s, CLIP) + BIAS;
    int exponent = 7;
    for (int mask = 0x4000; (s & mask) == 0 && exponent > 0; mask >>= 1) --exponent;
    const int mantissa = (s >> (exponent + 3)) & 0x0F;
    return static_cast<std::uint8_t>(~(sign | (exponent << 4) | mantissa));
}

std::int16_t mulawSample(std::uint8_t byte) {
    const int b = ~byte & 0xFF;
    const int exponent = (b >> 4) & 0x07;
    const int magnitude = ((((b & 0x0F) << 3) + BIAS) << exponent) - BIAS;
    return static_cast<std::int16_t>((b & 0x80) ? -magnitude : magnitude);
}

Decimator::Decimator() : taps_(TAPS), history_(TAPS - 1, 0.0f) {
    const double fc = CUT / 48000.0;
    double sum = 0;
    for (int i = 0; i < TAPS; ++i) {
        const double n = i - (TAPS - 1) / 2.0;
        const double sinc = n == 0 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * n) / (std::numbers::pi * n);
        const double blackman = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * i / (TAPS - 1)) +
                                0.08 * std::cos(4 * std::numbers::pi * i / (TAPS - 1));
        taps_[static_cast<std::size_t>(i)] = static_cast<float>(sinc * blackman);
        sum += sinc * blackman;
    }
    for (float& t : taps_) t = static_cast<float>(t / sum);  // unity gain at 0 Hz
}

std::vector<std::int16_t> Decimator::take(std::span<const std::int16_t> samples) {
    std::vector<float> line(history_);
    line.reserve(history_.size() + samples.size());
    for (std::int16_t s : samples) line.push_back(s);
    std::vector<std::int16_t> out;
    out.reserve(samples.size() / FACTOR);
    for (std::size_t end = history_.size() + FACTOR - 1; end < line.size(); end += FACTOR) {
        float acc = 0;
        for (std::size_t k = 0; k < taps_.size(); ++k) acc += taps_[k] * line[end - k];
        out.push_back(static_cast<std::int16_t>(std::clamp(std::lround(acc), -32768L, 32767L)));
    }
    history_.assign(line.end() - static_cast<std::ptrdiff_t>(history_.size()), line.end());
    return out;
}

std::string mulawBlock(Decimator& decimator, std::span<const std::int16_t> samples) {
    std::string out;
    for (std::int16_t s : decimator.take(samples)) out.push_back(static_cast<char>(mulawByte(s)));
    return out;
}

}  // namespace paragon::audio
