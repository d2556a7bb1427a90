// install_paths.h - where the program's own files are: the directory of the
// running executable, and whether a file is there to be read. Used to find
// the screen image installed beside the program when the current directory
// has none.
#pragma once

#include <string>
#include <vector>

namespace paragon::platform {

// The directory holding the running executable ("" if it cannot be told).
std::string programDirectory();

// True when path names a regular file that exists (symbolic links followed).
bool isRegularFile(const std::string& path);

// The first of the candidates that is a regular file, or "" when none is.
std::string firstExisting(const std::vector<std::string>& candidates);

}  // namespace paragon::platform

namespace paragon::platform {

// The user's settings file: $XDG_CONFIG_HOME/paragon/paragon.conf, else
// ~/.config/paragon/paragon.conf; "" when neither variable says where home is.
std::string settingsFilePath();

// The program's state: $XDG_STATE_HOME/paragon, else
// ~/.local/state/paragon; "" when neither variable says where home is.
std::string stateDirectory();

// The state directory as it is used, to write in: stateDirectory(), but a
// Failure (PATH_ERROR) naming the cause and the cure when there is none,
// or when it would lie under a HOME that does not exist (a made-up HOME of
// a script or a service): a home that is not there is a mistake, not a
// folder to make. Under XDG_STATE_HOME the folders are made as needed.
std::string stateDirectoryToUse();

// The full-screen program's network server log in a state directory
// (stateDirectoryToUse(), or stateDirectory()): DIR/server.log; "" for no
// directory.
std::string serverLogPath(const std::string& directory);

// The log folder systemd gives a service ($LOGS_DIRECTORY, from the unit's
// LogsDirectory=), the one place a wire trace can go there; "" elsewhere.
std::string serviceLogsDirectory();

}  // namespace paragon::platform
