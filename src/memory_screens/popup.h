// popup.h - the memory pop-up (F7): single-channel operations on the radio,
// and the entry to the whole-table functions behind "Manage Mems".
#pragma once

#include "context.h"

namespace paragon::memory {

void openMemoryPopup(MemoryContext& ctx);

}  // namespace paragon::memory
