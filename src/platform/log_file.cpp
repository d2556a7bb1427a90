// log_file.cpp - see log_file.h.
#include "log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "calendar.h"
#include "failure.h"
#include "trace.h"

namespace paragon::platform {

namespace {

// Makes each missing directory above the file; an error shows when the
// file itself is opened.
void makeParents(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
}

}  // namespace

LogFile::LogFile(const std::string& path, std::size_t cap) : path_(path), cap_(cap) {
    makeParents(path);
    // O_NONBLOCK only for the open: a named pipe nobody reads is refused at
    // once instead of holding the program before its first screen.
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd_ < 0) {
        const int err = errno;
        throw Failure(err == ENOENT   ? PATH_ERROR
                      : err == EACCES ? PERMISSION_DENIED
                                      : BAD_FILE_NAME,
                      "cannot open the log file " + path + ": " + std::strerror(err));
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

LogFile::~LogFile() {
    if (fd_ >= 0) ::close(fd_);
}

// The file moves to PATH.1 and a new one starts; when another run moved it
// already, only the new one is opened. If no new one can be opened the old
// descriptor goes on (past the cap: better than losing the lines).
void LogFile::rotate() {
    struct stat mine {
    }, named{};
    if (::fstat(fd_, &mine) != 0) return;
    const bool stillNamed =
        ::stat(path_.c_str(), &named) == 0 && named.st_ino == mine.st_ino && named.st_dev == mine.st_dev;
    if (stillNamed && ::rename(path_.c_str(), (path_ + ".1").c_str()) != 0) return;
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ::close(fd_);
    fd_ = fd;
}

void LogFile::line(std::string_view text) noexcept {
    try {
        std::string out = utcText() + " " + oneLine(text) + "\n";
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            static_cast<std::size_t>(st.st_size) + out.size() > cap_)
            rotate();
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(fd_, out.data() + done, out.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            return;  // lost; see the header
        }
    } catch (...) {
        // No memory for the line: lost, as a line the disk refuses.
    }
}

}  // namespace paragon::platform
