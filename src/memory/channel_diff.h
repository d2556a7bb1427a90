// channel_diff.h - which channels a load has to send when the radio already
// holds a known table (`paragon memory load FILE --since OLD`).
//
// A full load types every channel that is not empty; typing a channel whose
// radio copy is already what the load would leave there changes nothing. So
// the channels to send are those of the full load whose result on the radio
// differs from OLD's channel. Both sides are compared in the form the radio
// keeps (radioForm): the digits the load keys in, the tag as the radio's tag
// entry takes it (letters in upper case, a blank for anything else, padded
// to 7), the mode and filter texts. Where the result of a load cannot be
// told (a channel the load refuses, channel_check.h; a tag longer than 7)
// the channel counts as different and is sent, so the radio always ends as
// a full load would leave it (or the load is refused).
//
// A channel empty in the table that OLD holds was emptied since: the full
// load skips an empty channel and would leave the radio's copy standing,
// which is not what emptying it meant. Such channels are cleared on the
// radio (clearChannel, transfer.h) and counted apart; one empty in both is
// left alone, as the full load leaves it.
#pragma once

#include <optional>
#include <vector>

#include "table.h"

namespace paragon::memory {

// What the radio holds after a load typed the channel in, in the texts a
// read-back gives; none for an empty channel and where it cannot be told.
std::optional<MemoryChannel> radioForm(const MemoryChannel& channel);

struct LoadPlan {
    MemoryTable toSend;        // the channels to send; every other one empty
    int sent = 0;              // channels in toSend
    int same = 0;              // channels the full load would send that OLD already holds
    std::vector<int> toClear;  // empty here, held in OLD: to be emptied on the radio, in order
};

LoadPlan planLoadSince(const MemoryTable& wanted, const MemoryTable& old);

}  // namespace paragon::memory
