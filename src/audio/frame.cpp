// frame.cpp - see frame.h.
#include "frame.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace paragon::audio {

namespace {

void putBig(std::string& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t getBig(std::string_view in, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
    return v;
}

}  // namespace

std::string frameBytes(const Frame& f) {
    std::string out;
    out.reserve(FRAME_HEADER + f.payload.size());
    out.push_back(static_cast<char>(f.kind));
    out.push_back(static_cast<char>(f.flags));
    putBig(out, f.samples, 2);
    putBig(out, f.sequence, 4);
    putBig(out, std::bit_cast<std::uint64_t>(f.capturedMs), 8);
    out += f.payload;
    return out;
}

std::optional<Frame> parseFrame(std::string_view bytes) {
    if (bytes.size() < FRAME_HEADER) return std::nullopt;
    Frame f;
    const auto kind = static_cast<unsigned char>(bytes[0]);
    if (kind != static_cast<unsigned char>(FrameKind::OPUS) && kind != static_cast<unsigned char>(FrameKind::MULAW))
        return std::nullopt;
    f.kind = static_cast<FrameKind>(kind);
    f.flags = static_cast<std::uint8_t>(bytes[1]);
    f.samples = static_cast<std::uint16_t>(getBig(bytes, 2, 2));
    f.sequence = static_cast<std::uint32_t>(getBig(bytes, 4, 4));
    f.capturedMs = std::bit_cast<double>(getBig(bytes, 8, 8));
    if (!std::isfinite(f.capturedMs)) return std::nullopt;
    f.payload = std::string(bytes.substr(FRAME_HEADER));
    if (f.kind == FrameKind::MULAW && f.payload.size() != f.samples) return std::nullopt;
    if (f.kind == FrameKind::OPUS && f.payload.empty()) return std::nullopt;
    return f;
}

}  // namespace paragon::audio
