// transfer_screens.h - the two whole-table transfers on the full screen: the
// read's "RECALLING ALL MEMORIES FROM PARAGON" with a line counting the
// channels under it, and the load's "NOW LOADING PARAGON MEMORY CHANNEL nn"
// for each channel, or its ERROR line when the table is refused. The
// transfers themselves are transfer.h's; these paint what they tell, and
// hold the program's table for their length (the pages see each channel
// as it comes, and change nothing meanwhile).
#pragma once

#include <optional>

#include "memory/channel_check.h"
#include "memory/store.h"
#include "platform/devices.h"
#include "platform/screen.h"
#include "radio/link.h"
#include "radio/status.h"

namespace paragon::memory {

// Reads every channel back into the table on a cleared screen. With a
// clock, the line under the read's texts shows the time left too.
void recallAllOnScreen(radio::Link& link, radio::Status& status, platform::TextScreen& screen, MemoryStore& store,
                       platform::Clock* clock = nullptr);

// Loads the table into the radio on a cleared screen; a table the load
// refuses is named on the screen, with the standard pause to read it, and
// its first bad channel returned.
std::optional<BadChannel> loadAllOnScreen(radio::Link& link, platform::TextScreen& screen, MemoryStore& store);

}  // namespace paragon::memory
