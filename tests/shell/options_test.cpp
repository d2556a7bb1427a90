// The command line: each option's value, and the one-line refusals.
#include <gtest/gtest.h>

#include "shell/options.h"

namespace paragon::shell {
namespace {

TEST(Options, NoOptionKeepsTheFixedChoices) {
    Options o = parseOptions({});
    EXPECT_EQ(o.port, "/dev/ttyS0");
    EXPECT_FALSE(o.simulate);
    EXPECT_EQ(o.pause.count(), 1000);
    EXPECT_EQ(o.replyTimeout.count(), 2000);
    EXPECT_FALSE(o.image.has_value());
    EXPECT_FALSE(o.trace.has_value()) << "no trace unless asked for";
    EXPECT_EQ(o.drives, (std::array<std::string, 4>{".", ".", ".", "."}));
}

TEST(Options, ValuesInBothForms) {
    Options o = parseOptions({"--port", "/dev/ttyUSB0", "--pause=0", "--reply-timeout", "0", "--image=x.bsv",
                              "--drive", "b=/tmp/mems", "--drive=D=/srv", "--simulate", "--trace", "wire.log"});
    EXPECT_EQ(o.port, "/dev/ttyUSB0");
    EXPECT_EQ(o.pause.count(), 0);
    EXPECT_EQ(o.replyTimeout.count(), 0);
    EXPECT_EQ(o.image.value(), "x.bsv");
    EXPECT_EQ(o.drives[1], "/tmp/mems");
    EXPECT_EQ(o.drives[3], "/srv");
    EXPECT_EQ(o.drives[0], ".");
    EXPECT_TRUE(o.simulate);
    EXPECT_EQ(o.trace.value(), "wire.log");
    EXPECT_EQ(parseOptions({"--trace=/tmp/t"}).trace.value(), "/tmp/t");
}

TEST(Options, TheNetworkServer) {
    Options o = parseOptions({});
    EXPECT_FALSE(o.serve);
    EXPECT_FALSE(o.listen);
    EXPECT_EQ(o.statusAge.count(), 1000);

    o = parseOptions({"serve", "--simulate", "--status-age", "250"});
    EXPECT_TRUE(o.serve);
    EXPECT_TRUE(o.simulate);
    EXPECT_EQ(o.statusAge.count(), 250);

    // A port alone stays on loopback.
    o = parseOptions({"--listen", "4533"});
    EXPECT_FALSE(o.serve);
    EXPECT_EQ(o.listen->host, "127.0.0.1");
    EXPECT_EQ(o.listen->port, 4533);
    o = parseOptions({"--port", "/dev/ttyUSB1", "serve", "--listen=[::1]:0"});
    EXPECT_TRUE(o.serve);
    EXPECT_EQ(o.listen->host, "::1");
    EXPECT_EQ(o.listen->port, 0);
}

TEST(Options, BadValuesAreRefused) {
    const std::vector<std::vector<std::string>> bad = {
        {"--pause", "-1"}, {"--pause", "1s"}, {"--pause", ""}, {"--pause"}, {"--reply-timeout", "99999999999"},
        {"--drive", "E=/tmp"}, {"--drive", "A"}, {"--drive", "A="}, {"--port", ""}, {"--frobnicate"},
        {"--simulate=yes"}, {"extra"}, {"--listen", "99999"}, {"--listen", "localhost:4532"},
        {"--listen", "::1:4532"}, {"--listen", ""}, {"--status-age", "soon"}, {"serve", "serve"}, {"--trace"}, {"--trace="},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.empty() ? "" : args[0]);
        EXPECT_THROW(parseOptions(args), UsageError);
    }
}

}  // namespace
}  // namespace paragon::shell
