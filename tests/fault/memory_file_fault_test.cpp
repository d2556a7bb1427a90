// Bad memory-table files on the real disk: random bytes, quotes, lone CR or
// LF, NUL bytes, ten megabytes without a line end, missing and extra
// fields, an empty file, a directory or nothing under the name. Each gives
// the table the fields rules give, or a clean Failure after which every
// channel the file did not wholly hold is as it was; the file itself is
// never changed by reading it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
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
using memory::MemoryChannel;

// Differs from channelOf(n) in every field for every n, so a channel the reader replaced, even in
// part, can be told from one it left alone.
const MemoryChannel OLD{" 9", " 9 9 9 9 9", "OLDTAG ", "AM", "6.0"};

// Quotes inside a field are not doubled or escaped, so the case with ab"c has to write its line by
// hand.
std::string line(const std::vector<std::string>& fields, const std::string& end = "\r\n") {
    std::string s;
    for (std::size_t i = 0; i < fields.size(); ++i) s += (i ? "," : "") + ("\"" + fields[i] + "\"");
    return s + end;
}
// The tag is what tells the channels apart, since the digit in the fraction text repeats every
// ten: 5 and 15 share " 5 0 0 0 0" but carry CH5 and CH15.
MemoryChannel channelOf(int n) {
    return {" 1 4", " " + std::to_string(n % 10) + " 0 0 0 0", "CH" + std::to_string(n), "USB", "2.4"};
}
// The four-field and six-field cases count positions in this order: field 0 is mhzText, field 4 is
// filterText.
std::vector<std::string> fieldsOf(const MemoryChannel& c) {
    return {c.mhzText, c.fractionText, c.alphaTag, c.modeText, c.filterText};
}
std::string goodFile(const std::string& end = "\r\n") {
    std::string s;
    for (int n = 0; n < memory::CHANNELS; ++n) s += line(fieldsOf(channelOf(n)), end);
    return s;
}

// A -1 in channelsRead or failureNumber switches that comparison off, for input whose outcome is
// not worked out beforehand.
struct FileCase {
    std::string name;
    std::function<void(const std::string& path)> make;
    int channelsRead;   // channels replaced before the end; 64: the whole table
    int failureNumber;  // 0: no failure
    // Runs after the read whether or not it failed, so it can also look at the channels filled
    // before a failure; may be left empty.
    std::function<void(const memory::MemoryTable&)> check = {};
};

// Binary mode and an explicit size keep CR, LF and NUL bytes as given. The temporary stream closes
// at the end of the statement, so the file is complete before it is read.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
// The lambda holds its own copy of the bytes, so the case table can be built before any path is
// known.
auto file(std::string bytes) {
    return [bytes](const std::string& path) { writeFile(path, bytes); };
}
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class BadMemoryFile : public ::testing::Test {
protected:
    test::TempDir dir_{"fault-memory"};
};

