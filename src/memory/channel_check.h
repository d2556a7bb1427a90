// channel_check.h - what the radio can hold in a memory channel, judged in
// one place for every way a channel comes into the table or leaves it: the
// editor, a memory-table file, the CSV import and export, and the load.
//
// A channel the radio holds has a frequency of 0.10000 to 29.99999 MHz on
// its 10 Hz steps, kept in the spaced digit form (" 1 4", " 2 5 0 0 0"), a
// mode of the radio's mode table and one of its five crystal filters. An
// empty channel (no filter text) holds nothing and is judged by nobody: the
// load skips it. The load asks one thing more, a mode it can select: TUNE,
// which the radio reports for a channel and a read brings in, has no keys
// in a load.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "radio/modes.h"
#include "table.h"

namespace paragon::memory {

// The channel as the radio holds it.
struct HeldChannel {
    std::int64_t hertz;
    radio::Mode mode;
    radio::Filter filter;
};

struct ChannelCheck {
    std::optional<HeldChannel> held;  // the radio can hold it
    std::string problem;              // else why not, e.g. "frequency 31.000000 MHz is outside ..."
};

// The hertz of a channel's two frequency texts; none unless both are exactly
// the spaced digit form.
std::optional<std::int64_t> channelHertz(const std::string& mhzText, const std::string& fractionText);

// A channel that is not empty, against what the radio holds.
ChannelCheck checkChannel(const MemoryChannel& channel);
// The same, with a mode the load can select.
std::string loadProblem(const MemoryChannel& channel);

struct BadChannel {
    int channel;
    std::string problem;
};
// The first channel that is not empty and that the radio cannot hold (or,
// for a load, that the load cannot type in).
std::optional<BadChannel> firstBadChannel(const MemoryTable& table);
std::optional<BadChannel> firstUnloadableChannel(const MemoryTable& table);

}  // namespace paragon::memory
