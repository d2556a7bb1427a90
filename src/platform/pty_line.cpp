// pty_line.cpp - see pty_line.h.
#include "pty_line.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "failure.h"

namespace paragon::platform {

namespace {

// The message takes its reason from errno, so this must be called before another call can change
// it; callers that find a fault without a failed system call set errno first.
[[noreturn]] void fail(int number, const std::string& what) {
    throw Failure(number, what + ": " + std::strerror(errno));
}

// The time left to the deadline for ppoll, to the nanosecond: the line is
// paced byte by byte, and a timeout rounded to milliseconds would add up to
// a millisecond to every 8.3 ms byte.
timespec timeLeft(PtyLine::TimePoint deadline) {
    // A deadline already past becomes zero, because ppoll rejects a negative time. 1.25 s left is
    // split into 1 s and 250000000 ns.
    auto left = std::max(deadline - PtyLine::now(), PtyLine::TimePoint::duration::zero());
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>(nanos.count())};
}

}  // namespace

PtyLine::PtyLine(PseudoTerminal& pty) : slavePath_(pty.slavePath()) {
    heldSlave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (heldSlave_ < 0) fail(DEVICE_UNAVAILABLE, "cannot open " + slavePath_);
    // Released only after the open has succeeded: if the constructor throws, its destructor does
    // not run, and the master still belongs to pty, which closes it.
    master_ = pty.release();
}

PtyLine::~PtyLine() {
    if (master_ >= 0) ::close(master_);
    if (heldSlave_ >= 0) ::close(heldSlave_);
}

PtyLine::Wake PtyLine::wait(std::optional<TimePoint> deadline, int otherFd) const {
    for (;;) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {otherFd, POLLIN, 0}};
        // Worked out anew on each pass, so a signal or an early wake does not lengthen the whole
        // wait.
        timespec left{};
        if (deadline) left = timeLeft(*deadline);
        int n = ::ppoll(fds, otherFd >= 0 ? 2 : 1, deadline ? &left : nullptr, nullptr);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(DEVICE_IO_ERROR, "waiting on the line failed");
        }
        // Checked first, so otherFd wins when both are ready; a hang-up or error on it counts as
        // well, not just readable data.
        if (otherFd >= 0 && fds[1].revents != 0) return Wake::OTHER;
        // Bytes still waiting are reported before a hang-up seen in the same poll.
        if (fds[0].revents & POLLIN) return Wake::BYTES;
        // With the slave held, a hang-up or an error means the pty itself is gone.
        if (fds[0].revents != 0) {
            errno = EIO;
            fail(DEVICE_IO_ERROR, "the line is gone");
        }
        // Reached only when neither descriptor had anything, so bytes already there win over a
        // deadline that has passed.
        if (deadline && now() >= *deadline) return Wake::TIME;
        // Woken a little early: wait on.
    }
}

std::string PtyLine::readAvailable() const {
    std::string out;
    char buffer[256];
    for (;;) {
        pollfd fd{master_, POLLIN, 0};
        // The master is opened in blocking mode, so each read is preceded by a poll with no
        // timeout; otherwise the read after the last byte would wait for more.
        if (::poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN)) break;
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // An error ends the loop without a throw, and what was collected so far is returned.
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

void PtyLine::write(std::string_view bytes) const {
    while (!bytes.empty()) {
        ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(DEVICE_IO_ERROR, "writing to the line failed");
        }
        // The kernel may take only part: if 6 of 10 bytes went out, the next pass offers the
        // remaining 4.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

PtyLine::TimePoint PtyLine::now() { return std::chrono::steady_clock::now(); }

PathLink::PathLink(const std::string& target, const std::string& path) : target_(target), path_(path) {
    struct stat st {};
    // lstat looks at the link itself, so one whose target no longer exists is still found and
    // replaced.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            // lstat succeeded, so errno holds no reason of its own for the message.
            errno = EEXIST;
            fail(BAD_FILE_NAME, "will not replace " + path + " (not a symbolic link)");
        }
        if (::unlink(path.c_str()) != 0) fail(PERMISSION_DENIED, "cannot replace " + path);
    }
    if (::symlink(target.c_str(), path.c_str()) != 0) fail(PATH_ERROR, "cannot make the link " + path);
}

PathLink::~PathLink() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink(path_.c_str(), buffer, sizeof buffer - 1);
    // readlink adds no terminating zero, hence the explicit length. A link that now points
    // elsewhere, or is gone, is left alone.
    if (n >= 0 && std::string(buffer, static_cast<std::size_t>(n)) == target_) ::unlink(path_.c_str());
}

}  // namespace paragon::platform
