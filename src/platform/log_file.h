// log_file.h - a log of whole lines appended to a file, each stamped with
// the date and time (UTC): the full-screen program's network server log,
// which has no terminal line to go to while the screen is in use.
//
// The file is opened for appending once (made if it is not there, mode 0644
// less the umask, its missing directories made with mode 0700 as the base
// directory convention asks for state), so the runs of a station share one
// log that `tail -F` can follow. Each line is handed to the kernel with one
// write as soon as it is made; a line that cannot be written (a full disk)
// is lost and the program goes on: the radio matters more than its log.
//
// The file is bounded: a line that would take it past the cap first moves
// it to the one earlier file, PATH.1 (replacing the one before), and starts
// it afresh; so a flood costs at most twice the cap on the disk. Runs that
// share the file share its rotation: one that finds the file already moved
// by another opens the new one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace paragon::platform {

inline constexpr std::size_t LOG_CAP = 1024 * 1024;  // bytes of the file, before it is moved to PATH.1

class LogFile {
public:
    // Opens (or makes) the file; throws Failure naming it and the reason
    // when it cannot be opened for appending.
    explicit LogFile(const std::string& path, std::size_t cap = LOG_CAP);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // "2026-12-24 15:20:07 UTC " and the text (control characters shown as
    // ".", by oneLine of trace.h), then a line end.
    void line(std::string_view text) noexcept;
    const std::string& path() const { return path_; }

private:
    void rotate();

    std::string path_;
    std::size_t cap_;
    int fd_ = -1;
};

}  // namespace paragon::platform
