// pty.cpp - see pty.h.
#include "pty.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "failure.h"

namespace paragon::platform {

PseudoTerminal::PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        int err = errno;
        if (master_ >= 0) ::close(master_);
        throw Failure(DEVICE_UNAVAILABLE, std::string("cannot open a pseudo-terminal: ") + std::strerror(err));
    }
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) {
        int err = errno;
        ::close(master_);
        throw Failure(DEVICE_UNAVAILABLE, std::string("cannot name the pseudo-terminal: ") + std::strerror(err));
    }
    slavePath_ = name;
    // Until the program opens the slave and sets it up, keep it raw so that
    // nothing the radio sends is echoed back or turned into signals.
    int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) {
        termios t{};
        if (tcgetattr(slave, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(slave, TCSANOW, &t);
        }
        ::close(slave);
    }
}

PseudoTerminal::~PseudoTerminal() {
    if (master_ >= 0) ::close(master_);
}

int PseudoTerminal::release() {
    int fd = master_;
    master_ = -1;
    return fd;
}

}  // namespace paragon::platform
