// The status fields' texts, one formatter each for the main screen and the
// page: the offset in its six columns and its side marks, and a garbled
// frame's digits, which no field may show wider than it is.
#include <gtest/gtest.h>

#include "radio/status_fields.h"

namespace paragon::radio {
namespace {

TEST(StatusFields, TheOffsetInItsColumnsWithItsSides) {
    Status s;
    s.selection = Selection::VFO_B;
    s.offsetOn = true;
    s.OFSB = {2, 0, 1, 5, 0};
    s.offsetSide = 6;
    EXPECT_EQ(offsetField(s), " -1.50rt");
    s.selection = Selection::VFO_A;
    s.OFSA = {0, 1, 2, 0, 5};
    s.offsetSide = 2;
    EXPECT_EQ(offsetField(s), "+12.05 t");
    s.OFSA = {2, 0, 0, 0, 0};  // a zero offset has no sign
    EXPECT_EQ(offsetField(s), " +0.00 t");
    // Digit bytes above 9, only a garbled frame has them: the number would
    // be "+120.00", wider than its six columns.
    s.OFSA = {0, 12, 0, 0, 0};
    s.offsetSide = 6;
    EXPECT_EQ(offsetField(s), "******rt");
    s.offsetOn = false;
    EXPECT_EQ(offsetField(s), "");
    s.offsetOn = true;
    s.selection = Selection::MEMORY;
    s.ST_MEMCH = "12";
    EXPECT_EQ(offsetField(s), "") << "a memory channel shows its number instead";
    EXPECT_EQ(channelField(s), "CH 12");
}

}  // namespace
}  // namespace paragon::radio
