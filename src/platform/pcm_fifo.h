// pcm_fifo.h - raw audio written in real time to a FIFO, for the simulated
// radio's receiver output: a program on the other end reads it as a sound
// card (ALSA's file plugin with the FIFO as its infile).
//
// A thread of its own asks the generator for each CHUNK of 16-bit mono
// samples at its rate when that chunk's time has come (an absolute
// schedule on the steady clock, so the rate holds over hours) and writes it
// whole: one write of 20 ms at 48 kHz is 1920 bytes, under the pipe's
// atomic size, so a reader never sees half a chunk. The FIFO is opened
// without waiting: while no reader has it open, the chunks are not made
// (no stale audio piles up for a reader that comes later), and the pipe's
// buffer is made as small as the system allows, so what the reader gets is
// never more than a few milliseconds old. A reader that goes away (EPIPE)
// or falls behind (a full pipe) loses chunks, never the writer's pace.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace paragon::platform {

class PcmFifoWriter {
public:
    // Fills the chunk with the samples due at the wall-clock time given (of
    // its first sample); called on the writer's thread.
    using Generator = std::function<void(std::span<std::int16_t> chunk, std::chrono::system_clock::time_point at)>;

    // Starts writing; throws Failure naming the path when it is no FIFO.
    PcmFifoWriter(std::string path, int rate, Generator generator);
    ~PcmFifoWriter();  // ends the thread
    PcmFifoWriter(const PcmFifoWriter&) = delete;
    PcmFifoWriter& operator=(const PcmFifoWriter&) = delete;

    static constexpr std::chrono::milliseconds CHUNK{20};

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace paragon::platform
