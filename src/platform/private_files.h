// private_files.h - small files only the user may read, under the XDG state
// directory: the browser remote's pairing token and its certificate.
//
// The directory is made with mode 0700 and each file written whole with
// mode 0600 (a temporary file renamed over the old one), so no other user
// of the machine ever sees a secret, not even for a moment, and a crash
// mid-write leaves the old file.
#pragma once

#include <optional>
#include <string>

namespace paragon::platform {

// The whole file; none when it does not exist. Throws Failure for any other
// reason it cannot be read, and when other users may read it (mode
// beyond 0600): a secret that others could read is no secret.
std::optional<std::string> readPrivateFile(const std::string& path);
// Makes the directory (0700) as needed and writes the file (0600). Throws
// Failure naming the path and the cause.
void writePrivateFile(const std::string& path, const std::string& content);
// Makes the directory and those above it that are missing, each 0700.
// Throws Failure naming the path and the cause.
void makePrivateDirectory(const std::string& dir);
// A stamp of the file's identity and last change (inode, mode, size,
// modification and status change times in nanoseconds; of a link itself,
// not what it names), to notice that another process replaced or changed
// it; 0 when it does not exist.
std::string fileStamp(const std::string& path);

}  // namespace paragon::platform
