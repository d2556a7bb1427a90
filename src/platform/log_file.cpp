// log_file.cpp - see log_file.h.
#include "log_file.h"

#include <sys/stat.h>

#include "calendar.h"
#include "trace.h"

namespace paragon::platform {

namespace {

// Makes each missing directory above the file; an error shows when the
// file itself is opened.
const std::string& withParents(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    return path;
}

}  // namespace

LogFile::LogFile(const std::string& path, std::size_t cap) : file_(withParents(path), "the log file"), cap_(cap) {}

void LogFile::line(std::string_view text) noexcept {
    try {
        const std::string out = utcText() + " " + oneLine(text) + "\n";
        if (const auto size = file_.regularSize(); size && *size > 0 && *size + out.size() > cap_)
            file_.startAfresh(file_.path() + ".1");
        file_.write(out);
    } catch (...) {
        // No memory for the line: lost, as a line the disk refuses.
    }
}

}  // namespace paragon::platform
