// drives.h - the drive letters A to D of the memory-table files, and the
// file a drive key and a typed name lead to.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace paragon::memory {

// Drive letters A..D to directories; by default all four are the current directory.
struct DriveMap {
    std::array<std::string, 4> directory{".", ".", ".", "."};
};

// The file for a drive key and a typed name: the drive's directory and the
// name found there. A key that names no drive A..D (either case) is a drive
// that is not ready; an empty name is a bad file name.
std::string memoryFilePath(platform::FileSystem& files, const DriveMap& drives, std::string_view driveKey,
                           const std::string& name);

}  // namespace paragon::memory
