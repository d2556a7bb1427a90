// receiver_audio.h - what the simulated radio's receiver puts out at its
// audio jack: a noise floor, steady carriers, keyed CW beacons and ticking
// time stations at fixed frequencies on the bands, each heard at the pitch
// that the dial, the mode's side and the crystal filter give it. Pure: the
// samples come from the reception and the wall-clock time asked for, so a
// test knows what each sample holds.
//
// How the receiver hears a signal at frequency F with the dial at D:
//   USB, TUNE   pitch F - D, passband 300 Hz up to 300 Hz plus the filter's width
//   LSB, RTTY   pitch D - F, the same passband
//   CW          pitch F - D + CW_PITCH (the radio's beat note: a signal on
//               the dial is heard at CW_PITCH), passband the filter's width
//               centred on CW_PITCH
//   AM, FM      pitch |F - D| (the carrier's beat against the dial),
//               passband up to half the filter's width
// with the filter's edges falling off over EDGE hertz. An empty memory
// channel, or the radio switched off, is silence (not even noise).
//
// The keying follows the wall clock, so every simulated radio ticks and
// keys at the same moments: a time station's tick starts at each whole
// second and lasts TICK, the moment a delay measurement looks for.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "radio.h"

namespace paragon::sim {

inline constexpr int AUDIO_RATE = 48000;
inline constexpr double CW_PITCH = 700.0;
inline constexpr double EDGE = 150.0;
inline constexpr std::chrono::milliseconds TICK{100};

struct Reception {
    Frequency dial = 1420000;  // in 10 Hz units, as the radio's frequencies
    Mode mode = Mode::USB;
    Filter filter = Filter::KHZ_2_4;
    bool silent = false;  // an empty memory channel, or switched off
    bool operator==(const Reception&) const = default;
};

// What the radio's receiver is set to now.
Reception receptionOf(const Radio& radio, bool poweredOn);

enum class SignalKind { CARRIER, BEACON, TICKS };

struct OnAir {
    Frequency frequency;  // 10 Hz units
    SignalKind kind;
    double level;  // peak amplitude, of full scale
    const char* name;
};

// The pitch in hertz at which the receiver puts a signal, and the gain its
// passband gives that pitch (0: not heard).
double pitchOf(const Reception& reception, Frequency signal);
double passbandGain(const Reception& reception, double pitch);

class ReceiverAudio {
public:
    explicit ReceiverAudio(std::uint32_t seed = 1);

    void tune(const Reception& reception) { reception_ = reception; }
    const Reception& reception() const { return reception_; }
    // The next samples (AUDIO_RATE, 16-bit mono), the first of them taken at
    // the given wall-clock time. Each signal's phase runs on from the
    // samples before, so a retune makes no click.
    void render(std::span<std::int16_t> out, std::chrono::system_clock::time_point at);

private:
    double noise();

    Reception reception_;
    std::vector<double> phase_;     // per signal, in turns
    std::vector<double> envelope_;  // per beacon, its key's 0..1
    std::uint32_t noiseState_;
    double lowPass_ = 0, highPass_ = 0, lastNoise_ = 0;
};

// Whether a beacon's key is down at this time: a short call, then a long
// carrier, once every BEACON_CYCLE.
inline constexpr std::chrono::milliseconds BEACON_CYCLE{10000};
bool beaconKeyed(std::chrono::system_clock::time_point at);

}  // namespace paragon::sim
