// context.h - what the memory pop-up and the full-screen memory screens work
// with: the pop-up pieces (screen, keys, windows, radio link and status),
// the program's memory table (which the browser pages show too), the disks
// and where the drive letters lead.
#pragma once

#include <string>

#include "memory/drives.h"
#include "memory/store.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "ui/popups.h"

namespace paragon::memory {

struct MemoryContext {
    ui::PopupContext& ui;
    MemoryStore& store;  // the program's one memory table
    platform::FileSystem& files;
    const DriveMap& drives;
    std::string screenImagePath;       // loaded again after each full-screen memory screen
    platform::Clock* clock = nullptr;  // times the read-all's progress line; none: the count alone
};

}  // namespace paragon::memory
