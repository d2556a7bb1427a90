// kept_table.h - the radio's memory table kept from one run to the next, in
// the program's state directory, where the pairing token and the server's
// log are too.
//
// The file is a memory-table file (file_format.h) with one line more, which
// marks when and how the radio's table was had, in the same quoted form:
//     "read","2027-01-02 10:00:38 UTC"<CR><LF>     (or "loaded")
// A reader of memory-table files stops after the 64th line, so `paragon
// memory show` and `memory load` take the kept file as it is. It is written
// whole through the file system's replacing write: a run that ends midway
// leaves the file of the read before.
#pragma once

#include <string>

#include "platform/files.h"
#include "store.h"

namespace paragon::memory {

class KeptTableFile : public TableKeeper {
public:
    KeptTableFile(platform::FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
    // None when the file is not there; a Failure naming the file when it is
    // there but not a kept table.
    std::optional<KeptTable> load() override;
    void keep(const KeptTable& kept) override;
    const std::string& path() const { return path_; }

private:
    platform::FileSystem& files_;
    std::string path_;
};

// The file's words for the two kinds of mark.
const char* markWord(RadioMark::Kind kind);

}  // namespace paragon::memory
