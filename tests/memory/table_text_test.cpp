// memory show: the display screen's lines as plain text, and the rows they
// are made of against the screen's own teletype output.
#include <gtest/gtest.h>

#include "memory/table_lines.h"
#include "memory/table_text.h"
#include "platform/screen.h"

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

// The rows, each written from column 1 and ended, leave the screen and its
// cursor as the display's teletype output of the line did: for texts that
// end just before, at and just after a zone start and column 80, in every
// field, long ones from a file wrapping over several rows.
TEST(TableLines, RowsFillTheScreenAsTeletypeOutputDoes) {
    const std::vector<std::size_t> lengths = {0,  1,  7,  13, 14, 15, 27, 28, 29, 41,
                                              42, 55, 56, 57, 65, 66, 79, 80, 81, 255};
    for (std::size_t field = 0; field < 5; ++field) {
        for (std::size_t length : lengths) {
            MemoryChannel ch{" 1 4", " 2 5 0 0 0", "NET    ", "USB", "2.4"};
            std::string* texts[] = {&ch.mhzText, &ch.fractionText, &ch.alphaTag, &ch.modeText, &ch.filterText};
            *texts[field] = std::string(length, static_cast<char>('a' + field));
            MemoryTable table;
            table.setChannel(63, ch);

            platform::TextScreen teletype;
            teletype.locate(3, 1);
            teletype.print(numberForm(63));
            if (!table.isEmpty(63)) {
                teletype.print("      " + ch.mhzText + "." + ch.fractionText);
                teletype.nextZone();
                teletype.print(ch.alphaTag);
                teletype.nextZone();
                teletype.print(ch.modeText);
                teletype.nextZone();
                teletype.print(ch.filterText);
            }
            teletype.newLine();

            platform::TextScreen rows;
            rows.locate(3, 1);
            for (const std::string& row : channelLineRows(table, 63)) {
                EXPECT_LE(row.size(), 80u);
                rows.print(row);
                rows.newLine();
            }
            SCOPED_TRACE("field " + std::to_string(field) + ", length " + std::to_string(length));
            for (int r = 1; r <= platform::TextScreen::ROWS; ++r) EXPECT_EQ(rows.rowText(r), teletype.rowText(r)) << r;
            EXPECT_EQ(rows.cursorRow(), teletype.cursorRow());
            EXPECT_EQ(rows.cursorCol(), teletype.cursorCol());
        }
    }
}

}  // namespace
}  // namespace paragon::memory
