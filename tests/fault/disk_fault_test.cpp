// Disk faults while the memory table is saved: the file system refuses to
// take the file past a given size (the process's file size limit stands in
// for a disk that fills up, which a test cannot make without mounting one).
// Wherever the write stops, the save fails with a Failure for the main
// error trap, the old file is exactly as it was and no temporary file is
// left beside it; with room enough the new file replaces it whole.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "memory/file_format.h"
#include "memory/table.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace paragon {
namespace {

namespace fs = std::filesystem;

// Files of this process may grow to `bytes` only; a write past it fails
// (EFBIG) instead of raising SIGXFSZ. Put back on leaving the scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t oldHandler_ = SIG_DFL;
};

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(DiskFault, ASaveThatCannotBeWrittenWholeLeavesTheOldFile) {
    const test::TempDir temp("fault-disk");
    const fs::path& dir = temp.path();
    const fs::path path = dir / "MEMS.TXT";

    memory::MemoryTable oldTable, newTable;
    for (int n = 0; n < memory::CHANNELS; ++n) {
        oldTable.setChannel(n, {" 7", " 0 5 0 0 0", "OLD    ", "AM", "6.0"});
        newTable.setChannel(
            n, {" 1 4", " 2 " + std::to_string(n % 10) + " 0 0 0", "NEW" + std::to_string(n), "USB", "2.4"});
    }
    platform::DiskFiles disk;
    {
        auto out = disk.openForReplacing(path.string());
        memory::writeTable(*out, oldTable);
        out->commit();
    }
    const std::string oldContent = contentOf(path);
    std::string newContent;
    for (int n = 0; n < memory::CHANNELS; ++n) newContent += memory::channelRecord(newTable.channel(n));
    ASSERT_GT(newContent.size(), 1000u);

    // No room, room inside the first record, between records, one byte short.
    const std::vector<rlim_t> limits = {0, 1, 2, 37, 512, newContent.size() - 1};
    int tried = 0;
    for (rlim_t limit : limits) {
        SCOPED_TRACE("room for " + std::to_string(limit) + " bytes");
        bool failed = false;
        try {
            FileSizeLimit room(limit);
            auto out = disk.openForReplacing(path.string());
            memory::writeTable(*out, newTable);
            out->commit();
        } catch (const platform::Failure&) {
            failed = true;
        }
        ++tried;
        EXPECT_TRUE(failed) << "a cut file was reported as saved";
        EXPECT_EQ(contentOf(path), oldContent) << "the old file was damaged";
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"MEMS.TXT"}) << "a temporary file was left";
    }

    // With room for the whole file it is replaced whole.
    {
        FileSizeLimit room(newContent.size());
        auto out = disk.openForReplacing(path.string());
        memory::writeTable(*out, newTable);
        out->commit();
    }
    ++tried;
    EXPECT_EQ(contentOf(path), newContent);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"MEMS.TXT"});

    RecordProperty("cases", tried);
    std::printf("disk-full points tried: %d\n", tried);
}

}  // namespace
}  // namespace paragon
