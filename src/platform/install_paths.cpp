// install_paths.cpp - see install_paths.h.
#include "install_paths.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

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
