// cli_files.h - the files of the one-shot commands, each failure turned into
// a CommandFailed that names the file: memory-table files (read whole, or
// written under a temporary name that replaces the file only when complete)
// and the text of a CSV file.
#pragma once

#include <memory>
#include <string>

#include "cli.h"
#include "memory/table.h"
#include "platform/files.h"

namespace paragon::shell {

memory::MemoryTable readTableFile(platform::FileSystem& files, const std::string& path);

// Opened before the work that fills it (a read of the radio takes half a
// minute: a file that cannot be made should say so first).
class TableFileWriter {
public:
    TableFileWriter(platform::FileSystem& files, std::string path);
    void write(const memory::MemoryTable& table);  // the whole file, then it replaces the old one

private:
    std::string path_;
    std::unique_ptr<platform::OutputFile> out_;
};

// A text file read whole; one larger than the limit is refused.
std::string readTextFile(platform::FileSystem& files, const std::string& path, std::size_t limit);

}  // namespace paragon::shell
