// network_namespace.h - a test body run in a network of its own: a child
// process in a new network namespace whose loopback device is up and also
// holds the addresses given (192.0.2.x, TEST-NET-1), so the test has
// addresses beyond loopback that exist only inside it, and can be both the
// server and clients from several of them.
//
// The body's GoogleTest failures are printed by the child as usual; the
// parent sees them as the child's exit status. Where no namespace can be
// made (no privilege for one) the caller is told why, to skip.
#pragma once

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace paragon::test {

namespace detail {

inline bool writeFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// A new network namespace for this process (a user namespace with it when
// not root); "" when done, else why not.
inline std::string enterNetworkNamespace(const std::vector<std::string>& addresses) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNET) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return std::string("cannot make a network namespace: ") + std::strerror(errno);
        writeFile("/proc/self/setgroups", "deny");
        writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return std::string("socket: ") + std::strerror(errno);
    ifreq up{};
    std::strncpy(up.ifr_name, "lo", IFNAMSIZ - 1);
    if (::ioctl(s, SIOCGIFFLAGS, &up) != 0 || (up.ifr_flags |= IFF_UP, ::ioctl(s, SIOCSIFFLAGS, &up) != 0)) {
        const std::string why = std::strerror(errno);
        ::close(s);
        return "cannot bring up the namespace's loopback: " + why;
    }
    int n = 1;
    for (const auto& a : addresses) {
        ifreq r{};
        const std::string label = "lo:" + std::to_string(n++);
        std::strncpy(r.ifr_name, label.c_str(), IFNAMSIZ - 1);
        auto* in = reinterpret_cast<sockaddr_in*>(&r.ifr_addr);
        in->sin_family = AF_INET;
        ::inet_pton(AF_INET, a.c_str(), &in->sin_addr);
        if (::ioctl(s, SIOCSIFADDR, &r) != 0) {
            const std::string why = std::strerror(errno);
            ::close(s);
            return "cannot add " + a + ": " + why;
        }
    }
    ::close(s);
    return "";
}

}  // namespace detail

// Runs the body in a child in its own network namespace with the
// addresses; none when it ran (its failures are the test's), else why it
// could not.
inline std::optional<std::string> inNetworkNamespace(const std::vector<std::string>& addresses,
                                                     const std::function<void()>& body) {
    constexpr int NO_NAMESPACE = 77;
    int reason[2];
    if (::pipe2(reason, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return std::string("fork: ") + std::strerror(errno);
    if (child == 0) {
        ::close(reason[0]);
        const std::string why = detail::enterNetworkNamespace(addresses);
        if (!why.empty()) {
            [[maybe_unused]] const ssize_t n = ::write(reason[1], why.data(), why.size());
            ::_exit(NO_NAMESPACE);
        }
        body();
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    ::close(reason[1]);
    std::string why;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(reason[0], buffer, sizeof buffer)) > 0) why.append(buffer, static_cast<std::size_t>(n));
    ::close(reason[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == NO_NAMESPACE) return why;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the body in the namespace failed (see above)";
    return std::nullopt;
}

}  // namespace paragon::test
