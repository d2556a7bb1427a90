// trace_file.cpp - see trace_file.h.
#include "trace_file.h"

#include "calendar.h"

namespace paragon::platform {

TraceFile::TraceFile(const std::string& path)
    : file_(path, "the trace file"), start_(std::chrono::steady_clock::now()) {
    append("# paragon wire trace, started " + utcText() + "; times are milliseconds since then (monotonic clock)\n");
}

std::int64_t TraceFile::elapsedMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
}

void TraceFile::append(std::string_view line) noexcept { file_.write(line); }

}  // namespace paragon::platform
