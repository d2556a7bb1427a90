// files.cpp - the real file system behind files.h: buffered reading,
// replacing through a temporary file, and the letter-case lookup of a typed
// name.
#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "failure.h"

namespace paragon::platform {

namespace {

// The error numbers the operator's manual gives for what the system reports.
// A name too long for the file system is a bad file name, as the PC called
// it; a directory that does not exist is the PC's "path not found".
int openReadError(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return PERMISSION_DENIED;
    case EISDIR: return PATH_ERROR;
    case ENAMETOOLONG: return BAD_FILE_NAME;
    default: return DEVICE_IO_ERROR;
    }
}

int writeError(int err) {
    switch (err) {
    case ENOSPC:
    case EDQUOT: return DISK_FULL;
    case EACCES:
    case EROFS:
    case EPERM: return PERMISSION_DENIED;
    case ENOENT:
    case ENOTDIR:
    case EISDIR: return PATH_ERROR;
    case ENAMETOOLONG: return BAD_FILE_NAME;
    default: return DEVICE_IO_ERROR;
    }
}

[[noreturn]] void fail(int number, const std::string& path, int err) {
    throw Failure(number, path + ": " + std::strerror(err));
}

// --- reading ---------------------------------------------------------------

class DiskInput : public InputFile {
public:
    DiskInput(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~DiskInput() override { ::close(fd_); }
    DiskInput(const DiskInput&) = delete;
    DiskInput& operator=(const DiskInput&) = delete;

    int get() override {
        if (next_ == filled_ && !refill()) return -1;
        return static_cast<unsigned char>(buffer_[next_++]);
    }

private:
    bool refill() {
        if (ended_) return false;
        for (;;) {
            ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fail(errno == EISDIR ? PATH_ERROR : DEVICE_IO_ERROR, path_, errno);
            next_ = 0;
            filled_ = static_cast<std::size_t>(n);
            ended_ = n == 0;
            return n > 0;
        }
    }

    int fd_;
    std::string path_;
    char buffer_[8192];
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
    bool ended_ = false;
};

// --- replacing -------------------------------------------------------------

std::string directoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode a new file gets from open(2): read and write for all, less the
// umask. umask can only be read by setting it, and put back at once.
mode_t newFileMode() {
    mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

class DiskOutput : public OutputFile {
public:
    explicit DiskOutput(const std::string& path) {
        target_ = path;
        // A name that is a link stands for the file it points to: that file
        // is replaced, and the link stays a link.
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            if (char* real = ::realpath(path.c_str(), nullptr)) {
                target_ = real;
                ::free(real);
            }
        }
        if (nameOf(target_).empty()) throw Failure(PATH_ERROR, path + ": names a directory, not a file");
        struct stat old {};
        const bool exists = ::stat(target_.c_str(), &old) == 0;
        if (exists && S_ISDIR(old.st_mode)) throw Failure(PATH_ERROR, path + ": is a directory");

        std::string pattern = directoryOf(target_) + "/." + nameOf(target_) + ".XXXXXX";
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ < 0) fail(writeError(errno), path, errno);
        temporary_ = pattern;
        // mkstemp makes the file private; the new file gets the mode (and,
        // where allowed, the owner) of the one it replaces, or the mode any
        // new file of the user's would have.
        if (exists) {
            if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
                // Only root may give a file away; the user then owns the copy.
            }
            if (::fchmod(fd_, old.st_mode & 07777) != 0) failNow(errno);
        } else if (::fchmod(fd_, newFileMode()) != 0) {
            failNow(errno);
        }
    }

    ~DiskOutput() override { discard(); }
    DiskOutput(const DiskOutput&) = delete;
    DiskOutput& operator=(const DiskOutput&) = delete;

    void write(std::string_view bytes) override {
        usable();
        pending_.append(bytes);
        if (pending_.size() >= FLUSH_AT) flush();
    }

    void commit() override {
        if (committed_) return;
        usable();
        flush();
        if (::fsync(fd_) != 0 && errno != EINVAL) failNow(errno);
        int fd = fd_;
        fd_ = -1;
        // Some file systems only report a full disk when the file is closed.
        if (::close(fd) != 0 && errno != EINTR) failNow(errno);
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) failNow(errno);
        temporary_.clear();
        committed_ = true;
        // The new name on disk too, so that a power cut cannot bring back the
        // old file; the file itself is already safe, so this is best effort.
        int dir = ::open(directoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }

private:
    static constexpr std::size_t FLUSH_AT = 65536;

    void usable() const {
        if (broken_) throw Failure(DEVICE_IO_ERROR, target_ + ": the file could not be written");
        if (committed_) throw Failure(DEVICE_IO_ERROR, target_ + ": the file is already complete");
    }

    void flush() {
        std::size_t done = 0;
        while (done < pending_.size()) {
            ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failNow(errno);
            if (n == 0) failNow(ENOSPC);
            done += static_cast<std::size_t>(n);
        }
        pending_.clear();
    }

    // Any failure: the temporary file goes, the old file stays as it was.
    [[noreturn]] void failNow(int err) {
        discard();
        broken_ = true;
        fail(writeError(err), target_, err);
    }

    void discard() noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
        temporary_.clear();
        pending_.clear();
    }

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    std::string pending_;
    bool committed_ = false;
    bool broken_ = false;
};

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string joined(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

}  // namespace

std::unique_ptr<InputFile> DiskFiles::openForReading(const std::string& path) {
    // Non-blocking only for the open itself, so that a named pipe without a
    // writer cannot hold the program.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fail(openReadError(errno), path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        fail(DEVICE_IO_ERROR, path, err);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw Failure(PATH_ERROR, path + ": is a directory, not a file");
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::make_unique<DiskInput>(fd, path);
}

std::unique_ptr<OutputFile> DiskFiles::openForReplacing(const std::string& path) {
    return std::make_unique<DiskOutput>(path);
}

std::string DiskFiles::pathInDirectory(const std::string& directory, const std::string& name) {
    const std::string exact = joined(directory, name);
    struct stat st {};
    if (::lstat(exact.c_str(), &st) == 0) return exact;
    // A name typed with its own directories looks for its last part in the
    // directory they name, the directories themselves taken as typed.
    const auto slash = name.rfind('/');
    const std::string within = joined(directory, slash == std::string::npos ? "" : name.substr(0, slash + 1));
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if (last.empty()) return exact;
    DIR* dir = ::opendir(within.empty() ? "." : within.c_str());
    if (!dir) return exact;
    std::string match;
    int matches = 0;
    while (dirent* entry = ::readdir(dir)) {
        if (sameLetters(entry->d_name, last)) {
            match = entry->d_name;
            ++matches;
        }
    }
    ::closedir(dir);
    // Two names that differ only in case: the typed one decides, as typed.
    if (matches != 1) return exact;
    return joined(within, match);
}

}  // namespace paragon::platform
