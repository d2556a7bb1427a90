// pty_line.h - the radio's end of a pseudo-terminal line, for a process that
// serves it (the simulated radio): waiting with a deadline, reading what has
// arrived, writing, the monotonic clock that paces the line, and a stable
// path name for the line.
//
// The radio holds a slave descriptor of its own for as long as it serves.
// Without it, reads on the master fail with EIO (and poll reports a hang-up
// without end) whenever no program has the slave open: between the moment
// the pty is made and the program's open, and after the program closes it.
// Holding it lets the program open, close and reopen the slave path at will,
// as it would a serial port with a radio that stays switched on. The held
// descriptor is opened at once, before any program can take exclusive use
// of the slave (TIOCEXCL refuses later opens).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "pty.h"

namespace paragon::platform {

class PtyLine {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Takes over the master of the pseudo-terminal and opens its slave to
    // hold it. Throws Failure when the slave cannot be opened.
    explicit PtyLine(PseudoTerminal& pty);
    ~PtyLine();  // closes both descriptors: the program's slave then sees a hang-up
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    const std::string& slavePath() const { return slavePath_; }

    enum class Wake { BYTES, OTHER, TIME };
    // Waits until bytes have arrived (BYTES), otherFd is readable (OTHER,
    // -1 for none) or the deadline passes (TIME; none waits for ever).
    Wake wait(std::optional<TimePoint> deadline, int otherFd) const;
    // Everything that has arrived, without waiting (may be empty).
    std::string readAvailable() const;
    void write(std::string_view bytes) const;

    static TimePoint now();

private:
    int master_ = -1;
    int heldSlave_ = -1;
    std::string slavePath_;
};

// A symbolic link from a chosen path to the slave, so that tests and scripts
// can name the line before it exists. An existing symbolic link at the path
// is replaced; any other file there is refused (Failure). The destructor
// removes the link if it still points at the slave.
class PathLink {
public:
    PathLink(const std::string& target, const std::string& path);
    ~PathLink();
    PathLink(const PathLink&) = delete;
    PathLink& operator=(const PathLink&) = delete;

private:
    std::string target_;
    std::string path_;
};

}  // namespace paragon::platform
