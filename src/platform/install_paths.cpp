// install_paths.cpp - see install_paths.h.
#include "install_paths.h"

#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>

#include "failure.h"

namespace paragon::platform {

std::string programDirectory() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string path(buf, static_cast<std::size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string firstExisting(const std::vector<std::string>& candidates) {
    for (const auto& c : candidates)
        if (!c.empty() && isRegularFile(c)) return c;
    return "";
}

}  // namespace paragon::platform

namespace paragon::platform {

std::string settingsFilePath() {
    // A relative XDG_CONFIG_HOME is to be ignored, as the base directory
    // convention says: it would make the file depend on the current directory.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/paragon/paragon.conf";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/paragon/paragon.conf";
    return "";
}

std::string stateDirectory() {
    // As for the settings file, a relative XDG_STATE_HOME is ignored.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/paragon";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/state/paragon";
    return "";
}

std::string stateDirectoryToUse() {
    const std::string directory = stateDirectory();
    if (directory.empty())
        throw Failure(PATH_ERROR, "no folder for paragon's state: set HOME, or XDG_STATE_HOME to a folder for it");
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return directory;
    const std::string home = std::getenv("HOME");
    struct stat st {};
    if (::stat(home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw Failure(PATH_ERROR, "HOME is " + home +
                                      ", which is no folder: set HOME to the home folder, or XDG_STATE_HOME to a "
                                      "folder for paragon's state");
    return directory;
}

std::string serverLogPath(const std::string& directory) { return directory.empty() ? "" : directory + "/server.log"; }

std::string serviceLogsDirectory() {
    const char* logs = std::getenv("LOGS_DIRECTORY");
    // Several folders are separated by colons; the unit names one.
    return logs != nullptr && logs[0] == '/' ? std::string(logs).substr(0, std::string(logs).find(':')) : "";
}

}  // namespace paragon::platform
