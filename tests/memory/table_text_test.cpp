// memory show: the display screen's lines as plain text.
#include <gtest/gtest.h>

#include "memory/table_text.h"

namespace paragon::memory {
namespace {

TEST(TableText, TheDisplayScreensColumnsForAllChannels) {
    MemoryTable t;
    t.setChannel(5, {" 1 4", " 2 5 0 0 0", "NET    ", "USB", "2.4"});
    // A tag longer than its zone pushes mode and filter one zone on; the
    // filter's zone would start past column 70, so it goes on the next line.
    t.setChannel(12, {" 0 7", " 0 3 0 0 0", "A VERY LONG TAG", "CW", ".50"});
    std::string text = tableText(t);

    std::vector<std::string> lines;
    for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(text.substr(at, nl - at));
    ASSERT_EQ(lines.size(), 3u + 64u + 1u);
    EXPECT_EQ(lines[0], "                        PARAGON MEMORY TABLE");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "MEMORY NO.    FREQUENCY    ALPHA TAG     MODE      CRYSTAL FILTER");
    EXPECT_EQ(lines[3], " 0");
    EXPECT_EQ(lines[3 + 5], " 5        1 4. 2 5 0 0 0    NET           USB           2.4");
    EXPECT_EQ(lines[3 + 12], " 12        0 7. 0 3 0 0 0   A VERY LONG TAG             CW");
    EXPECT_EQ(lines[3 + 13], ".50");
    EXPECT_EQ(lines.back(), " 63");
}

}  // namespace
}  // namespace paragon::memory
