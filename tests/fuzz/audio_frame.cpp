// audio_frame.cpp - fuzz target: the audio stream's frame parser.
//
// What must hold for any bytes: a frame is taken only from a message of at
// least the header; what it takes, written again, is exactly the message;
// a mu-law frame's payload is one byte per sample; the capture time is a
// finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "audio/frame.h"

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "audio frame fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace paragon::audio;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto frame = parseFrame(bytes);
    if (!frame) return 0;
    require(size >= FRAME_HEADER, "a frame from fewer bytes than the header");
    require(frameBytes(*frame) == bytes, "the frame written again is not the message");
    require(std::isfinite(frame->capturedMs), "a capture time that is no number");
    require(frame->kind != FrameKind::MULAW || frame->payload.size() == frame->samples, "mu-law count");
    return 0;
}
