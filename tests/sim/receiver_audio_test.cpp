// The simulated receiver's audio: each signal at the pitch the dial, the
// mode's side and the filter give it, the filter's edges, the keying by the
// wall clock, silence on an empty channel.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "sim/receiver_audio.h"

namespace paragon::sim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

double magnitude(const std::vector<std::int16_t>& s, double hz) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        re += s[i] * std::cos(2 * std::numbers::pi * hz * double(i) / AUDIO_RATE);
        im += s[i] * std::sin(2 * std::numbers::pi * hz * double(i) / AUDIO_RATE);
    }
    return 2 * std::hypot(re, im) / double(s.size()) / 32767;
}

// 200 ms of audio from the given moment, in the writer's 20 ms chunks.
std::vector<std::int16_t> listen(ReceiverAudio& rx, Clock::time_point at) {
    std::vector<std::int16_t> all(AUDIO_RATE / 5);
    for (std::size_t i = 0; i < all.size(); i += 960) rx.render(std::span(all).subspan(i, 960), at + 20ms * (i / 960));
    return all;
}

TEST(ReceiverAudio, APitchFromTheDialTheSideAndTheFilter) {
    const Frequency carrier = 1420100;  // 14.20100 MHz, steady
    const struct {
        Mode mode;
        Frequency dial;
        Filter filter;
        double pitch;
        bool heard;
    } cases[] = {
        {Mode::USB, 1420000, Filter::KHZ_2_4, 1000, true},
        {Mode::USB, 1419850, Filter::KHZ_2_4, 2500, true},
        {Mode::USB, 1419700, Filter::KHZ_2_4, 4000, false},   // above the 2.4 kHz filter
        {Mode::USB, 1420200, Filter::KHZ_2_4, -1000, false},  // on the other side
        {Mode::LSB, 1420200, Filter::KHZ_2_4, 1000, true},
        {Mode::LSB, 1420000, Filter::KHZ_2_4, -1000, false},
        {Mode::CW, 1420100, Filter::KHZ_0_50, CW_PITCH, true},
        {Mode::CW, 1420060, Filter::KHZ_0_50, CW_PITCH + 400, false},  // outside the 500 Hz filter
        {Mode::CW, 1420060, Filter::KHZ_1_8, CW_PITCH + 400, true},
        {Mode::AM, 1420000, Filter::KHZ_6_0, 1000, true},
    };
    for (const auto& c : cases) {
        const Reception r{c.dial, c.mode, c.filter, false};
        EXPECT_DOUBLE_EQ(pitchOf(r, carrier), c.pitch) << static_cast<int>(c.mode) << " " << c.dial;
        ReceiverAudio rx;
        rx.tune(r);
        const double m = magnitude(listen(rx, Clock::now()), c.pitch);
        if (c.heard)
            EXPECT_NEAR(m, 0.10, 0.01) << c.dial;
        else
            EXPECT_LT(m, 0.01) << c.dial;
    }
}

TEST(ReceiverAudio, KeyedByTheWallClockSilentOnAnEmptyChannel) {
    // A time station ticks for TICK from each whole second.
    ReceiverAudio rx;
    rx.tune({499900, Mode::USB, Filter::KHZ_2_4, false});  // 5 MHz heard at 1 kHz
    const auto second = Clock::time_point(std::chrono::seconds(1767225600));
    std::vector<std::int16_t> tick(4800), after(4800);
    rx.render(tick, second);
    rx.render(after, second + 200ms);
    EXPECT_GT(magnitude(tick, 1000), 0.15);
    EXPECT_LT(magnitude(after, 1000), 0.01);
    // A beacon sends its call, then a long carrier, then rests.
    EXPECT_TRUE(beaconKeyed(second));          // the call's first dit
    EXPECT_FALSE(beaconKeyed(second + 90ms));  // the space after it
    EXPECT_TRUE(beaconKeyed(second + 5s));
    EXPECT_FALSE(beaconKeyed(second + 9s));

    FixedCalendar calendar;
    Radio radio(calendar, ChannelSet{});  // every channel empty
    EXPECT_FALSE(receptionOf(radio, true).silent);
    radio.press('A');  // memory-channel operation on channel 00, empty
    EXPECT_TRUE(receptionOf(radio, true).silent);
    rx.tune(receptionOf(radio, true));
    std::vector<std::int16_t> quiet(960, 1);
    rx.render(quiet, second);
    EXPECT_EQ(quiet, std::vector<std::int16_t>(960, 0));
    EXPECT_TRUE(receptionOf(Radio(calendar), false).silent);  // switched off
}

}  // namespace
}  // namespace paragon::sim
