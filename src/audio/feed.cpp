// feed.cpp - see feed.h.
#include "feed.h"

#include <opus/opus.h>

#include "frame.h"
#include "platform/failure.h"

namespace paragon::audio {

struct OpusBlockEncoder::State {
    OpusEncoder* encoder = nullptr;
};

OpusBlockEncoder::OpusBlockEncoder() : state_(new State) {
    int error = 0;
    state_->encoder = opus_encoder_create(platform::CAPTURE_RATE, 1, OPUS_APPLICATION_RESTRICTED_LOWDELAY, &error);
    if (error != OPUS_OK || !state_->encoder) {
        delete state_;
        throw platform::Failure(platform::DEVICE_UNAVAILABLE,
                                std::string("the Opus encoder cannot be made: ") + opus_strerror(error));
    }
    opus_encoder_ctl(state_->encoder, OPUS_SET_BITRATE(OPUS_BITRATE));
    opus_encoder_ctl(state_->encoder, OPUS_SET_VBR(0));
    opus_encoder_ctl(state_->encoder, OPUS_SET_BANDWIDTH(OPUS_BANDWIDTH_WIDEBAND));
    opus_encoder_ctl(state_->encoder, OPUS_SET_SIGNAL(OPUS_SIGNAL_MUSIC));
}

OpusBlockEncoder::~OpusBlockEncoder() {
    opus_encoder_destroy(state_->encoder);
    delete state_;
}

std::string OpusBlockEncoder::encode(std::span<const std::int16_t> block) {
    unsigned char packet[1276];  // the largest an Opus frame can be
    const opus_int32 n =
        opus_encode(state_->encoder, block.data(), static_cast<int>(block.size()), packet, sizeof packet);
    if (n < 0)
        throw platform::Failure(platform::DEVICE_IO_ERROR, std::string("Opus encoding failed: ") + opus_strerror(n));
    return std::string(reinterpret_cast<const char*>(packet), static_cast<std::size_t>(n));
}

EncodedBlock BlockEncoder::encode(std::span<const std::int16_t> block, std::chrono::system_clock::time_point takenAt,
                                  bool afterGap) {
    const double ms =
        static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(takenAt.time_since_epoch()).count()) /
        1000.0;
    Frame f;
    f.flags = afterGap ? FLAG_AFTER_GAP : 0;
    f.sequence = sequence_++;
    f.capturedMs = ms;
    EncodedBlock out;
    f.kind = FrameKind::OPUS;
    f.samples = static_cast<std::uint16_t>(block.size());
    f.payload = opus_.encode(block);
    out.opus = frameBytes(f);
    f.kind = FrameKind::MULAW;
    f.payload = mulawBlock(narrow_, block);
    f.samples = static_cast<std::uint16_t>(f.payload.size());
    out.mulaw = frameBytes(f);
    return out;
}

AudioFeed::AudioFeed(std::size_t limit) : limit_(limit) {}

std::vector<EncodedBlock> AudioFeed::take() {
    wake_.take();
    std::lock_guard lock(mutex_);
    std::vector<EncodedBlock> blocks(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    return blocks;
}

AudioState AudioFeed::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::uint64_t AudioFeed::lost() const {
    std::lock_guard lock(mutex_);
    return lost_;
}

void AudioFeed::block(std::span<const std::int16_t> samples, std::chrono::system_clock::time_point takenAt) {
    EncodedBlock encoded = encoder_.encode(samples, takenAt, afterGap_);
    afterGap_ = false;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(encoded));
        while (queue_.size() > limit_) {
            queue_.pop_front();
            ++lost_;
        }
    }
    wake_.signal();
}

void AudioFeed::state(bool running, const std::string& message) {
    afterGap_ = true;
    {
        std::lock_guard lock(mutex_);
        state_ = {running, message};
    }
    wake_.signal();
}

}  // namespace paragon::audio
