// The table as CSV: the export the memory editors open, the import of what
// they write, and the rows it refuses with their line numbers.
#include <gtest/gtest.h>

#include "memory/csv.h"

namespace paragon::memory {
namespace {

const std::string HEADER = std::string(CSV_HEADER) + "\r\n";

TEST(CsvExport, OneRowPerChannelWithNeutralColumns) {
    MemoryTable t;
    t.setChannel(5, {" 1 4", " 2 5 0 0 0", "NET    ", "USB", "2.4"});
    t.setChannel(9, {" 0 7", " 0 3 0 0 0", "A,\"B\"  ", "TUNE", ".50"});  // a tag that needs quoting
    t.setChannel(10, {" 0 7", "", "", "AM", "6.0"});                      // no frequency texts
    t.setChannel(11, {"", "", "", "", ""});                               // empty: no row
    t.setChannel(12, {" 3 1", " 0 0 0 0 0", "", "USB", "2.4"});           // beyond the radio's range
    t.setChannel(13, {" 1 4", " 0 0 0 0 0", "", "USB", "3.0"});           // no filter of the radio's
    CsvExport e = exportCsv(t);
    EXPECT_EQ(e.text, HEADER + "5,NET,14.250000,,0.000000,,88.5,88.5,023,NN,USB,5.00,,,2.4\r\n" +
                          "9,\"A,\"\"B\"\"\",7.030000,,0.000000,,88.5,88.5,023,NN,CW,5.00,,,.50\r\n");
    ASSERT_EQ(e.skipped.size(), 3u);
    EXPECT_EQ(e.skipped[0].channel, 10);
    EXPECT_EQ(e.skipped[1].channel, 12);
    EXPECT_EQ(e.skipped[1].reason, "frequency 31.000000 MHz is outside 0.1 to 29.99999 MHz");
    EXPECT_EQ(e.skipped[2].channel, 13);
    // What export writes, import takes.
    EXPECT_TRUE(importCsv(e.text).problems.empty());
}

TEST(CsvImport, MapsWhatFits) {
    // Columns in another order, other columns, lower-case names, quoting
    // across a line end, a blank line, LF line ends.
    CsvImport in = importCsv(
        "Mode,Comment,frequency,location,NAME,Filter\n"
        "usb,\"two\nlines\",14.25,5,net,\n"
        "\n"
        "NFM,,29.6,63,Repeater 1,\n"
        "CWR,,7.0305,0,\" x9\",0.5\n");
    EXPECT_TRUE(in.problems.empty()) << in.problems[0].reason;
    EXPECT_EQ(in.rows, 3);
    // The empty filter cell takes a value that follows the mode: 2.4 for USB here, 6.0 for FM
    // below.
    EXPECT_EQ(in.table.channel(5), (MemoryChannel{" 1 4", " 2 5 0 0 0", "NET    ", "USB", "2.4"}));
    EXPECT_EQ(in.table.channel(63), (MemoryChannel{" 2 9", " 6 0 0 0 0", "REPEATE", "FM", "6.0"}));
    EXPECT_EQ(in.table.channel(0), (MemoryChannel{" 0 7", " 0 3 0 5 0", " X9    ", "CW", ".50"}));
    EXPECT_TRUE(in.table.isEmpty(1));
}

TEST(CsvImport, EachBadRowNamedByItsLine) {
    CsvImport in = importCsv(HEADER +
                             "1,A,14.2,,0,,88.5,88.5,023,NN,DV,5,,,\r\n"        // line 2
                             "64,B,14.2,,0,,88.5,88.5,023,NN,USB,5,,,\r\n"      // line 3
                             "2,C,30.0,,0,,88.5,88.5,023,NN,USB,5,,,\r\n"       // line 4
                             "3,D,14.200005,,0,,88.5,88.5,023,NN,USB,5,,,\r\n"  // line 5
                             "4,E,14.2MHz,,0,,88.5,88.5,023,NN,USB,5,,,\r\n"    // line 6
                             "5,F,14.2,,0,,88.5,88.5,023,NN,USB,5,,,3.0\r\n"    // line 7
                             "6,G,14.2,,0,,88.5,88.5,023,NN,USB,5,,,\r\n"       // good
                             "6,H,14.3,,0,,88.5,88.5,023,NN,USB,5,,,\r\n");     // line 9
    // Must be fatal, because the loop below indexes problems by the length of expected.
    ASSERT_EQ(in.problems.size(), 7u);
    const std::vector<std::pair<int, std::string>> expected = {
        {2, "mode 'DV'"},
        {3, "location '64'"},
        {4, "outside"},
        {5, "10 Hz steps"},
        {6, "not a number of MHz"},
        {7, "filter '3.0'"},
        {9, "given again (first on line 8)"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(in.problems[i].line, expected[i].first);
        EXPECT_NE(in.problems[i].reason.find(expected[i].second), std::string::npos) << in.problems[i].reason;
    }
    EXPECT_FALSE(in.table.isEmpty(6));
    // The first row for channel 6 wins; the refused duplicate leaves it untouched.
    EXPECT_EQ(in.table.channel(6).alphaTag, "G      ");
}

TEST(CsvImport, LineNumbersCountEveryKindOfLineEnd) {
    // CR alone (old Mac files), inside a quoted name too.
    CsvImport in = importCsv("Location,Name,Frequency,Mode\r1,\"A\rB\",14.2,USB\r2,C,14.2,DV\r");
    ASSERT_EQ(in.problems.size(), 1u);
    EXPECT_EQ(in.problems[0].line, 4);
}

TEST(CsvImport, AHeaderWithoutTheColumnsIsOneProblem) {
    for (const char* text : {"", "Name,Frequency\n1,14.2\n", "\xEF\xBB\xBFLocation,Frequency\n"}) {
        CsvImport in = importCsv(text);
        ASSERT_EQ(in.problems.size(), 1u) << text;
        EXPECT_EQ(in.problems[0].line, 1);
        EXPECT_EQ(in.rows, 0);
    }
}

// The message names what is wrong: which columns are missing, the
// separator a spreadsheet wrote, the quote that swallowed the rest.
TEST(CsvImport, TheHeaderProblemSaysWhichColumnIsMissingAndWhy) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Name,Frequency,Mode\n1,14.2,USB\n", "the header line has no Location column"},
        {"Location,Name\n", "the header line has no Frequency or Mode column"},
        {"Name\n", "the header line has no Location, Frequency or Mode column"},
        {"Location;Name;Frequency;Mode\r\n1;NET;14.2;USB\r\n",
         "the header line has no Location, Frequency or Mode column; its fields are separated by semicolons: save "
         "the file with commas as the separator"},
        {"Location,\"Name,Frequency,Mode\n1,A,14.2,USB\n", "a double quote here is never closed"},
    };
    for (const auto& [text, reason] : cases) {
        CsvImport in = importCsv(text);
        ASSERT_EQ(in.problems.size(), 1u) << text;
        EXPECT_EQ(in.problems[0].line, 1) << text;
        EXPECT_EQ(in.problems[0].reason, reason) << text;
    }
}

TEST(CsvImport, AnUnclosedQuoteIsNamedWhereItOpens) {
    CsvImport in = importCsv(
        "Location,Name,Frequency,Mode\r\n0,NET,14.2,USB\r\n1,\"40 M,7.1,LSB\r\n2,C,14.3,USB\r\n3,D,3.6,LSB\r\n");
    ASSERT_EQ(in.problems.size(), 1u);
    EXPECT_EQ(in.problems[0].line, 3);
    EXPECT_EQ(in.problems[0].reason, "a double quote here is never closed");
    EXPECT_FALSE(in.table.isEmpty(0));
    EXPECT_TRUE(in.table.isEmpty(1));
}

TEST(Csv, ExportThenImportGivesTheTableBack) {
    MemoryTable t;
    t.setChannel(0, {" 0 0", " 1 0 0 0 0", "       ", "AM", "6.0"});  // the lowest the radio tunes
    t.setChannel(31, {" 2 9", " 9 9 9 9 9", " A  B  ", "RTTY", ".25"});
    t.setChannel(63, {" 0 3", " 5 0 0 0 0", "NET    ", "LSB", "1.8"});
    CsvImport in = importCsv(exportCsv(t).text);
    EXPECT_TRUE(in.problems.empty());
    EXPECT_EQ(in.table, t);
}

}  // namespace
}  // namespace paragon::memory
