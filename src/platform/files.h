// files.h - disk files, opened by name, read or written whole within one
// operation and closed at once.
//
// Reading streams one byte at a time, so a huge or endless file costs no
// memory. Writing never damages an existing file: the new content goes to a
// temporary file in the same directory, which replaces the old name only on
// commit(), after it is complete and flushed to disk; an OutputFile destroyed
// without commit() removes its temporary file and leaves the old file as it
// was. Every failure is a Failure with the error number of failure.h
// (FILE_NOT_FOUND for a missing file, DISK_FULL, PERMISSION_DENIED, ...).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace paragon::platform {

class InputFile {
public:
    virtual ~InputFile() = default;  // closes the file
    // The next byte (0..255), or -1 at the end of the file.
    virtual int get() = 0;
};

class OutputFile {
public:
    virtual ~OutputFile() = default;  // without commit(): the temporary file goes, the old file stays
    virtual void write(std::string_view bytes) = 0;
    // Flushes, closes and renames the new content over the file's name.
    virtual void commit() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual std::unique_ptr<InputFile> openForReading(const std::string& path) = 0;
    virtual std::unique_ptr<OutputFile> openForReplacing(const std::string& path) = 0;
    // The path of a typed name in a directory: the exact name when it exists,
    // otherwise the one file whose name matches without regard to letter case,
    // otherwise the exact name (so that opening it reports it missing).
    virtual std::string pathInDirectory(const std::string& directory, const std::string& name) = 0;
};

// The real file system.
class DiskFiles : public FileSystem {
public:
    std::unique_ptr<InputFile> openForReading(const std::string& path) override;
    std::unique_ptr<OutputFile> openForReplacing(const std::string& path) override;
    std::string pathInDirectory(const std::string& directory, const std::string& name) override;
};

}  // namespace paragon::platform