TEST_F(BadMemoryFile, EveryFileGivesItsChannelsOrACleanFailure) {
    // The fixed seed gives the same bytes on every run, so a failing case can be repeated.
    std::mt19937 random(5);
    std::string noise(4096, '\0');
    for (char& b : noise) b = static_cast<char>(random());

    std::string fourFields, sixFields;
    // 64 lines of four fields give 256 fields: 51 channels of five and one field over, so channel
    // 51 runs into the end. Six a line give 384, of which the table needs only the first 320.
    for (int n = 0; n < memory::CHANNELS; ++n) {
        auto f = fieldsOf(channelOf(n));
        fourFields += line({f[0], f[1], f[2], f[3]});
        sixFields += line({f[0], f[1], f[2], f[3], f[4], "EXTRA"});
    }
    std::string withNul = goodFile();
    // The first match is channel 5, as CH50 to CH59 come later. The length 3 keeps the string from
    // ending at the NUL, and the split literal keeps "\0" and "5" from being read as one octal
    // escape.
    withNul.replace(withNul.find("CH5"), 3,
                    std::string("C\0"
                                "5",
                                3));

    // The unclosed quote starts right after three whole lines: channels 0 to 9 have one-digit
    // tags, so their lines are equally long and three times the first length is an exact cut.
    const std::vector<FileCase> cases = {
        {"a good file", file(goodFile()), 64, 0,
         [](const memory::MemoryTable& t) { EXPECT_EQ(t.channel(63), channelOf(63)); }},
        {"empty", file(""), 0, platform::INPUT_PAST_END},
        {"random bytes", file(noise), -1, -1},
        {"lone CR line ends", file(goodFile("\r")), 64, 0,
         [](const memory::MemoryTable& t) { EXPECT_EQ(t.channel(40), channelOf(40)); }},
        {"lone LF line ends", file(goodFile("\n")), 64, 0,
         [](const memory::MemoryTable& t) { EXPECT_EQ(t.channel(40), channelOf(40)); }},
        {"NUL bytes inside a field", file(withNul), 64, 0,
         [](const memory::MemoryTable& t) {
             EXPECT_EQ(t.channel(5).alphaTag, std::string("C\0"
                                                          "5",
                                                          3));
         }},
        {"a quote inside an unquoted field", file("ab\"c,d,e,f,g\r\n" + goodFile()), 64, 0,
         [](const memory::MemoryTable& t) {
             // The extra line in front moves the good file down by one channel, so its last line
             // is never needed.
             EXPECT_EQ(t.channel(0), (MemoryChannel{"ab\"c", "d", "e", "f", "g"}));
             EXPECT_EQ(t.channel(1), channelOf(0));
         }},
        {"a quote never closed",
         file(goodFile().substr(0, 3 * line(fieldsOf(channelOf(0))).size()) + "\"runs to the end, over, commas\r\n"), 3,
         platform::INPUT_PAST_END},
        {"ten megabytes without a line end", file(std::string(10'000'000, 'x')), 0, platform::INPUT_PAST_END},
        {"four fields a line", file(fourFields), 51, platform::INPUT_PAST_END,
         [](const memory::MemoryTable& t) {
             // The fields run on across the lines: channel 0 ends with the
             // first field of line 2, channel 1 starts with its second.
             EXPECT_EQ(t.channel(0).filterText, channelOf(1).mhzText);
             EXPECT_EQ(t.channel(1).mhzText, channelOf(1).fractionText);
             EXPECT_EQ(t.channel(1).fractionText, channelOf(1).alphaTag);
         }},
        {"six fields a line", file(sixFields), 64, 0,
         [](const memory::MemoryTable& t) {
             EXPECT_EQ(t.channel(0), channelOf(0));
             EXPECT_EQ(t.channel(1).mhzText, "EXTRA");
         }},
        {"a directory in place of the file", [](const std::string& p) { fs::create_directory(p); }, 0,
         platform::PATH_ERROR},
        {"missing", [](const std::string&) {}, 0, platform::FILE_NOT_FOUND},
    };

    platform::DiskFiles disk;
    int tried = 0;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const FileCase& c = cases[k];
        SCOPED_TRACE(c.name);
        const std::string path = (dir_.path() / ("MEM" + std::to_string(k) + ".TXT")).string();
        c.make(path);
        // A directory or a missing file has no bytes to compare, so the before-and-after check is
        // for regular files only.
        const bool regular = fs::is_regular_file(path);
        const std::string before = regular ? contentOf(path) : "";

        memory::MemoryTable table;
        for (int n = 0; n < memory::CHANNELS; ++n) table.setChannel(n, OLD);
        // The callback passes the index of the channel just finished, so n + 1 is a count. It
        // stays 0 when the open itself fails.
        int done = 0;
        int failure = 0;
        try {
            // Opening belongs inside the try, since a missing file may fail here before any
            // reading. An exception of another type is not caught and fails the whole test.
            auto in = disk.openForReading(path);
            memory::readTable(*in, table, [&done](int n) { done = n + 1; });
        } catch (const platform::Failure& f) {
            failure = f.number();
        }
        ++tried;
        if (c.channelsRead >= 0) {
            EXPECT_EQ(done, c.channelsRead);
        }
        if (c.failureNumber >= 0) {
            EXPECT_EQ(failure, c.failureNumber);
        }
        // Holds for the random bytes too: no failure means a full table, and running out of input
        // means an incomplete one. Other failure numbers put no bound on done.
        EXPECT_TRUE(failure == 0 ? done == 64 : failure != platform::INPUT_PAST_END || done < 64);
        // Covers the channel being read when the input ended: with four fields a line, channel 51
        // had one field available and must still be OLD as a whole.
        for (int n = done; n < memory::CHANNELS; ++n) EXPECT_EQ(table.channel(n), OLD) << "channel " << n;
        if (c.check) c.check(table);
        if (regular) {
            EXPECT_EQ(contentOf(path), before) << "reading changed the file";
        }
    }
    RecordProperty("cases", tried);
    std::printf("bad memory files tried: %d\n", tried);
}

}  // namespace
}  // namespace paragon
