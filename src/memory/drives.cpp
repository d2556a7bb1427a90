// drives.cpp - see drives.h.
#include "drives.h"

#include "platform/ascii_case.h"
#include "platform/failure.h"

namespace paragon::memory {

std::string memoryFilePath(platform::FileSystem& files, const DriveMap& drives, std::string_view driveKey,
                           const std::string& name) {
    int drive = -1;
    if (driveKey.size() == 1) {
        const char c = platform::asciiUpper(driveKey[0]);
        if (c >= 'A' && c < 'A' + static_cast<int>(drives.directory.size())) drive = c - 'A';
    }
    if (drive < 0) throw platform::Failure(platform::DISK_NOT_READY, "no drive for the key pressed");
    if (name.empty()) throw platform::Failure(platform::BAD_FILE_NAME, "no file name typed");
    return files.pathInDirectory(drives.directory[static_cast<std::size_t>(drive)], name);
}

}  // namespace paragon::memory
