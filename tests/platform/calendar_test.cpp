// The UTC time as the program's kept files write it, and read back.
#include <gtest/gtest.h>

#include "platform/calendar.h"

namespace paragon::platform {
namespace {

using namespace std::chrono;

TEST(UtcText, WrittenToTheSecondAndReadBackExactlyInThatForm) {
    const system_clock::time_point t = sys_days{year{2027} / 1 / 2} + 10h + 38s + 700ms;
    EXPECT_EQ(utcText(t), "2027-01-02 10:00:38 UTC");
    EXPECT_EQ(parseUtcText("2027-01-02 10:00:38 UTC"), floor<seconds>(t));
    EXPECT_EQ(utcText(sys_days{year{2028} / 2 / 29} + 23h + 59min + 59s), "2028-02-29 23:59:59 UTC");
    EXPECT_EQ(parseUtcText(utcText(sys_days{year{1999} / 12 / 31})), sys_days{year{1999} / 12 / 31});
    for (const char* bad : {"", "2027-01-02 10:00:38", "2027-01-02 10:00:38 utc", "2027-1-02 10:00:38 UTC",
                            "2027-01-02T10:00:38 UTC", "2027-13-02 10:00:38 UTC", "2027-02-29 10:00:38 UTC",
                            "2027-01-02 24:00:00 UTC", "2027-01-02 10:60:00 UTC", "2027-01-02 10:00:38 UTC "})
        EXPECT_FALSE(parseUtcText(bad)) << bad;
}

}  // namespace
}  // namespace paragon::platform
