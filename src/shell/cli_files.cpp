// cli_files.cpp - see cli_files.h.
#include "cli_files.h"

#include <utility>

#include "memory/file_format.h"
#include "platform/failure.h"

namespace paragon::shell {

namespace {

// The platform's messages name the path already; the file's own faults
// (one that ends early) do not.
[[noreturn]] void fileFailed(const std::string& path, const platform::Failure& f) {
    std::string what = f.what();
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // message begins with the path; if it does, the path is not put there twice.
    if (what.rfind(path, 0) != 0) what = path + ": " + what;
    throw CommandFailed("file " + what);
}

}  // namespace

memory::MemoryTable readTableFile(platform::FileSystem& files, const std::string& path) {
    memory::MemoryTable table;
    try {
        auto in = files.openForReading(path);
        memory::readTable(*in, table);
    } catch (const platform::Failure& f) {
        fileFailed(path, f);
    }
    return table;
}

TableFileWriter::TableFileWriter(platform::FileSystem& files, std::string path) : path_(std::move(path)) {
    try {
        // Uses path_, since the parameter has been moved from by now.
        out_ = files.openForReplacing(path_);
    } catch (const platform::Failure& f) {
        fileFailed(path_, f);
    }
}

void TableFileWriter::write(const memory::MemoryTable& table) {
    try {
        memory::writeTable(*out_, table);
        // Comes last: if writeTable throws, commit is not reached and the old file is not
        // replaced.
        out_->commit();
    } catch (const platform::Failure& f) {
        fileFailed(path_, f);
    }
}

std::string readTextFile(platform::FileSystem& files, const std::string& path, std::size_t limit) {
    std::string text;
    try {
        auto in = files.openForReading(path);
        for (int c; (c = in->get()) >= 0;) {
            // Tested before the byte is added, so a file of exactly limit bytes passes and one
            // byte more is refused. CommandFailed is not a platform::Failure, so it leaves the try
            // block with its text unchanged.
            if (text.size() >= limit)
                throw CommandFailed("file " + path + ": larger than " + std::to_string(limit / 1024) +
                                    " KiB; that is no table of 64 channels");
            text += static_cast<char>(c);
        }
    } catch (const platform::Failure& f) {
        fileFailed(path, f);
    }
    return text;
}

}  // namespace paragon::shell
