// paragon-sim's command line, the fault descriptions above all.
#include <gtest/gtest.h>

#include "sim/sim_options.h"

namespace paragon::sim {
namespace {

TEST(SimOptionsTest, FaultDescriptions) {
    struct Case {
        const char* text;
        FaultKind kind;
        int at, count;
        char byte;
        int length;
    } cases[] = {
        {"wrong-ack:5", FaultKind::WRONG_ACK, 5, 1, 'N', 20},
        {"wrong-ack:3:2:a", FaultKind::WRONG_ACK, 3, 2, 'a', 20},
        {"extra-ack:7:0", FaultKind::EXTRA_ACK, 7, 0, 'N', 20},
        {"silent:10", FaultKind::SILENCE, 10, 0, 'N', 20},  // for ever unless counted
        {"silent:10:3", FaultKind::SILENCE, 10, 3, 'N', 20},
        {"garble:2", FaultKind::GARBLED_FRAME, 2, 1, 'N', 20},
        {"short-frame:2:1:12", FaultKind::SHORT_FRAME, 2, 1, 'N', 12},
        {"noise:4", FaultKind::NOISE, 4, 1, 'N', 20},
        {"noise:1:0:1", FaultKind::NOISE, 1, 0, 'N', 1},
        {"ignore:3:0", FaultKind::IGNORED, 3, 0, 'N', 20},
        {"timeout:1", FaultKind::TIME_OUT, 1, 0, 'N', 20},  // the quirks: for ever unless counted
        {"tune-toggles:2:1", FaultKind::TUNE_TOGGLES, 2, 1, 'N', 20},
        {"clear-leaves-memory:1", FaultKind::CLEAR_LEAVES_MEMORY, 1, 0, 'N', 20},
        {"skip-locked:4", FaultKind::SKIPS_LOCKED, 4, 0, 'N', 20},
    };
    for (const Case& c : cases) {
        Fault f = parseFault(c.text);
        EXPECT_EQ(f.kind, c.kind) << c.text;
        EXPECT_EQ(f.at, c.at) << c.text;
        EXPECT_EQ(f.count, c.count) << c.text;
        EXPECT_EQ(f.byte, c.byte) << c.text;
        EXPECT_EQ(f.length, c.length) << c.text;
    }
    for (const char* bad :
         {"wrong-ack", "wrong-ack:0", "wrong-ack:x", "wrong-ack:1:1:NN", "garble:1:1:5", "silent:1:-1", "hum:1",
          "short-frame:1:1:1:1", "noise:1:1:-1", "late-ack:1", "ignore:1:1:N", "timeout", "skip-locked:1:0:5"})
        EXPECT_THROW(parseFault(bad), SimUsageError) << bad;
}

TEST(SimOptionsTest, CommandLine) {
    SimProgramOptions o = parseSimOptions({"--channels", "mems.dat", "--link=/tmp/radio", "--no-pace", "--reaction",
                                           "15", "--fault", "silent:4", "--fault=garble:1", "--empty"});
    EXPECT_EQ(o.channelsFile, "mems.dat");
    EXPECT_EQ(o.link, "/tmp/radio");
    EXPECT_FALSE(o.pace);
    EXPECT_EQ(o.reaction.count(), 15);
    ASSERT_EQ(o.faults.size(), 2u);
    EXPECT_EQ(o.faults[1].kind, FaultKind::GARBLED_FRAME);
    EXPECT_TRUE(o.emptyChannels);
    EXPECT_TRUE(parseSimOptions({}).pace);
    EXPECT_TRUE(parseSimOptions({"--help"}).help);
    EXPECT_TRUE(parseSimOptions({"--version"}).version);
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--link"}, {"--no-pace=1"}, {"--reaction", "soon"}, {"extra"}})
        EXPECT_THROW(parseSimOptions(bad), SimUsageError) << ::testing::PrintToString(bad);
}

}  // namespace
}  // namespace paragon::sim
