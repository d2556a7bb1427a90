// log_file.h - a log of whole lines appended to a file, each stamped with
// the date and time (UTC): the full-screen program's network server log,
// which has no terminal line to go to while the screen is in use.
//
// The file is opened for appending once (append_file.h; its missing
// directories made with mode 0700 as the base directory convention asks for
// state), so the runs of a station share one log that `tail -F` can follow.
// Each line is written as soon as it is made.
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

#include "append_file.h"

namespace paragon::platform {

inline constexpr std::size_t LOG_CAP = 1024 * 1024;  // bytes of the file, before it is moved to PATH.1

class LogFile {
public:
    // Opens (or makes) the file; throws Failure naming it and the reason
    // when it cannot be opened for appending.
    explicit LogFile(const std::string& path, std::size_t cap = LOG_CAP);
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // "2026-12-24 15:20:07 UTC " and the text (control characters shown as
    // ".", by oneLine of trace.h), then a line end.
    void line(std::string_view text) noexcept;
    const std::string& path() const { return file_.path(); }

private:
    AppendFile file_;
    std::size_t cap_;
};

}  // namespace paragon::platform
