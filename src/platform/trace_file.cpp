// trace_file.cpp - see trace_file.h.
#include "trace_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "calendar.h"
#include "failure.h"

namespace paragon::platform {

TraceFile::TraceFile(const std::string& path) : path_(path) {
    // O_NONBLOCK only for the open: a named pipe nobody reads is refused at
    // once (ENXIO) instead of holding the program before its first screen.
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd_ < 0) {
        int err = errno;
        throw Failure(err == ENOENT   ? PATH_ERROR
                      : err == EACCES ? PERMISSION_DENIED
                                      : BAD_FILE_NAME,
                      "cannot open the trace file " + path + ": " + std::strerror(err));
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    start_ = std::chrono::steady_clock::now();
    std::string header =
        "# paragon wire trace, started " + utcText() + "; times are milliseconds since then (monotonic clock)\n";
    append(header);
}

TraceFile::~TraceFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t TraceFile::elapsedMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
}

void TraceFile::append(std::string_view line) noexcept {
    std::size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return;  // lost; see the header
    }
}

}  // namespace paragon::platform
