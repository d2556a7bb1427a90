// feed.h - the capture turned into the messages every listening page gets:
// each 20 ms block encoded once, as Opus and as mu-law (frame.h), whatever
// the number of pages.
//
// The AudioFeed is the capture thread's sink (platform/audio_capture.h):
// it encodes on that thread, so the program's wait only hands finished
// messages to the sockets, and queues them for the wait, which its wake-up
// descriptor rouses. A wait held up longer than the queue (an exchange
// with a silent radio) loses the oldest blocks, never the newest: the page
// hears a gap and catches up, rather than a growing delay.
//
// Opus: 48 kHz mono, 20 ms frames, 24 kbit/s at a constant rate (60 bytes a
// frame: a phone on a mobile network gets about 4 KB/s with the headers),
// the low-delay mode (no look-ahead beyond the frame's own 2.5 ms) and an
// 8 kHz audio band, enough for a receiver whose widest filter passes
// 6 kHz.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "narrowband.h"
#include "platform/audio_capture.h"
#include "platform/wake_up.h"

namespace paragon::audio {

inline constexpr int OPUS_BITRATE = 24000;

// One block as each kind of page gets it: whole WebSocket messages.
struct EncodedBlock {
    std::string opus;
    std::string mulaw;
};

// libopus's encoder, for 20 ms blocks of the capture.
class OpusBlockEncoder {
public:
    OpusBlockEncoder();  // throws Failure if the library refuses the settings
    ~OpusBlockEncoder();
    OpusBlockEncoder(const OpusBlockEncoder&) = delete;
    OpusBlockEncoder& operator=(const OpusBlockEncoder&) = delete;
    std::string encode(std::span<const std::int16_t> block);

private:
    struct State;
    State* state_;
};

// Numbers the blocks and makes their messages.
class BlockEncoder {
public:
    EncodedBlock encode(std::span<const std::int16_t> block, std::chrono::system_clock::time_point takenAt,
                        bool afterGap);

private:
    OpusBlockEncoder opus_;
    Decimator narrow_;
    std::uint32_t sequence_ = 0;
};

struct AudioState {
    bool running = false;
    std::string message;  // why not, naming the device; "" while running
    bool operator==(const AudioState&) const = default;
};

class AudioFeed : public platform::CaptureSink {
public:
    // limit: blocks kept for a wait that is late (25: half a second).
    explicit AudioFeed(std::size_t limit = 25);

    // For the program's wait: readable when blocks or a new state came.
    int fd() const { return wake_.fd(); }
    // The blocks made since the last call, oldest first (main thread).
    std::vector<EncodedBlock> take();
    AudioState state() const;
    std::uint64_t lost() const;  // blocks dropped for a late wait, so far

    // The capture thread's calls.
    void block(std::span<const std::int16_t> samples, std::chrono::system_clock::time_point takenAt) override;
    void state(bool running, const std::string& message) override;

private:
    BlockEncoder encoder_;  // the capture thread's alone
    bool afterGap_ = true;  // capture thread
    mutable std::mutex mutex_;
    std::deque<EncodedBlock> queue_;
    std::size_t limit_;
    std::uint64_t lost_ = 0;
    AudioState state_{false, "audio: starting"};
    platform::WakeUp wake_;
};

}  // namespace paragon::audio
