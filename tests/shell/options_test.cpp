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
    // One directory for each of the drives A to D, in that order.
    EXPECT_EQ(o.drives, (std::array<std::string, 4>{".", ".", ".", "."}));
}

TEST(Options, ValuesInBothForms) {
    Options o = parseOptions({"--port", "/dev/ttyUSB0", "--pause=0", "--reply-timeout", "0", "--image=x.bsv", "--drive",
                              "b=/tmp/mems", "--drive=D=/srv", "--trace", "wire.log"});
    EXPECT_EQ(o.port, "/dev/ttyUSB0");
    EXPECT_EQ(o.pause.count(), 0);
    EXPECT_EQ(o.replyTimeout.count(), 0);
    EXPECT_EQ(o.image.value(), "x.bsv");
    EXPECT_EQ(o.drives[1], "/tmp/mems");
    EXPECT_EQ(o.drives[3], "/srv");
    EXPECT_EQ(o.drives[0], ".");
    EXPECT_TRUE(parseOptions({"--simulate"}).simulate);
    EXPECT_EQ(o.trace.value(), "wire.log");
    EXPECT_EQ(parseOptions({"--trace=/tmp/t"}).trace.value(), "/tmp/t");
}

TEST(Options, TheNetworkServersAddressAndStatusAge) {
    Options o = parseOptions({});
    EXPECT_FALSE(o.listen);
    EXPECT_EQ(o.statusAge.count(), 1000);
    // A port alone stays on loopback.
    o = parseOptions({"--listen", "4533", "--status-age=250"});
    EXPECT_EQ(platform::addressText(*o.listen), "127.0.0.1:4533");
    EXPECT_EQ(o.statusAge.count(), 250);
    o = parseOptions({"serve", "--listen=[::1]:0"});
    EXPECT_EQ(o.words, std::vector<std::string>{"serve"});
    EXPECT_EQ(platform::addressText(*o.listen), "[::1]:0");
    // localhost is loopback; it is the one name taken, and nothing is looked up.
    for (const char* name : {"localhost:4532", "LocalHost:4532"})
        EXPECT_EQ(platform::addressText(*parseOptions({"--listen", name}).listen), "127.0.0.1:4532") << name;
}

TEST(Options, TheBrowserRemotesAddress) {
    EXPECT_FALSE(parseOptions({}).web);
    const struct {
        const char* given;
        const char* address;
    } cases[] = {
        {"8532", "127.0.0.1:8532"},        // a port alone stays on loopback
        {"0", "127.0.0.1:0"},              // the system chooses
        {"192.0.2.7", "192.0.2.7:8532"},   // an address alone: the usual port
        {"localhost", "127.0.0.1:8532"},   //
        {"[::1]", "[::1]:8532"},           //
        {"192.0.2.7:80", "192.0.2.7:80"},  //
        {"[::1]:0", "[::1]:0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::addressText(*parseOptions({"--web", c.given}).web), c.address) << c.given;
    for (const char* bad : {"", "example.org", "192.0.2.7:", "99999", "::1", "[::1"})
        EXPECT_THROW(parseOptions({"--web", bad}), UsageError) << bad;
}

TEST(Options, ThePaletteByName) {
    EXPECT_EQ(parseOptions({}).palette, platform::Palette::LEGIBLE);
    EXPECT_EQ(parseOptions({"--palette", "vga"}).palette, platform::Palette::VGA);
    EXPECT_EQ(parseOptions({"--palette=vga", "--palette=legible"}).palette, platform::Palette::LEGIBLE);
    try {
        parseOptions({"--palette", "VGA"});
        ADD_FAILURE() << "names are lower case, as they are shown";
    } catch (const UsageError& e) {
        EXPECT_STREQ(e.what(), "--palette: 'VGA' is not a palette: legible or vga");
    }
}

TEST(Options, BadValuesAreRefused) {
    const std::vector<std::vector<std::string>> bad = {
        {"--pause", "-1"},
        {"--pause", "1s"},
        {"--pause", ""},
        {"--pause"},
        {"--reply-timeout", "99999999999"},
        {"--drive", "E=/tmp"},
        {"--drive", "A"},
        {"--drive", "A="},
        {"--port", ""},
        {"--frobnicate"},
        {"--simulate=yes"},
        {"-x"},
        {"--json=1"},
        {"--since"},
        {"--trace"},
        {"--trace="},
        {"--listen", "99999"},
        {"--listen", "localhost.localdomain:4532"},
        {"--listen", "example.org:4532"},
        {"--listen", "localhost"},
        {"--config", ""},
        {"--listen", "::1:4532"},
        {"--listen", ""},
        {"--status-age", "soon"},
        {"--palette"},
        {"--palette", ""},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.empty() ? "" : args[0]);
        EXPECT_THROW(parseOptions(args), UsageError);
    }
}

TEST(Options, WordsKeepTheirOrderAmongTheOptions) {
    // After -- an argument is a word even with a dash in front: -b is kept, where -x is refused
    // above.
    Options o = parseOptions({"--port", "P", "memory", "--quiet", "load", "a.mem", "--since=old.mem", "--", "-b"});
    EXPECT_EQ(o.words, (std::vector<std::string>{"memory", "load", "a.mem", "-b"}));
    EXPECT_EQ(o.port, "P");
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.since.value(), "old.mem");
    // Options are noted by name without dashes, in the order given; the words between them and the
    // -- leave no entry.
    EXPECT_EQ(o.given, (std::vector<std::string>{"port", "quiet", "since"}));
    EXPECT_EQ(o.origin.at("port"), "command line");
}

}  // namespace
}  // namespace paragon::shell
