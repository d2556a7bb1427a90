// transfer.h - the two whole-table transfers between the radio and the
// memory table: reading every channel back, and loading the table into the
// radio channel by channel through its front-panel commands; and clearing
// one channel on the radio, for a load of what changed (channel_diff.h).
#pragma once

#include <functional>

#include "channel_check.h"
#include "platform/screen.h"
#include "radio/link.h"
#include "radio/status.h"
#include "table.h"

namespace paragon::memory {

// A radio that never reports channel 00 again must not hold the read for
// ever: 64 channels need 64 steps, so this leaves room for a slow start.
inline constexpr int MAX_READ_STEPS = 100;

// Told after each channel of a transfer: channels done and channels in all.
using TransferProgress = std::function<void(int done, int total)>;

// Steps the radio from channel 00 through its channels, storing what each
// status reports into the table, until channel 00 comes back (or the step
// bound). Whether the radio is already in memory mode is judged by the
// status given, which must be the radio's state when the read begins.
void recallAllChannels(radio::Link& link, radio::Status& status, platform::TextScreen& screen, MemoryTable& table,
                       const TransferProgress& progress = {});

// Types every channel that is not empty into the radio (frequency, mode,
// filter and store, tag). A table with a channel the load cannot type in
// (channel_check.h) is refused before anything is sent, with a message naming
// the channel, and that channel is returned (none when the table was
// loaded); the table is never changed.
std::optional<BadChannel> loadChannelsIntoRadio(radio::Link& link, platform::TextScreen& screen,
                                                const MemoryTable& table, const TransferProgress& progress = {});

// The channels the load types in: those that are not empty.
int channelsToLoad(const MemoryTable& table);

// Empties channel n (0..63) on the radio. The clear works on the selected
// channel in memory operation, as the memory pop-up's "Clear Mem" sends it:
// so the channel is selected first (radio::selectChannel, which fails unless
// the radio shows it), then the function key and "D" go out. The radio is
// left in memory operation on channel n.
void clearChannel(radio::Link& link, radio::Status& status, int n);

}  // namespace paragon::memory
