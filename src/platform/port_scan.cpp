// port_scan.cpp - see port_scan.h.
#include "port_scan.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace paragon::platform {

namespace {

namespace fs = std::filesystem;

std::string readSmallFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (!in) return text;
    char buf[256];
    in.read(buf, sizeof buf);
    text.assign(buf, static_cast<std::size_t>(in.gcount()));
    return text;
}

std::string firstLine(const fs::path& path) {
    std::string text = readSmallFile(path);
    return text.substr(0, text.find('\n'));
}

fs::path canonicalOrEmpty(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::canonical(p, ec);
    return ec ? fs::path() : c;
}

// The USB device's strings: up from the tty's sysfs device to the first
// directory that has them (the interface's parent for ttyUSB and ttyACM).
void usbStrings(const std::string& name, DeviceFacts& f) {
    fs::path dir = canonicalOrEmpty(fs::path("/sys/class/tty") / name / "device");
    for (int up = 0; up < 4 && !dir.empty() && dir != dir.root_path(); ++up, dir = dir.parent_path()) {
        std::error_code ec;
        if (fs::exists(dir / "product", ec) || fs::exists(dir / "manufacturer", ec)) {
            f.manufacturer = firstLine(dir / "manufacturer");
            f.product = firstLine(dir / "product");
            return;
        }
    }
}

}  // namespace

std::map<std::string, std::vector<Holder>> openDeviceNodes(std::string_view prefix) {
    std::map<std::string, std::vector<Holder>> held;
    std::error_code ec;
    for (const auto& proc : fs::directory_iterator("/proc", ec)) {
        const std::string pidText = proc.path().filename().string();
        if (pidText.empty() || !std::all_of(pidText.begin(), pidText.end(), ::isdigit)) continue;
        const int pid = std::stoi(pidText);
        if (pid == static_cast<int>(::getpid())) continue;
        std::error_code fdEc;
        for (const auto& fd : fs::directory_iterator(proc.path() / "fd", fdEc)) {
            std::error_code linkEc;
            const fs::path target = fs::read_symlink(fd.path(), linkEc);
            if (linkEc || target.string().rfind(prefix, 0) != 0) continue;
            auto& holders = held[target.string()];
            if (holders.empty() || holders.back().pid != pid) holders.push_back({pid, firstLine(proc.path() / "comm")});
        }
    }
    return held;
}

namespace {

void lockHolders(const std::string& name, DeviceFacts& f) {
    for (const char* dir : {"/run/lock", "/var/lock"}) {
        auto pid = lockFilePid(readSmallFile(fs::path(dir) / ("LCK.." + name)));
        if (!pid || (::kill(*pid, 0) != 0 && errno != EPERM)) continue;
        if (std::none_of(f.holders.begin(), f.holders.end(), [&](const Holder& h) { return h.pid == *pid; }))
            f.holders.push_back({*pid, firstLine(fs::path("/proc") / std::to_string(*pid) / "comm")});
        return;
    }
}

std::string groupName(gid_t gid) {
    struct group* g = ::getgrgid(gid);
    return g ? g->gr_name : std::to_string(gid);
}

std::string userName(uid_t uid) {
    struct passwd* p = ::getpwuid(uid);
    return p ? p->pw_name : std::to_string(uid);
}

bool hasGroupNow(gid_t gid) {
    if (::getegid() == gid) return true;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(n, 0), gid) != groups.begin() + std::max(n, 0);
}

// The group database's word (as a new login would get it), which may be
// newer than this process's groups.
bool listedInGroup(gid_t gid) {
    struct passwd* p = ::getpwuid(::getuid());
    if (!p) return false;
    if (p->pw_gid == gid) return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(p->pw_name, p->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(p->pw_name, p->pw_gid, groups.data(), &count) < 0) return false;
    }
    return std::find(groups.begin(), groups.begin() + count, gid) != groups.begin() + count;
}

}  // namespace

std::vector<DeviceFacts> scanSerialPorts() {
    std::vector<DeviceFacts> ports;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/dev", ec)) {
        const std::string name = entry.path().filename().string();
        const std::string path = "/dev/" + name;
        std::optional<int> uartType;
        if (name.rfind("ttyS", 0) == 0) {
            const std::string t = firstLine(fs::path("/sys/class/tty") / name / "type");
            if (!t.empty() && std::all_of(t.begin(), t.end(), ::isdigit)) uartType = std::stoi(t);
        }
        if (!worthListing(path, uartType)) continue;
        DeviceFacts f;
        f.path = path;
        f.uartType = uartType;
        usbStrings(name, f);
        f.accessAllowed = ::access(path.c_str(), R_OK | W_OK) == 0;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            f.group = groupName(st.st_gid);
            f.owner = userName(st.st_uid);
            f.mode = st.st_mode & 07777;
            f.groupNow = hasGroupNow(st.st_gid);
            f.groupListed = listedInGroup(st.st_gid);
        }
        ports.push_back(std::move(f));
    }
    std::sort(ports.begin(), ports.end(), [](const DeviceFacts& a, const DeviceFacts& b) { return a.path < b.path; });

    for (const auto& link : fs::directory_iterator("/dev/serial/by-id", ec)) {
        const fs::path target = canonicalOrEmpty(link.path());
        for (DeviceFacts& f : ports)
            if (target == f.path) f.byIdNames.push_back(link.path().string());
    }
    const auto held = openDeviceNodes("/dev/tty");
    for (DeviceFacts& f : ports) {
        std::sort(f.byIdNames.begin(), f.byIdNames.end());
        if (auto h = held.find(f.path); h != held.end()) f.holders = h->second;
        lockHolders(fs::path(f.path).filename().string(), f);
    }
    return ports;
}

}  // namespace paragon::platform
