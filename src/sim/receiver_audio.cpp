// receiver_audio.cpp - see receiver_audio.h.
#include "receiver_audio.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace paragon::sim {

namespace {

// Carriers where the starting channels and the start-up dial hear them,
// beacons on the QRP calling frequencies, the time stations of channels
// 0 to 2.
constexpr std::array<OnAir, 12> ON_AIR = {{
    {356000, SignalKind::BEACON, 0.20, "80 m beacon"},
    {500000, SignalKind::TICKS, 0.25, "5 MHz time station"},
    {703000, SignalKind::BEACON, 0.20, "40 m beacon"},
    {718900, SignalKind::CARRIER, 0.10, "40 m carrier"},
    {785000, SignalKind::TICKS, 0.20, "7.85 MHz time station"},
    {1000000, SignalKind::TICKS, 0.25, "10 MHz time station"},
    {1406000, SignalKind::BEACON, 0.20, "20 m beacon"},
    {1420100, SignalKind::CARRIER, 0.10, "20 m carrier"},
    {1428700, SignalKind::CARRIER, 0.10, "20 m SSB carrier"},
    {1500000, SignalKind::TICKS, 0.25, "15 MHz time station"},
    {2106000, SignalKind::BEACON, 0.20, "15 m beacon"},
    {2820000, SignalKind::BEACON, 0.20, "10 m beacon"},
}};

constexpr double NOISE_LEVEL = 0.01;
constexpr double KEY_SLEW = 1.0 / (0.005 * AUDIO_RATE);
constexpr auto UNIT = std::chrono::milliseconds(60);  // a dit at 20 words a minute

double filterWidth(Filter f) {
    switch (f) {
    case Filter::KHZ_6_0: return 6000;
    case Filter::KHZ_2_4: return 2400;
    case Filter::KHZ_1_8: return 1800;
    case Filter::KHZ_0_50: return 500;
    case Filter::KHZ_0_25: return 250;
    }
    return 2400;
}

// Where the passband lies in audio, for the mode and filter.
struct Band {
    double low, high;
};
Band bandOf(const Reception& r) {
    const double w = filterWidth(r.filter);
    switch (r.mode) {
    case Mode::CW: return {CW_PITCH - w / 2, CW_PITCH + w / 2};
    case Mode::AM:
    case Mode::FM: return {0, w / 2};
    default: return {300, 300 + w};
    }
}

// The call of the beacons, in units: "VVV" (...- three times).
const std::vector<bool>& callUnits() {
    static const std::vector<bool> units = [] {
        std::vector<bool> u;
        for (int letter = 0; letter < 3; ++letter) {
            for (int dit = 0; dit < 3; ++dit) u.insert(u.end(), {true, false});
            u.insert(u.end(), {true, true, true, false, false, false});
        }
        return u;
    }();
    return units;
}

double ramp(double x) { return x <= 0 ? 0 : x >= 1 ? 1 : 0.5 - 0.5 * std::cos(std::numbers::pi * x); }

}  // namespace

Reception receptionOf(const Radio& radio, bool poweredOn) {
    const Setting s = radio.shown();
    Reception r{s.frequency, s.mode, s.filter, !poweredOn};
    if (radio.memoryMode() && !radio.channels()[static_cast<std::size_t>(radio.selectedChannel())].filled)
        r.silent = true;
    return r;
}

double pitchOf(const Reception& r, Frequency signal) {
    const double offset = 10.0 * static_cast<double>(signal - r.dial);
    switch (r.mode) {
    case Mode::LSB:
    case Mode::RTTY: return -offset;
    case Mode::CW: return offset + CW_PITCH;
    case Mode::AM:
    case Mode::FM: return std::abs(offset);
    default: return offset;
    }
}

double passbandGain(const Reception& r, double pitch) {
    if (pitch <= 0) return 0;
    const Band b = bandOf(r);
    const double inside = std::min(pitch - b.low, b.high - pitch);
    return std::clamp(inside / EDGE + 1.0, 0.0, 1.0);
}

bool beaconKeyed(std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    const auto inCycle = duration_cast<milliseconds>(at.time_since_epoch()) % BEACON_CYCLE;
    const auto& call = callUnits();
    const auto callLength = UNIT * static_cast<long>(call.size());
    if (inCycle < callLength) return call[static_cast<std::size_t>(inCycle / UNIT)];
    // The long carrier after a word space, to two seconds before the next call.
    return inCycle >= callLength + 7 * UNIT && inCycle < BEACON_CYCLE - seconds(2);
}

ReceiverAudio::ReceiverAudio(std::uint32_t seed)
    : phase_(ON_AIR.size(), 0.0), envelope_(ON_AIR.size(), 0.0), noiseState_(seed ? seed : 1) {}

double ReceiverAudio::noise() {
    noiseState_ ^= noiseState_ << 13;
    noiseState_ ^= noiseState_ >> 17;
    noiseState_ ^= noiseState_ << 5;
    return static_cast<double>(noiseState_) / 4294967296.0 * 2.0 - 1.0;
}

void ReceiverAudio::render(std::span<std::int16_t> out, std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    if (reception_.silent) {
        std::fill(out.begin(), out.end(), 0);
        return;
    }
    const Band band = bandOf(reception_);
    // One-pole filters at the passband's edges shape the noise floor.
    const double lowCut = std::exp(-2 * std::numbers::pi * std::max(band.low, 100.0) / AUDIO_RATE);
    const double highCut = std::exp(-2 * std::numbers::pi * band.high / AUDIO_RATE);
    std::vector<double> mix(out.size(), 0.0);
    for (std::size_t k = 0; k < ON_AIR.size(); ++k) {
        const OnAir& s = ON_AIR[k];
        const double pitch = pitchOf(reception_, s.frequency);
        const double gain = passbandGain(reception_, pitch) * s.level;
        if (gain <= 0) continue;
        const double step = pitch / AUDIO_RATE;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const auto t = at + microseconds(static_cast<long long>(i) * 1'000'000 / AUDIO_RATE);
            double key = 1.0;
            if (s.kind == SignalKind::TICKS) {
                const double ms =
                    static_cast<double>(duration_cast<microseconds>(t.time_since_epoch()).count() % 1'000'000) / 1000.0;
                key = ms < static_cast<double>(TICK.count()) ? ramp(ms / 2.0) * ramp((TICK.count() - ms) / 2.0) : 0;
            } else if (s.kind == SignalKind::BEACON) {
                // 5 ms edges: a hard key would click across the band.
                const double target = beaconKeyed(t) ? 1.0 : 0.0;
                envelope_[k] += std::clamp(target - envelope_[k], -KEY_SLEW, KEY_SLEW);
                key = envelope_[k];
            }
            phase_[k] += step;
            if (key > 0) mix[i] += gain * key * std::sin(2 * std::numbers::pi * phase_[k]);
        }
        phase_[k] -= std::floor(phase_[k]);
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double n = noise();
        lowPass_ = (1 - highCut) * n + highCut * lowPass_;
        highPass_ = lowCut * (highPass_ + lowPass_ - lastNoise_);
        lastNoise_ = lowPass_;
        const double v = std::clamp(mix[i] + NOISE_LEVEL * 4 * highPass_, -1.0, 1.0);
        out[i] = static_cast<std::int16_t>(std::lround(v * 32767));
    }
}

}  // namespace paragon::sim
