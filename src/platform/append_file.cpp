// append_file.cpp - see append_file.h.
#include "append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "failure.h"

namespace paragon::platform {

namespace {

// O_NONBLOCK only for the open: a named pipe nobody reads is refused at
// once (ENXIO) instead of holding the program before its first screen.
int openForAppending(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

AppendFile::AppendFile(const std::string& path, std::string_view name) : path_(path), fd_(openForAppending(path)) {
    if (fd_ < 0) {
        const int err = errno;
        throw Failure(err == ENOENT   ? PATH_ERROR
                      : err == EACCES ? PERMISSION_DENIED
                                      : BAD_FILE_NAME,
                      "cannot open " + std::string(name) + " " + path + ": " + std::strerror(err));
    }
}

AppendFile::~AppendFile() {
    if (fd_ >= 0) ::close(fd_);
}

void AppendFile::write(std::string_view bytes) noexcept {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return;  // lost; see the header
    }
}

std::optional<std::size_t> AppendFile::regularSize() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::size_t>(st.st_size);
}

void AppendFile::startAfresh(const std::string& aside) {
    struct stat mine {
    }, named{};
    if (::fstat(fd_, &mine) != 0) return;
    const bool stillNamed =
        ::stat(path_.c_str(), &named) == 0 && named.st_ino == mine.st_ino && named.st_dev == mine.st_dev;
    if (stillNamed && ::rename(path_.c_str(), aside.c_str()) != 0) return;
    const int fd = openForAppending(path_);
    if (fd < 0) return;
    ::close(fd_);
    fd_ = fd;
}

}  // namespace paragon::platform
