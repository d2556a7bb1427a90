// trace_file.h - the wire trace's file: opened once, appended to, closed at
// the end.
//
// Principles of operation: the file is appended to (append_file.h), so
// several runs can share one file; each run begins with a header line
// giving the date and time it started (UTC) and what its times count from. The times are milliseconds of the
// monotonic clock since that header: readable at a glance, free of the jumps
// of the wall clock, and still placed in real time by the header. Each line
// is written as soon as it is made.
#pragma once

#include <chrono>
#include <string>

#include "append_file.h"
#include "trace.h"

namespace paragon::platform {

class TraceFile : public TraceLog {
public:
    // Opens (or makes) the file; throws Failure naming it and the reason
    // when it cannot be opened for appending.
    explicit TraceFile(const std::string& path);
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    std::int64_t elapsedMs() override;
    void append(std::string_view line) noexcept override;

    const std::string& path() const { return file_.path(); }

private:
    AppendFile file_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace paragon::platform
