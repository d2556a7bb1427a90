// restrict_families.cpp - runs a command under a systemd unit's
// RestrictAddressFamilies= rule, without systemd: the package check runs
// the service's command line this way, so a socket the unit forbids fails
// there as it would on the station.
//
//   restrict-families AF_UNIX AF_INET AF_INET6 -- COMMAND [ARGUMENT]...
//
// A seccomp filter, as systemd installs one: socket() for a family not
// named fails with EAFNOSUPPORT, every other system call is let through
// (socketpair() too, which the rule leaves alone). A system call of
// another architecture than this one fails with ENOSYS, as the unit's
// SystemCallArchitectures=native has it. Exit status 2 for bad usage, 1
// when the filter cannot be installed or the command not run.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

struct Family {
    std::string_view name;
    int number;
};

// The families a unit of this project may name; any other word is refused,
// so a misspelt rule is not taken as a narrower one.
constexpr Family FAMILIES[] = {
    {"AF_UNIX", AF_UNIX},       {"AF_LOCAL", AF_LOCAL},   {"AF_INET", AF_INET},           {"AF_INET6", AF_INET6},
    {"AF_NETLINK", AF_NETLINK}, {"AF_PACKET", AF_PACKET}, {"AF_BLUETOOTH", AF_BLUETOOTH},
};

#if defined(__x86_64__)
constexpr std::uint32_t NATIVE_ARCH = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t NATIVE_ARCH = AUDIT_ARCH_AARCH64;
#elif defined(__i386__)
constexpr std::uint32_t NATIVE_ARCH = AUDIT_ARCH_I386;
#elif defined(__arm__)
constexpr std::uint32_t NATIVE_ARCH = AUDIT_ARCH_ARM;
#else
#error "restrict-families knows no audit architecture for this machine"
#endif

sock_filter statement(std::uint16_t code, std::uint32_t k) { return BPF_STMT(code, k); }
sock_filter jump(std::uint16_t code, std::uint32_t k, std::uint8_t yes, std::uint8_t no) {
    return BPF_JUMP(code, k, yes, no);
}

std::vector<sock_filter> filterFor(const std::vector<int>& allowed) {
    std::vector<sock_filter> f;
    f.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    f.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, NATIVE_ARCH, 1, 0));
    f.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS));
    f.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
#if defined(__x86_64__)
    // The x32 calls share the architecture and carry a bit of their own.
    f.push_back(jump(BPF_JMP | BPF_JGE | BPF_K, 0x40000000U, 0, 1));
    f.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS));
#endif
    f.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, SYS_socket, 1, 0));
    f.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    // The family is the low word of the first argument (an int).
    f.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
    for (std::size_t i = 0; i < allowed.size(); ++i) {
        // Past the other families' tests and the refusal to the allowance.
        const auto toAllow = static_cast<std::uint8_t>(allowed.size() - i);
        f.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(allowed[i]), toAllow, 0));
    }
    f.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAFNOSUPPORT));
    f.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return f;
}

int usage(const char* why) {
    std::fprintf(stderr, "restrict-families: %s\nusage: restrict-families FAMILY... -- COMMAND [ARGUMENT]...\n", why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> allowed;
    int at = 1;
    for (; at < argc && std::string_view(argv[at]) != "--"; ++at) {
        const std::string_view word = argv[at];
        const Family* found = nullptr;
        for (const Family& family : FAMILIES)
            if (family.name == word) found = &family;
        if (!found) {
            std::fprintf(stderr, "restrict-families: '%s' is no family it knows\n", argv[at]);
            return 2;
        }
        allowed.push_back(found->number);
    }
    if (at >= argc - 1) return usage("no command after --");
    if (allowed.size() > 200) return usage("too many families");

    std::vector<sock_filter> filter = filterFor(allowed);
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    // Needed to install a filter without privileges; the unit's dynamic
    // user has it as well.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0) {
        std::fprintf(stderr, "restrict-families: cannot install the filter: %s\n", std::strerror(errno));
        return 1;
    }
    ::execvp(argv[at + 1], argv + at + 1);
    std::fprintf(stderr, "restrict-families: cannot run %s: %s\n", argv[at + 1], std::strerror(errno));
    return 1;
}
