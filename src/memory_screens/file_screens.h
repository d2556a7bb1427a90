// file_screens.h - the two full-screen functions that write the memory table
// to a file and read it back: the drive key, the file name (asked again after
// "FILE NOT FOUND"), and the channel-by-channel progress. The bytes of the
// file are file_format.h's; what follows each screen is the caller's.
#pragma once

#include "context.h"

namespace paragon::memory {

// Asks for the drive and the file name (again after "FILE NOT FOUND") and
// reads the file into the table.
void readMemoryFile(MemoryContext& ctx);
// Asks for the drive and the file name and writes the table to that file,
// which is replaced only once the new content is complete.
void writeMemoryFile(MemoryContext& ctx);

}  // namespace paragon::memory
