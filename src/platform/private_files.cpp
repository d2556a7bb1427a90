// private_files.cpp - see private_files.h.
#include "private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "failure.h"

namespace paragon::platform {

namespace {

[[noreturn]] void fail(const std::string& path, int error) {
    const int number = error == EACCES || error == EPERM ? PERMISSION_DENIED : error == ENOSPC ? DISK_FULL : PATH_ERROR;
    throw Failure(number, path + ": " + std::strerror(error));
}

void makeDirectories(const std::string& dir) {
    if (dir.empty()) return;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return;
    const auto slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0) makeDirectories(dir.substr(0, slash));
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) fail(dir, errno);
}

}  // namespace

std::optional<std::string> readPrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        fail(path, errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        fail(path, e);
    }
    if (st.st_mode & 077) {
        ::close(fd);
        throw Failure(PERMISSION_DENIED, path + ": other users may read it (chmod 600 it, or remove it for a new one)");
    }
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            fail(path, e);
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
        if (content.size() > 1024 * 1024) break;
    }
    ::close(fd);
    return content;
}

void writePrivateFile(const std::string& path, const std::string& content) {
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos) makeDirectories(path.substr(0, slash));
    const std::string temporary = path + ".new";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) fail(temporary, errno);
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            fail(path, e);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        fail(path, e);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        fail(path, e);
    }
}

std::string fileStamp(const std::string& path) {
    // lstat: a link put in the file's place is a change, even to the file.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "0";
    return std::to_string(st.st_ino) + ":" + std::to_string(st.st_mode) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
           std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

void makePrivateDirectory(const std::string& dir) { makeDirectories(dir); }

}  // namespace paragon::platform
