// The progress of a one-shot transfer on stderr: a bar redrawn in place on a
// terminal, plain lines elsewhere, nothing with --quiet.
#include <gtest/gtest.h>

#include <sstream>

#include "shell/cli_radio.h"
#include "support/fakes.h"

namespace paragon::shell {
namespace {

using namespace std::chrono_literals;

// Takes a Progress through a transfer of 64 channels on a clock the test moves by hand, so the
// times in the expected text are exact. err belongs to the fixture and run returns all it holds,
// so a second run in one test adds to the first one's text.
struct ProgressOutput : ::testing::Test {
    Options options;
    platform::SignalWatch signals;
    platform::DiskFiles files;
    test::FixedClock clock;
    std::ostringstream out, err;

    std::string run(bool terminal) {
        CommandContext ctx{options, {}, signals, files, clock, out, err, terminal};
        Progress progress(ctx, "memory read");
        progress(0, 64);
        clock.steady += 1000ms;
        // One channel in 1 s leaves 63 at the same pace, hence the 1:03 left in the expected text.
        progress(1, 64);
        clock.steady += 31000ms;
        progress(64, 64);
        progress.finish();
        return err.str();
    }
};

TEST_F(ProgressOutput, ABarInPlaceOnATerminal) {
    EXPECT_EQ(run(true),
              "\rmemory read [..............................] 0/64 channels  0:00 elapsed   "
              "\rmemory read [..............................] 1/64 channels  0:01 elapsed  1:03 left   "
              "\rmemory read [##############################] 64/64 channels  0:32 elapsed  0:00 left   \n");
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
