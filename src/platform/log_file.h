// log_file.h - a log of whole lines appended to a file, each stamped with
// the date and time (UTC): the full-screen program's network server log,
// which has no terminal line to go to while the screen is in use.
//
// The file is opened for appending once (made if it is not there, mode 0644
// less the umask, its missing directories made with mode 0700 as the base
// directory convention asks for state), so the runs of a station share one
// log that `tail -f` can follow. Each line is handed to the kernel with one
// write as soon as it is made; a line that cannot be written (a full disk)
// is lost and the program goes on: the radio matters more than its log.
#pragma once

#include <string>
#include <string_view>

namespace paragon::platform {

class LogFile {
public:
    // Opens (or makes) the file; throws Failure naming it and the reason
    // when it cannot be opened for appending.
    explicit LogFile(const std::string& path);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // "2026-12-24 15:20:07 UTC " and the text (control characters shown as
    // "."), then a line end.
    void line(std::string_view text) noexcept;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace paragon::platform
