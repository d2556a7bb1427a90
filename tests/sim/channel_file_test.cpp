// The radio's memory channels as a memory-table file: the exact bytes, the
// round trip, and the program's field rules on files written by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "platform/files.h"
#include "sim/channel_file.h"

namespace paragon::sim {
namespace {

std::string line(int n, const std::string& content) {
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) at = content.find("\r\n", at) + 2;
    return content.substr(at, content.find("\r\n", at) + 2 - at);
}

TEST(ChannelFileTest, WritesTheProgramsFormatByteForByte) {
    EXPECT_EQ(formatChannelTable(ChannelSet{}).size(), 1024u);
    EXPECT_EQ(line(0, formatChannelTable(ChannelSet{})), "\"\",\"\",\"\",\"\",\"\"\r\n");

    std::string text = formatChannelTable(startingChannels());
    EXPECT_EQ(line(0, text), "\" 1 0\",\" 0 0 0 0 0\",\"WWV 10 \",\"AM\",\"6.0\"\r\n");
    EXPECT_EQ(line(2, text), "\" 0 7\",\" 8 5 0 0 0\",\"CHU 7  \",\"AM\",\"6.0\"\r\n");
    EXPECT_EQ(line(8, text), "\" 1 4\",\" 0 8 0 0 0\",\"RTTY 20\",\"RTTY\",\".50\"\r\n");
    EXPECT_EQ(line(63, text), "\"\",\"\",\"\",\"\",\"\"\r\n");
    // A 14.25000 USB 2.4 channel is the 43-byte line the program writes after
    // reading it back from a radio.
    ChannelSet one{};
    one[5] = Channel{true, {1425000, Mode::USB, Filter::KHZ_2_4}, "NET    ", false};
    EXPECT_EQ(line(5, formatChannelTable(one)), "\" 1 4\",\" 2 5 0 0 0\",\"NET    \",\"USB\",\"2.4\"\r\n");
    EXPECT_EQ(line(5, formatChannelTable(one)).size(), 43u);
}

TEST(ChannelFileTest, ReadsBackWhatItWrote) {
    ChannelSet set = startingChannels();
    set[40] = Channel{true, {12345, Mode::TUNE, Filter::KHZ_0_25}, "A B 1 Z", false};
    ChannelTable back = parseChannelTable(formatChannelTable(set));
    EXPECT_TRUE(back.problems.empty()) << back.problems.front();
    for (Channel& c : set) c.locked = false;  // lock-outs are no part of the file
    EXPECT_EQ(back.channels, set);
}

struct FileCase {
    const char* name;
    std::string firstLine;
    Channel expected;
    bool problem;
};

TEST(ChannelFileTest, ReadingRulesAndWhatTheRadioCannotHold) {
    const Channel net{true, {1425000, Mode::USB, Filter::KHZ_2_4}, "NET    ", false};
    const FileCase cases[] = {
        {"the program's own line", "\" 1 4\",\" 2 5 0 0 0\",\"NET    \",\"USB\",\"2.4\"", net, false},
        {"unquoted fields, no blanks", "14,25,NET,USB,2.4", net, false},
        {"blanks before fields and after quotes", "  \" 1 4\" , \" 2 5\",  \"net\",USB,2.4", net, false},
        {"a comma inside quotes belongs to the tag", "14,25,\"N,T\",USB,2.4",
         Channel{true, {1425000, Mode::USB, Filter::KHZ_2_4}, "N T    ", false}, false},
        {"a tag longer than 7 is cut", "14,25,NETWORKS,USB,2.4",
         Channel{true, {1425000, Mode::USB, Filter::KHZ_2_4}, "NETWORK", false}, false},
        {"an empty filter is an empty channel", "14,25,NET,USB,", Channel{}, false},
        {"a mode the radio has not", "14,25,NET,XYZ,2.4", Channel{}, true},
        {"a filter the radio has not", "14,25,NET,USB,3.3", Channel{}, true},
        {"a frequency with a letter", "1a,25,NET,USB,2.4", Channel{}, true},
        {"three MHz digits", "145,25,NET,USB,2.4", Channel{}, true},
        {"above the range", "35,0,NET,USB,2.4", Channel{}, true},
        {"no frequency at all", ",,NET,USB,2.4", Channel{}, true},
    };
    for (const FileCase& c : cases) {
        std::string content = c.firstLine + "\r\n";
        for (int i = 1; i < 64; ++i) content += "\"\",\"\",\"\",\"\",\"\"\r\n";
        ChannelTable t = parseChannelTable(content);
        EXPECT_EQ(t.channels[0], c.expected) << c.name;
        EXPECT_EQ(t.problems.size(), c.problem ? 1u : 0u) << c.name;
        if (c.problem && !t.problems.empty()) {
            EXPECT_EQ(t.problems[0].rfind("channel 00: ", 0), 0u) << t.problems[0];
        }
    }
}

TEST(ChannelFileTest, LineEndsAndShortFiles) {
    // A carriage return with any line feeds after it is one line end; a
    // line feed alone ends a field too.
    ChannelTable t = parseChannelTable("7,1,A,CW,.50\r\n\n\n21,3,B,AM,6.0\n");
    EXPECT_EQ(t.channels[0].setting, (Setting{710000, Mode::CW, Filter::KHZ_0_50}));
    EXPECT_EQ(t.channels[1].setting, (Setting{2130000, Mode::AM, Filter::KHZ_6_0}));
    ASSERT_EQ(t.problems.size(), 1u);
    EXPECT_EQ(t.problems[0], "the file ends before channel 02; the rest are empty");
    EXPECT_FALSE(t.channels[2].filled);

    EXPECT_FALSE(t.complete);

    ChannelTable none = parseChannelTable("");
    EXPECT_EQ(none.channels, ChannelSet{});
    EXPECT_EQ(none.problems.size(), 1u);
    EXPECT_FALSE(none.complete);

    // Cut short within the last channel, even right before its last field:
    // the file ends too early, as the program reads it, and that channel
    // is not made up of empty fields.
    std::string sixtyThree;
    for (int n = 0; n < 63; ++n) sixtyThree += "7,1,A,CW,.50\r\n";
    for (const std::string lastLine : {"14,2", "14,2,NET,USB,", "14,2,NET,USB,   "}) {
        ChannelTable cut = parseChannelTable(sixtyThree + lastLine);
        EXPECT_FALSE(cut.complete) << lastLine;
        EXPECT_FALSE(cut.channels[63].filled) << lastLine;
        EXPECT_TRUE(cut.channels[62].filled) << lastLine;
        ASSERT_EQ(cut.problems.size(), 1u) << lastLine;
        EXPECT_EQ(cut.problems[0], "the file ends within channel 63; it and the rest are empty");
    }
    // A whole last line without its line end is a whole file.
    ChannelTable whole = parseChannelTable(sixtyThree + "14,2,NET,USB,2.4");
    EXPECT_TRUE(whole.complete);
    EXPECT_TRUE(whole.problems.empty());
    EXPECT_TRUE(whole.channels[63].filled);
}

TEST(ChannelFileTest, ThroughTheDisk) {
    std::string path = ::testing::TempDir() + "sim_channels_test_" + std::to_string(::getpid()) + ".txt";
    platform::DiskFiles files;
    writeChannelFile(files, path, startingChannels());
    ChannelTable back = readChannelFile(files, path);
    EXPECT_TRUE(back.problems.empty());
    EXPECT_EQ(back.channels[9].tag, "FM 10  ");
    std::remove(path.c_str());
}

}  // namespace
}  // namespace paragon::sim
