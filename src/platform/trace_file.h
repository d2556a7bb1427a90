// trace_file.h - the wire trace's file: opened once, appended to, closed at
// the end.
//
// Principles of operation: the file is opened for appending (made if it is
// not there, mode 0644 less the umask), so several runs can share one file;
// each run begins with a header line giving the date and time it started
// (UTC) and what its times count from. The times are milliseconds of the
// monotonic clock since that header: readable at a glance, free of the jumps
// of the wall clock, and still placed in real time by the header. Each line
// is handed to the kernel with one write as soon as it is made, so a trace
// is complete up to the moment of a crash and can be read while the program
// runs (tail -f). A line that cannot be written (a full disk) is lost and
// the program goes on: the radio matters more than its trace.
#pragma once

#include <chrono>
#include <string>

#include "trace.h"

namespace paragon::platform {

class TraceFile : public TraceLog {
public:
    // Opens (or makes) the file; throws Failure naming it and the reason
    // when it cannot be opened for appending.
    explicit TraceFile(const std::string& path);
    ~TraceFile() override;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    std::int64_t elapsedMs() override;
    void append(std::string_view line) noexcept override;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace paragon::platform
