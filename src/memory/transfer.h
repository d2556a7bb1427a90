// transfer.h - the two whole-table transfers between the radio and the
// memory table: reading every channel back, and loading the table into the
// radio channel by channel through its front-panel commands.
#pragma once

#include "platform/screen.h"
#include "radio/link.h"
#include "radio/status.h"
#include "table.h"

namespace paragon::memory {

// A radio that never reports channel 00 again must not hold the read for
// ever: 64 channels need 64 steps, so this leaves room for a slow start.
inline constexpr int MAX_READ_STEPS = 100;

// Steps the radio from channel 00 through its channels, storing what each
// status reports into the table, until channel 00 comes back (or the step
// bound). Whether the radio is already in memory mode is judged by the
// status given, which must be the radio's state when the read begins.
void recallAllChannels(radio::Link& link, radio::Status& status, platform::TextScreen& screen,
                       MemoryTable& table);

// Types every channel that is not empty into the radio (frequency, mode,
// filter and store, tag). A mode text the radio has no command for stops it
// with a message; the table is never changed.
void loadChannelsIntoRadio(radio::Link& link, platform::TextScreen& screen, const MemoryTable& table);

}  // namespace paragon::memory
