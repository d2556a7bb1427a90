// store_test.cpp - the program's one memory table: the channels a load would
// change, who is told of a change, and the radio's table kept for the next
// run in the state directory's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "memory/file_format.h"
#include "memory/kept_table.h"
#include "memory/store.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace paragon::memory {
namespace {

using namespace std::chrono_literals;

const MemoryChannel NET{" 1 4", " 2 5 0 0 0", "NET    ", "USB", "2.4"};
const MemoryChannel WWV{" 1 0", " 0 0 0 0 0", "WWV 10 ", "AM", "6.0"};
// 2027-01-02 10:00:38 UTC.
const std::chrono::system_clock::time_point SOME_TIME{std::chrono::sys_days{std::chrono::year{2027} / 1 / 2} + 10h +
                                                      38s};

TEST(MemoryStore, ChangedAreTheChannelsALoadWouldChangeAndEveryChangeIsTold) {
    test::FixedClock clock;
    MemoryStore store(clock);
    int told = 0;
    std::optional<MemoryStore::Listening> listening(store.listen([&told] { ++told; }));
    store.setChannel(3, NET);
    EXPECT_EQ(store.changedChannels(), std::vector<int>{3}) << "nothing read yet: every channel is new to the radio";
    store.channelRead(3, NET);
    store.channelRead(4, WWV);
    store.radioDone(RadioMark::Kind::READ);
    EXPECT_EQ(store.changedChannels(), std::vector<int>{});
    store.setField(4, Field::filterText, "2.4");
    EXPECT_EQ(store.changedChannels(), std::vector<int>{4});
    store.channelLoaded(4, store.table().channel(4));
    EXPECT_EQ(store.changedChannels(), std::vector<int>{});
    EXPECT_EQ(told, 6);
    const std::uint64_t revision = store.revision();
    listening.reset();
    store.replaceTable(MemoryTable{});
    EXPECT_EQ(told, 6) << "no longer listening";
    EXPECT_GT(store.revision(), revision);
}

TEST(KeptTable, TheRadiosTableComesBackWithItsMarkInTheNextRun) {
    test::TempDir dir("kept");
    const std::string path = dir.file("memory-table");
    platform::DiskFiles disk;
    test::FixedClock clock;
    clock.wall = SOME_TIME;
    {
        KeptTableFile kept(disk, path);
        MemoryStore store(clock, &kept);
        EXPECT_FALSE(store.restore()) << "no file yet";
        store.channelRead(0, WWV);
        store.channelRead(5, NET);
        store.setChannel(6, NET);  // an edit is not the radio's: not kept
        store.radioDone(RadioMark::Kind::READ);
    }
    KeptTableFile kept(disk, path);
    MemoryStore next(clock, &kept);
    ASSERT_TRUE(next.restore());
    EXPECT_EQ(next.table().channel(0), WWV);
    EXPECT_EQ(next.table().channel(5), NET);
    EXPECT_TRUE(next.table().isEmpty(6));
    EXPECT_EQ(next.radioTable(), next.table());
    ASSERT_TRUE(next.radioMark());
    EXPECT_EQ(*next.radioMark(), (RadioMark{RadioMark::Kind::READ, SOME_TIME}));

    // A memory-table file with one more line: the file's readers take it.
    const std::string bytes = test::readFile(path);
    EXPECT_EQ(bytes.substr(bytes.size() - 34), "\"read\",\"2027-01-02 10:00:38 UTC\"\r\n");
    MemoryTable asFile;
    readTable(*disk.openForReading(path), asFile);
    EXPECT_EQ(asFile, next.table());
}

TEST(KeptTable, AFileThatIsNoKeptTableIsRefusedNamingItAndTheStoreStaysEmpty) {
    test::TempDir dir("kept");
    const std::string path = dir.file("memory-table");
    platform::DiskFiles disk;
    test::FixedClock clock;
    std::string memoryFile;
    for (int n = 0; n < CHANNELS; ++n) memoryFile += channelRecord(n == 5 ? NET : MemoryChannel{});
    const std::string cases[] = {
        "",                                                          // empty
        memoryFile.substr(0, 200),                                   // cut short
        memoryFile,                                                  // a plain memory-table file: no mark
        memoryFile + "\"read\",\"yesterday\"\r\n",                   // no time
        memoryFile + "\"fetched\",\"2027-01-02 10:00:38 UTC\"\r\n",  // no such mark
    };
    for (const std::string& content : cases) {
        SCOPED_TRACE(content.size());
        std::ofstream(path, std::ios::binary) << content;
        KeptTableFile kept(disk, path);
        MemoryStore store(clock, &kept);
        try {
            store.restore();
            ADD_FAILURE() << "taken";
        } catch (const platform::Failure& f) {
            EXPECT_NE(std::string(f.what()).find(path), std::string::npos) << f.what();
        }
        EXPECT_EQ(store.table(), MemoryTable{});
        EXPECT_FALSE(store.radioMark());
    }
}

}  // namespace
}  // namespace paragon::memory
