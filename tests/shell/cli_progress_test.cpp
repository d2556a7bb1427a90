// The progress of a one-shot transfer on stderr: a bar redrawn in place on a
// terminal, plain lines elsewhere, nothing with --quiet.
#include <gtest/gtest.h>

#include <sstream>

#include "shell/cli_radio.h"
#include "support/fakes.h"

namespace paragon::shell {
namespace {

using namespace std::chrono_literals;

struct ProgressOutput : ::testing::Test {
    Options options;
    platform::SignalWatch signals;
    platform::DiskFiles files;
    test::FixedClock clock;
    std::ostringstream out, err;
    int columns_ = 80;

    std::string run(bool terminal) {
        CommandContext ctx{options, {}, signals, files, clock, out, err, terminal, [this] { return columns_; }};
        Progress progress(ctx, "memory read");
        progress(0, 64);
        clock.steady += 1000ms;
        progress(1, 64);
        clock.steady += 31000ms;
        progress(64, 64);
        progress.finish();
        return err.str();
    }
};

// Each redraw begins at the line's start and stays within the terminal's
// width (at most width - 1, so it never wraps onto a new line), blanks
// covering a longer line before.
TEST_F(ProgressOutput, ABarInPlaceOnATerminalOfItsWidth) {
    EXPECT_EQ(run(true),
              "\rmemory read [.......................] 0/64 channels  0:00 elapsed"
              "\rmemory read [.......................] 1/64 channels  0:01 elapsed  1:03 left"
              "\rmemory read [#######################] 64/64 channels  0:32 elapsed  0:00 left\n");
    for (int columns : {120, 80, 60, 40}) {
        SCOPED_TRACE(columns);
        err.str("");
        columns_ = columns;
        std::string text = run(true);
        ASSERT_EQ(text.back(), '\n');
        text.pop_back();
        for (std::size_t at = 0, next; at < text.size(); at = next) {
            ASSERT_EQ(text[at], '\r');
            next = std::min(text.find('\r', at + 1), text.size());
            EXPECT_LE(static_cast<int>(next - at - 1), columns - 1) << text.substr(at + 1, next - at - 1);
        }
    }
}

TEST_F(ProgressOutput, AShorterLineCoversTheLongerOneBefore) {
    CommandContext ctx{options, {}, signals, files, clock, out, err, true};
    Progress progress(ctx, "memory load");
    clock.steady += 600000ms;
    progress(1, 2);  // "10:00 left"
    const std::string first = err.str();
    progress(2, 2);  // "0:00 left", one shorter: a blank covers the last character
    const std::string second = err.str().substr(first.size());
    EXPECT_EQ(second.size(), first.size()) << err.str();
    EXPECT_EQ(second.substr(second.size() - 11), " 0:00 left ") << second;
}

TEST_F(ProgressOutput, PlainLinesElsewhereAndNothingWhenQuiet) {
    EXPECT_EQ(run(false),
              "memory read: channel 1 of 64, 0:01 elapsed, 1:03 left\n"
              "memory read: channel 64 of 64, 0:32 elapsed, 0:00 left\n");
    // Without this the plain lines of the first run would still be in the second one's result.
    err.str("");
    options.quiet = true;
    EXPECT_EQ(run(true), "");
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace paragon::shell
