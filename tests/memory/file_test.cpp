// file_test.cpp - the memory-table file: the bytes written, the field rules
// on reading, files that end early or hold over-long fields, the replace
// that keeps a good file when writing fails, and the two file screens with
// their drive key, file name and "FILE NOT FOUND" retry.
#include <filesystem>

#include "memory/file_format.h"
#include "memory_fixture.h"
#include "memory_screens/file_screens.h"
#include "memory_screens/manage_menus.h"
#include "platform/failure.h"

namespace paragon::test {
namespace {

namespace fs = std::filesystem;
using memory::MemoryChannel;
using memory::MemoryTable;

// An InputFile over bytes held in memory.
class BytesIn : public platform::InputFile {
public:
    explicit BytesIn(std::string bytes) : bytes_(std::move(bytes)) {}
    // The cast keeps a byte of 0xFF at 255; as a signed char it would become -1 and look like the
    // end of the input.
    int get() override { return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : -1; }

private:
    std::string bytes_;
    // Index of the next byte. It stops at the size, so get() keeps returning -1 once the end is
    // reached.
    std::size_t pos_ = 0;
};

// Splits bytes with the real FieldReader, without grouping fields into channels, so the field
// rules can be checked apart from readTable.
std::vector<std::string> fieldsOf(const std::string& bytes) {
    BytesIn in(bytes);
    memory::FieldReader reader(in);
    std::vector<std::string> out;
    std::string field;
    while (reader.next(field)) out.push_back(field);
    return out;
}

// Five pairs of quotes, four commas and CR LF: 10 + 4 + 2 = 16 bytes.
const std::string EMPTY_LINE = "\"\",\"\",\"\",\"\",\"\"\r\n";

std::string repeat(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

TEST(MemoryFileFormat, EmptyTableIs64LinesOf16Bytes) {
    MemoryTable table;
    // Appends whatever arrives, so the check does not depend on how writeTable divides its output
    // into writes.
    struct Collect : platform::OutputFile {
        std::string bytes;
        void write(std::string_view b) override { bytes += b; }
        void commit() override {}
    } out;
    memory::writeTable(out, table);
    EXPECT_EQ(out.bytes.size(), 1024u);
    EXPECT_EQ(out.bytes, repeat(EMPTY_LINE, 64));
}

TEST(MemoryFileFormat, ChannelFromTheRadioIsA43ByteLine) {
    std::string line = memory::channelRecord(radioChannel());
    EXPECT_EQ(line, "\" 1 4\",\" 2 5 0 0 0\",\"NET    \",\"USB\",\"2.4\"\r\n");
    // The quoted fields take 6 + 12 + 9 + 5 + 5 = 37 bytes; four commas and CR LF bring that to
    // 43.
    EXPECT_EQ(line.size(), 43u);
}

// Quotes and line ends cannot be read back inside a field: they are written
// as an apostrophe and blanks, and the record reads back as those texts.
TEST(MemoryFileFormat, QuotesAndLineEndsInTextsAreReplaced) {
    // Each CR or LF turns into one blank, so "U\r\nB" gets two blanks and the text keeps its
    // length.
    MemoryChannel odd{"\"14\"", "a\rb", "c\nd", "U\r\nB", "2.4"};
    std::string line = memory::channelRecord(odd);
    EXPECT_EQ(line, "\"'14'\",\"a b\",\"c d\",\"U  B\",\"2.4\"\r\n");
    EXPECT_EQ(fieldsOf(line), (std::vector<std::string>{"'14'", "a b", "c d", "U  B", "2.4"}));
}

struct FieldCase {
    const char* name;
    // A std::string rather than a C string, because one case holds a NUL byte.
    std::string bytes;
    std::vector<std::string> fields;
};

TEST(MemoryFileFormat, FieldRules) {
    // Longer than the 255 characters a field keeps; the other 45 must be consumed too, or they
    // would show up as the next field.
    const std::string longText(300, 'x');
    // Two cases differ at the end of the input: ",,\r\n" gives three empty fields since the line
    // end closes the last one, while "a,   " gives only one because blanks alone do not start a
    // field. The last case passes its length of 4, as the literal would otherwise end at the NUL.
    const FieldCase cases[] = {
        {"quoted keep blanks and commas", "\" 1 4\",\"a, b \"\r\n", {" 1 4", "a, b "}},
        {"unquoted lose leading blanks, end at a comma", "  14,  2 5 ,NET\r\n", {"14", "2 5 ", "NET"}},
        {"blanks and tabs after a closing quote", "\"a\" \t ,\"b\"\t\r\n", {"a", "b"}},
        {"text after a closing quote is dropped", "\"a\"xyz,\"b\"\r\n", {"a", "b"}},
        {"CR and any LFs are one line end", "a\r\n\n\nb\rc", {"a", "b", "c"}},
        {"a lone LF ends a field", "a\nb", {"a", "b"}},
        {"empty fields", ",,\r\n", {"", "", ""}},
        {"quoted field runs over line ends", "\"a\r\nb\",c", {"a\r\nb", "c"}},
        {"unclosed quote runs to the end", "\"abc", {"abc"}},
        {"leading blanks only, then the end", "a,   ", {"a"}},
        {"over-long quoted field cut, next field read", "\"" + longText + "\",\"b\"", {longText.substr(0, 255), "b"}},
        {"over-long unquoted field cut, next field read", longText + ",b", {longText.substr(0, 255), "b"}},
        {"a byte of 255 and a NUL are text", std::string("\xff\0,z", 4), {std::string("\xff\0", 2), "z"}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fieldsOf(c.bytes), c.fields);
    }
}

TEST(MemoryFileFormat, SixFieldLineShiftsTheRest) {
    MemoryTable table;
    // Channels are filled from five consecutive fields, whatever line they stand on. The first two
    // lines give 11 fields: two channels and "k", which the next empty line completes. With 63
    // empty lines there are 326 fields, enough for the 320 that 64 channels need.
    BytesIn in("\"a\",\"b\",\"c\",\"d\",\"e\",\"f\"\r\n\"g\",\"h\",\"i\",\"j\",\"k\"\r\n" + repeat(EMPTY_LINE, 63));
    memory::readTable(in, table);
    EXPECT_EQ(table.channel(0), (MemoryChannel{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(table.channel(1), (MemoryChannel{"f", "g", "h", "i", "j"}));
    EXPECT_EQ(table.channel(2), (MemoryChannel{"k", "", "", "", ""}));
}

TEST(MemoryFileFormat, LinesAfterThe64thAreNotRead) {
    MemoryTable table;
    std::string line63 = "\"6\",\"3\",\"\",\"\",\"x\"\r\n";
    // The 63 empty lines put line63 at channel 63, the last one; the junk line behind it must
    // neither cause a failure nor wrap round to channel 0.
    BytesIn in(repeat(EMPTY_LINE, 63) + line63 + "\"junk\",\"\",\"\",\"\",\"\"\r\n");
    memory::readTable(in, table);
    EXPECT_EQ(table.channel(63), (MemoryChannel{"6", "3", "", "", "x"}));
    EXPECT_TRUE(table.isEmpty(0));
}

TEST(MemoryFileFormat, ShortFileKeepsTheWholeChannelsReadAndFails) {
    MemoryTable table;
    const MemoryChannel old{"o", "l", "d", "AM", "6.0"};
    // Filling every channel first makes a channel that was read as empty distinguishable from one
    // that was never touched.
    for (int n = 0; n < memory::CHANNELS; ++n) table.setChannel(n, old);
    // Two whole lines, then two fields of the third.
    BytesIn in(repeat(EMPTY_LINE, 2) + "\" 0 7\",\" 1\"\r\n");
    try {
        memory::readTable(in, table);
        FAIL() << "a short file must fail";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), platform::INPUT_PAST_END);
    }
    // Twelve fields make two whole channels and two spare fields. Channels 0 and 1 are replaced,
    // while channel 2 keeps its old texts because it is stored only when complete.
    EXPECT_TRUE(table.isEmpty(0));
    EXPECT_TRUE(table.isEmpty(1));
    EXPECT_EQ(table.channel(2), old);
    EXPECT_EQ(table.channel(63), old);
}

using MemoryFile = MemoryFixture;

TEST_F(MemoryFile, RoundTripKeepsEveryText) {
    store.setChannel(0, radioChannel());
    store.setChannel(7, {" 0 7", " 0 5 0 0 0", " A B C ", "RTTY", ".25"});
    store.setChannel(31, {"", "", "  lead", "", ""});                        // empty, still written
    store.setChannel(62, {" 1 4", " 0 0 0 0 0", "TUNER  ", "TUNE", "6.0"});  // a read brings TUNE in
    store.setChannel(63, {"x,y", "1 2", "", "odd", ""});                     // empty: its texts are kept
    const MemoryTable written = table;
    EXPECT_TRUE(runWithKeys(typed("amems.dat|"), [&] { memory::writeMemoryFile(ctx); }));
    EXPECT_EQ(trimmedRow(screen, 20), "                   WRITING MEMORY CHANNEL  63");

    store.replaceTable({});
    // Read through the load/save menu's choice 4, which shows the menu again.
    EXPECT_FALSE(runWithKeys(typed("4Amems.dat|"), [&] { memory::memoryMenuScreen(ctx); }));
    EXPECT_EQ(table, written);
    EXPECT_EQ(trimmedRow(screen, 10), std::string(24, ' ') + "MEMORY LOAD/SAVE MENU");
}

// A file is input too: one holding a channel the radio cannot take is not
// taken, and the message names the channel and its line.
TEST_F(MemoryFile, AFileWithAChannelTheRadioCannotTakeLeavesTheTableAsItWas) {
    std::string file;
    for (int n = 0; n < memory::CHANNELS; ++n)
        file += n == 5 ? "\" 3 1\",\" 0 0 0 0 0\",\"       \",\"USB\",\"2.4\"\r\n" : std::string(EMPTY_LINE);
    writeBytes(dir / "BAD.DAT", file);
    store.setChannel(2, radioChannel());
    const MemoryTable before = table;
    std::vector<std::string> shownAtPause;
    test::WatchingPauser watch;
    radio::Link watched{port, screen, watch, std::chrono::milliseconds(0)};
    ui::PopupContext watchedUi{screen, keyboard, *windows, watched, status};
    memory::MemoryContext watchedCtx{watchedUi, store, disk, drives, ""};
    watch.onPause = [&] {
        shownAtPause.push_back(trimmedRow(screen, 22) + "|" + trimmedRow(screen, 23) + "|" + trimmedRow(screen, 24));
    };
    EXPECT_TRUE(runWithKeys(typed("abad.dat|"), [&] { memory::readMemoryFile(watchedCtx); }));
    EXPECT_EQ(table, before);
    ASSERT_EQ(shownAtPause.size(), 1u);
    EXPECT_EQ(shownAtPause[0],
              "ERROR! channel 5, line 6 of the file:|frequency 31.000000 MHz is outside 0.1 to 29.99999 MHz|"
              "THE FILE WAS NOT TAKEN; THE TABLE IS AS IT WAS");
}

TEST_F(MemoryFile, ScreensShowThePromptsDriveAndProgress) {
    writeBytes(dir / "MEMS.DAT", repeat(EMPTY_LINE, 64));
    keyboard.keys.add(typed("cwrong.dat|mems.dat|"));
    EXPECT_TRUE(runWithKeys({}, [&] { memory::readMemoryFile(ctx); }));
    // seen[0]: drive prompt; seen[1]: first key of the name; the retry's
    // message is on the screen when the second name begins.
    ASSERT_GE(keyboard.seen.size(), 12u);
    EXPECT_EQ(keyboard.seen[0].text(20, 20, 24), "ENTER DRIVE LETTER (A-D)");
    EXPECT_EQ(keyboard.seen[1].text(20, 45, 1), "c");
    EXPECT_EQ(keyboard.seen[1].text(22, 20, 16), "ENTER FILENAME? ");
    const platform::TextScreen& retry = keyboard.seen[11];
    EXPECT_EQ(retry.text(22, 20, 16), "ENTER FILENAME? ");
    EXPECT_EQ(retry.text(22, 36, 45), std::string(45, ' '));  // nothing of the old name, "wrong.dat"
    EXPECT_EQ(retry.text(20, 45, 1), "c");                    // the drive stays
    EXPECT_EQ(pauser.at.size(), 1u);
    EXPECT_TRUE(table.isEmpty(0));
}

TEST_F(MemoryFile, NotFoundMessageStandsDuringThePause) {
    std::string shown;
    test::WatchingPauser watch;
    radio::Link watched{port, screen, watch, std::chrono::milliseconds(0)};
    ui::PopupContext watchedUi{screen, keyboard, *windows, watched, status};
    memory::MemoryContext watchedCtx{watchedUi, store, disk, drives, ""};
    watch.onPause = [&] { shown = screen.text(22, 20, 24); };
    EXPECT_FALSE(runWithKeys(typed("anone|"), [&] { memory::readMemoryFile(watchedCtx); }));  // asks again
    EXPECT_EQ(shown, "FILE NOT FOUND          ");
}

TEST_F(MemoryFile, DriveKeysMapToTheirDirectories) {
    fs::create_directories(dir / "b");
    // The fixture points all drives at dir, so B needs its own directory to show which entry the
    // key selected.
    drives.directory[1] = (dir / "b").string();
    EXPECT_TRUE(runWithKeys(typed("bout.dat|"), [&] { memory::writeMemoryFile(ctx); }));
    EXPECT_TRUE(fs::exists(dir / "b" / "out.dat"));
    EXPECT_FALSE(fs::exists(dir / "out.dat"));
}

TEST_F(MemoryFile, KeysNamingNoDriveFailLikeAMissingDrive) {
    // The file exists in every drive's directory, so a failure can come only from the drive key.
    writeBytes(dir / "mems.dat", repeat(EMPTY_LINE, 64));
    const std::vector<std::string> notDrives = {"E", "e", "1", key::function(2)};
    for (const std::string& k : notDrives) {
        SCOPED_TRACE(k);
        // The drive key is added whole, because typed() would split a longer key text into single
        // characters.
        std::vector<std::string> keys = {k};
        for (const std::string& c : typed("mems.dat|")) keys.push_back(c);
        keyboard.keys.add(keys);
        for (int write = 0; write < 2; ++write) {
            try {
                if (write)
                    memory::writeMemoryFile(ctx);
                else
                    memory::readMemoryFile(ctx);
                ADD_FAILURE() << "no drive, no file";
            } catch (const platform::Failure& f) {
                EXPECT_EQ(f.number(), platform::DISK_NOT_READY);
            }
            // The read has used its keys, so the write that follows gets the same ones again.
            if (!write) keyboard.keys.add(keys);
        }
    }
}

TEST_F(MemoryFile, NameInAnotherLetterCaseOpensTheOneMatch) {
    std::string line = memory::channelRecord(radioChannel());
    writeBytes(dir / "Mems.Dat", line + repeat(EMPTY_LINE, 63));
    EXPECT_TRUE(runWithKeys(typed("dMEMS.DAT|"), [&] { memory::readMemoryFile(ctx); }));
    EXPECT_EQ(table.channel(0), radioChannel());
}

// A writer that fails part-way, like a disk that fills up: the real file
// system's temporary file must go and the old file stay as it was.
class FailingDisk : public platform::FileSystem {
public:
    explicit FailingDisk(platform::FileSystem& real, int failAtWrite) : real_(real), failAt_(failAtWrite) {}
    std::unique_ptr<platform::InputFile> openForReading(const std::string& p) override {
        return real_.openForReading(p);
    }
    std::string pathInDirectory(const std::string& d, const std::string& n) override {
        return real_.pathInDirectory(d, n);
    }
    std::unique_ptr<platform::OutputFile> openForReplacing(const std::string& p) override {
        struct Out : platform::OutputFile {
            // Owned by the wrapper, so when a failed write unwinds, the real output is destroyed
            // along with it, uncommitted.
            std::unique_ptr<platform::OutputFile> real;
            int left;
            void write(std::string_view b) override {
                // Tests the count before lowering it: with 40, forty writes pass and the 41st
                // throws.
                if (left-- == 0) throw platform::Failure(platform::DISK_FULL, "disk full");
                real->write(b);
            }
            void commit() override { real->commit(); }
        };
        auto out = std::make_unique<Out>();
        out->real = real_.openForReplacing(p);
        out->left = failAt_;
        return out;
    }

private:
    platform::FileSystem& real_;
    int failAt_;
};

TEST_F(MemoryFile, FailedWriteKeepsTheOldFile) {
    const std::string good = memory::channelRecord(radioChannel()) + repeat(EMPTY_LINE, 63);
    writeBytes(dir / "mems.dat", good);
    FailingDisk failing(disk, 40);
    memory::MemoryContext failingCtx{ui, store, failing, drives, ""};
    keyboard.keys.add(typed("amems.dat|"));
    try {
        memory::writeMemoryFile(failingCtx);
        FAIL() << "the write must fail";
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), platform::DISK_FULL);
    }
    EXPECT_EQ(bytesOf(dir / "mems.dat"), good);
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1) << "the temporary file must not stay behind";
}

TEST_F(MemoryFile, ReadOnlyDirectoryKeepsTheOldFile) {
    const std::string good = memory::channelRecord(radioChannel()) + repeat(EMPTY_LINE, 63);
    writeBytes(dir / "mems.dat", good);
    // Without write permission no new file can be created in the directory, although mems.dat
    // itself stays writable.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    {
        // Some users, such as root, can create files despite the permissions, and then the
        // expected failure would not come. The block closes the probe before the test goes on.
        std::ofstream probe(dir / "probe");
        if (probe) {
            fs::permissions(dir, fs::perms::owner_all);
            GTEST_SKIP() << "directory permissions are not enforced for this user (root)";
        }
    }
    keyboard.keys.add(typed("amems.dat|"));
    // Not fatal on purpose of order: the permissions below must be restored even when this check
    // fails, so the directory can be cleaned up.
    EXPECT_THROW(memory::writeMemoryFile(ctx), platform::Failure);
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(bytesOf(dir / "mems.dat"), good);
}

TEST_F(MemoryFile, EmptyNameIsABadFileName) {
    // Enter straight after the drive key gives an empty name. Unlike a missing file, this leaves
    // the screen with a failure instead of asking again.
    keyboard.keys.add(typed("a|"));
    try {
        memory::readMemoryFile(ctx);
        FAIL();
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), platform::BAD_FILE_NAME);
    }
}

}  // namespace
}  // namespace paragon::test
