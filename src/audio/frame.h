// frame.h - one binary WebSocket message of the audio stream, the same for
// every listening page. Sixteen bytes of header, big-endian, then the
// codec's bytes:
//
//   0      kind: 1 Opus (48 kHz mono), 2 mu-law (8 kHz mono)
//   1      flags: bit 0 set on the first frame after a gap (the device
//          was reopened, or samples were lost), so the page starts its
//          buffer afresh instead of counting an underrun
//   2..3   samples in the frame, at the kind's rate (960 or 160: 20 ms)
//   4..7   sequence number, one up per 20 ms block, the same for both
//          kinds of one block; a page sees a lost frame as a step of two
//   8..15  when the block's first sample was captured: milliseconds since
//          1970 as an IEEE double (what the page's clock reads as a Number)
//   16..   the Opus packet, or one mu-law byte per sample
//
// The page reads it with a DataView; the parser here is for the tests and
// the benchmarks, which read what the program sent, and for the fuzzer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace paragon::audio {

enum class FrameKind : std::uint8_t { OPUS = 1, MULAW = 2 };

inline constexpr std::size_t FRAME_HEADER = 16;
inline constexpr std::uint8_t FLAG_AFTER_GAP = 1;

struct Frame {
    FrameKind kind = FrameKind::OPUS;
    std::uint8_t flags = 0;
    std::uint16_t samples = 0;
    std::uint32_t sequence = 0;
    double capturedMs = 0;  // since 1970
    std::string payload;
    bool operator==(const Frame&) const = default;
};

std::string frameBytes(const Frame& frame);
// None for a message that is not a whole frame: too short, an unknown
// kind, a capture time that is not a finite number, a mu-law payload whose
// length is not the samples' count, an empty Opus packet.
std::optional<Frame> parseFrame(std::string_view bytes);

}  // namespace paragon::audio
