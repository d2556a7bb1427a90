// manage_menus.h - the two menus that lead to the whole-table functions: the
// manage pop-up ("Manage Mems" in the memory pop-up) and the full-screen
// memory load/save menu. Each is one table of its items and the task each
// runs; a task is a plain function that returns and tells where the
// operator goes next, and only these menus act on that.
#pragma once

#include "context.h"

namespace paragon::memory {

// Opens the manage window over the memory window and runs the chosen item
// on a cleared yellow-on-blue screen, going on to the load/save menu where
// the item leads there; the main screen's picture is loaded again after it.
// Every way out closes both windows.
void openManageMenu(MemoryContext& ctx);

// The numbered load/save menu; returns on "M" or "m", after the file has
// been saved (choice 5), and when the editor is left with "M".
void memoryMenuScreen(MemoryContext& ctx);

}  // namespace paragon::memory
