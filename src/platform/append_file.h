// append_file.h - a file that text is appended to, each piece with one
// write: the core that the server log (log_file.h) and the wire trace
// (trace_file.h) share.
//
// Principles of operation: the file is opened for appending (made if it is
// not there, mode 0644 less the umask), so several runs can share one file
// and each piece lands whole at its end. Each piece is handed to the kernel
// at once, so the file is complete up to the moment of a crash and can be
// read while the program runs (tail -f). A piece that cannot be written (a
// full disk) is lost and the program goes on: the radio matters more than
// its log or its trace.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace paragon::platform {

class AppendFile {
public:
    // Opens (or makes) the file; throws Failure "cannot open NAME PATH: the
    // reason" when it cannot be opened for appending ("the log file").
    AppendFile(const std::string& path, std::string_view name);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    void write(std::string_view bytes) noexcept;
    // The file's size when it is a regular file (a pipe or a terminal has
    // none that could grow too large).
    std::optional<std::size_t> regularSize() const;
    // Moves the file to ASIDE and starts a new one at the path; when another
    // run has moved it already, only the new one is opened. If no new one
    // can be opened the old one goes on being written.
    void startAfresh(const std::string& aside);
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace paragon::platform
