// The main status screen read back from the grid: each field's text, place
// and colour for a table of frames, that nothing else changes, and the clock
// as glyph rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/screen.h"
#include "radio/link.h"
#include "radio/status.h"
#include "shell/main_screen.h"
#include "support/fakes.h"

namespace paragon::shell {
namespace {

// In these attribute bytes the high four bits are the background and the low four the foreground:
// 0x70 is foreground 0 on background 7.
constexpr std::uint8_t CYAN = 0x0B;     // 11/0
constexpr std::uint8_t GREEN = 0x0A;    // 10/0
constexpr std::uint8_t VERSION = 0x70;  // 0/7

struct Field {
    int row, col;
    std::string text;
    std::uint8_t attr;
};

// A screen whose every cell is marked, so that any cell painted shows.
platform::TextScreen markedScreen() {
    platform::TextScreen screen;
    for (int r = 1; r <= platform::TextScreen::ROWS; ++r)
        for (int c = 1; c <= platform::TextScreen::COLS; ++c) screen.setCell(r, c, {'~', 0x1E});
    return screen;
}

// A marked screen with one frame painted on it. Link is built from port, screen and pauser, so it
// has to stay declared after them. status and splitMark live on between calls of paint, which lets
// a test paint one frame after another, as for split going on and off.
struct Painted {
    test::ScriptedPort port;
    test::CountingPauser pauser;
    platform::TextScreen screen = markedScreen();
    radio::Link link{port, screen, pauser, std::chrono::milliseconds(0)};
    radio::Status status;
    ImageOverlay splitMark = makeSplitMark();

    explicit Painted(const test::FrameFields& values) { paint(values); }
    void paint(const test::FrameFields& values) {
        port.frame = test::makeFrame(values);
        paintStatus(screen, link, status, splitMark);
    }
};

void expectField(const platform::TextScreen& screen, const Field& f) {
    EXPECT_EQ(screen.text(f.row, f.col, static_cast<int>(f.text.size())), f.text) << "at " << f.row << "," << f.col;
    for (int i = 0; i < static_cast<int>(f.text.size()); ++i)
        EXPECT_EQ(screen.cell(f.row, f.col + i).attr, f.attr) << "at " << f.row << "," << f.col + i;
}

// Each case paints its frame on a fresh marked screen and checks the fields it lists, no others.
// The frequency digits count tens of hertz: 0705000 is 7.05000 MHz, shown with a blank before each
// character and its leading zero blanked, 16 columns in all.
TEST(PaintStatus, FieldsForATableOfFrames) {
    using test::FrameFields;
    auto with = [](auto change) {
        FrameFields v;
        change(v);
        return v;
    };
    struct Case {
        const char* name;
        FrameFields values;
        std::vector<Field> fields;
    } cases[] = {
        {"7 MHz, VFO A, no offset, date and time",
         with([](FrameFields& v) { v.digits = "0705000"; }),
         {{5, 42, "   7 . 0 5 0 0 0", CYAN},
          {5, 60, "        DATE/TM ", CYAN},
          {8, 42, "vfoA", GREEN},
          {11, 42, "USB ", GREEN},
          {14, 42, "f2.4", GREEN},
          {22, 67, VERSION_TEXT, VERSION}}},
        {"14 MHz keeps its tens digit", FrameFields{}, {{5, 42, " 1 4 . 2 0 0 5 0", CYAN}}},
        {"memory channel 5 whatever the offset",
         with([](FrameFields& v) {
             // 0x20 in selection turns the offset on and ofsa holds one, yet with C as the low
             // digit the radio is in memory mode and the channel takes the offset's place.
             v.selection = 0x2C;
             v.memch = 0x05;
             v.ofsa = {0, 1, 2, 3, 4};
         }),
         {{5, 60, "CH 5    ", CYAN}, {8, 42, "MEM ", GREEN}}},
        {"channel 12",
         with([](FrameFields& v) {
             // memch is read by its hexadecimal digits: 0x12 is channel 12, not 18.
             v.selection = 0x0E;
             v.memch = 0x12;
         }),
         {{5, 60, "CH 12   ", CYAN}}},
        {"VFO B, minus offset, both sides",
         with([](FrameFields& v) {
             // Low digit 4 of selection is VFO B, so ofsb is the record used. Its first number
             // carries the sign, 2 meaning minus, and the other four are the digits of 01.50; low
             // digit 6 of filterOffset marks both sides, rt.
             v.selection = 0x24;
             v.filterOffset = 0x46;
             v.ofsb = {2, 0, 1, 5, 0};
         }),
         {{5, 60, " -1.50rt", CYAN}, {8, 42, "vfoB", GREEN}}},
        {"VFO A, transmit side only, two tens digits",
         with([](FrameFields& v) {
             // Low digit 2 of filterOffset is the transmit side alone, shown as t; its high digit
             // 1 is the .50 filter. The 1 that leads the offset record leaves the sign a plus, and
             // 1, 2, 0, 5 read 12.05.
             v.selection = 0x28;
             v.filterOffset = 0x12;
             v.ofsa = {1, 1, 2, 0, 5};
         }),
         {{5, 60, "+12.05 t", CYAN}, {14, 42, "f.50", GREEN}}},
        {"zero offset with a minus flag, receive side",
         with([](FrameFields& v) {
             // The 2 at the front would mean minus, but an offset of zero is shown with a plus.
             v.selection = 0x68;
             v.filterOffset = 0x84;
             v.ofsa = {2, 0, 0, 0, 0};
         }),
         {{5, 60, " +0.00r ", CYAN}, {14, 42, "f6.0", GREEN}}},
        {"below one kHz, minus, no side mark",
         with([](FrameFields& v) {
             // 3 has the minus bit, 2, set as well as 1, so the sign is minus; low digit 0 of
             // filterOffset leaves two blanks where r and t would be.
             v.selection = 0xA9;
             v.filterOffset = 0x20;
             v.ofsa = {3, 0, 0, 9, 0};
         }),
         {{5, 60, " -0.90  ", CYAN}, {14, 42, "f1.8", GREEN}}},
        {"VFO B ignores the VFO A record",
         with([](FrameFields& v) {
             // Had ofsa been taken by mistake, the field would read +99.99.
             v.selection = 0x25;
             v.filterOffset = 0x42;
             v.ofsa = {0, 9, 9, 9, 9};
             v.ofsb = {0, 0, 2, 4, 0};
         }),
         {{5, 60, " +2.40 t", CYAN}}},
        {"garbled offset digits too large for the field",
         with([](FrameFields& v) {
             // A 10 in the tens place makes 100.00, seven characters with its sign, and the number
             // has six columns; it is starred out, while the side marks and the display beside it
             // stay in place.
             v.selection = 0x28;
             v.filterOffset = 0x46;
             v.ofsa = {0, 10, 0, 0, 0};
         }),
         {{5, 60, "******rt", CYAN}, {5, 68, "DATE/TM ", CYAN}}},
        {"tag for low digit 9",
         with([](FrameFields& v) {
             // With the tag shown the auxiliary display is 10 columns wide: two blanks, the seven
             // characters of the tag and one blank.
             v.selection = 0x09;
             v.tag = "W1AW A ";
         }),
         {{5, 68, "  W1AW A  ", CYAN}}},
        {"tag for low digit 5",
         with([](FrameFields& v) {
             v.selection = 0x05;
             v.tag = "HOME   ";
         }),
         {{5, 68, "  HOME    ", CYAN}}},
        {"tag for low digit 7, VFO B split",
         with([](FrameFields& v) {
             v.selection = 0x07;
             v.tag = "SPLITB ";
         }),
         {{5, 68, "  SPLITB  ", CYAN}, {8, 42, "vfoB", GREEN}}},
        {"tag for low digit B, VFO A split",
         with([](FrameFields& v) {
             v.selection = 0x0B;
             v.tag = "SPLITA ";
         }),
         {{5, 68, "  SPLITA  ", CYAN}, {8, 42, "vfoA", GREEN}}},
        {"tag for low digit 1",
         with([](FrameFields& v) {
             v.selection = 0x01;
             v.tag = "ABCDEFG";
         }),
         {{5, 68, "  ABCDEFG ", CYAN}}},
        {"CW padded", with([](FrameFields& v) { v.mode = 0x82; }), {{11, 42, "CW  ", GREEN}}},
        {"RTTY fills the field", with([](FrameFields& v) { v.mode = 0x40; }), {{11, 42, "RTTY", GREEN}}},
        {"one-character filter byte", with([](FrameFields& v) { v.filterOffset = 0x0F; }), {{14, 42, "f.25", GREEN}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Painted p(c.values);
        for (const auto& f : c.fields) expectField(p.screen, f);
    }
}

TEST(PaintStatus, LowDigitsOtherThan1579BShowDateAndTime) {
    // 0x03, 0x0D and 0x0F have bit 1 set, as the digits that show the tag do, and still show none,
    // so that bit alone does not decide. TAGTEXT is in the frame to show up if the tag were
    // painted by mistake.
    for (std::uint8_t selection : {0x03, 0x06, 0x0A, 0x0D, 0x0F, 0x08}) {
        SCOPED_TRACE(static_cast<int>(selection));
        test::FrameFields v;
        v.selection = selection;
        v.tag = "TAGTEXT";
        Painted p(v);
        expectField(p.screen, {5, 68, "DATE/TM ", CYAN});
        EXPECT_EQ(p.screen.text(5, 76, 2), "~~") << "only 8 columns are written";
    }
}

TEST(PaintStatus, SplitShowsItsWordUnderTheVfoAndGivesThePictureBack) {
    // Split forms of both VFOs, then split off, then split again: while off,
    // the cells are the picture's own, whatever they were.
    test::FrameFields v;
    Painted p(v);
    // Set after the first paint, which left split off, so the cells given back later have to be
    // those found when the word goes up, not a copy from the start.
    p.screen.setCell(9, 44, {'x', 0x4E});  // something of the picture's own there
    const std::string picture = p.screen.text(9, 42, 5);
    // Four split frames in a row: a repaint that saved the cells again would save the word SPLIT
    // as the picture, and the checks after split goes off would fail.
    for (std::uint8_t selection : {0x0A, 0x06, 0x0B, 0x07}) {
        SCOPED_TRACE(static_cast<int>(selection));
        v.selection = selection;
        p.paint(v);
        EXPECT_TRUE(p.status.split);
        expectField(p.screen, {9, 42, "SPLIT", GREEN});
    }
    v.selection = 0x08;
    p.paint(v);
    EXPECT_FALSE(p.status.split);
    EXPECT_EQ(p.screen.text(9, 42, 5), picture);
    EXPECT_EQ(p.screen.cell(9, 44), (platform::Cell{'x', 0x4E}));
    EXPECT_EQ(p.screen.cell(9, 42), (platform::Cell{'~', 0x1E}));
    v.selection = 0x0E;  // memory mode: no split
    p.paint(v);
    EXPECT_EQ(p.screen.text(9, 42, 5), picture);
}

TEST(PaintStatus, NothingOutsideTheFieldsChanges) {
    struct Extent {
        int row, first, last;
    };
    // Tag shown: the auxiliary display field is 10 columns wide.
    test::FrameFields v;
    // 0x29 is VFO A with the offset on and the tag shown, which fills the offset field and makes
    // the display its widest. Split is off, so row 9 is not among the extents and has to stay
    // untouched.
    v.selection = 0x29;
    v.ofsa = {0, 0, 1, 0, 0};
    Painted p(v);
    const std::vector<Extent> painted = {{22, 67, 75}, {5, 42, 57},  {5, 60, 77},
                                         {8, 42, 45},  {11, 42, 45}, {14, 42, 45}};
    for (int r = 1; r <= platform::TextScreen::ROWS; ++r)
        for (int c = 1; c <= platform::TextScreen::COLS; ++c) {
            bool inField = false;
            for (const auto& e : painted) inField |= r == e.row && c >= e.first && c <= e.last;
            if (!inField) {
                ASSERT_EQ(p.screen.cell(r, c), (platform::Cell{'~', 0x1E})) << r << "," << c;
            }
        }
    EXPECT_EQ(p.screen.text(5, 58, 2), "~~");
}

TEST(PaintStatus, VersionFirstThenTheReadAndAFailedReadPaintsNoField) {
    // Painted cannot serve here: its constructor paints, so the failure would leave it before the
    // checks could run.
    test::ScriptedPort port;
    port.frame.clear();  // the radio says nothing
    test::CountingPauser pauser;
    platform::TextScreen screen = markedScreen();
    radio::Link link{port, screen, pauser, std::chrono::milliseconds(0)};
    radio::Status status;
    ImageOverlay splitMark = makeSplitMark();
    EXPECT_THROW(paintStatus(screen, link, status, splitMark), platform::Failure);
    EXPECT_EQ(port.written, "\\\r");
    expectField(screen, {22, 67, VERSION_TEXT, VERSION});
    EXPECT_EQ(screen.text(5, 42, 16), std::string(16, '~'));
    EXPECT_EQ(screen.text(8, 42, 4), "~~~~");
}

TEST(PaintFields, ShowsTheLastValuesWithoutTheRadio) {
    Painted p(test::FrameFields{});
    platform::TextScreen other = markedScreen();
    paintFields(other, p.status, p.splitMark);
    EXPECT_EQ(p.port.written, "\\\r") << "no second request";
    for (int r : {5, 8, 11, 14}) EXPECT_EQ(other.rowText(r), p.screen.rowText(r));
    EXPECT_EQ(other.text(22, 67, 9), std::string(9, '~')) << "the version is writeVersion's";
}

TEST(PaintFields, BeforeAnyAnswerFromTheRadioTheFieldsAreBlank) {
    platform::TextScreen screen = markedScreen();
    ImageOverlay splitMark = makeSplitMark();
    // A default Status has no frame read into it: the fields are painted as blanks in their usual
    // colours, not left as marks. The display is blanked at its 10-column width, hence 18 columns
    // from 60 with the 8 of the offset.
    paintFields(screen, radio::Status{}, splitMark);
    for (const Field& f : {Field{5, 42, std::string(16, ' '), CYAN}, Field{5, 60, std::string(18, ' '), CYAN},
                           Field{8, 42, "    ", GREEN}, Field{11, 42, "    ", GREEN}, Field{14, 42, "    ", GREEN}})
        expectField(screen, f);
    EXPECT_EQ(screen.text(5, 58, 2), "~~");
}

// Box-drawing text, as written in this file, to code page 437 codes.
std::string cp437(std::u32string_view text) {
    std::string out;
    for (char32_t ch : text) {
        switch (ch) {
        case U'╔': out.push_back(static_cast<char>(201)); break;
        case U'═': out.push_back(static_cast<char>(205)); break;
        case U'╗': out.push_back(static_cast<char>(187)); break;
        case U'╠': out.push_back(static_cast<char>(204)); break;
        case U'╣': out.push_back(static_cast<char>(185)); break;
        case U'║': out.push_back(static_cast<char>(186)); break;
        case U'╚': out.push_back(static_cast<char>(200)); break;
        case U'╝': out.push_back(static_cast<char>(188)); break;
        case U'╩': out.push_back(static_cast<char>(202)); break;
        case U'°': out.push_back(static_cast<char>(248)); break;
        case U' ': out.push_back(' '); break;
        // ADD_FAILURE does not stop the loop: the character is left out, so the row comes out
        // short and its comparison fails as well.
        default: ADD_FAILURE() << "no code page 437 code for U+" << std::hex << static_cast<int>(ch);
        }
    }
    return out;
}

// 0:00 is drawn as 12:00, 13:00 as 1:00 and 19:47 as 7:47; an hour of one digit leaves the first
// digit's columns blank. Each glyph row is 21 columns wide, 8 to 28, on screen rows 4 to 6.
TEST(DrawClock, TwelveHourDialInLargeDigits) {
    struct Case {
        int hour, minute;
        std::u32string rows[3];
    } cases[] = {
        {0, 0, {U"  ╗  ╔══╗   ╔══╗ ╔══╗", U"  ║  ╔══╝ ° ║  ║ ║  ║", U"  ╩  ╚═══ ° ╚══╝ ╚══╝"}},
        {9, 5, {U"     ╔══╗   ╔══╗ ╔═══", U"     ╚══╣ ° ║  ║ ╚══╗", U"     ╚══╝ ° ╚══╝ ╚══╝"}},
        {12, 59, {U"  ╗  ╔══╗   ╔═══ ╔══╗", U"  ║  ╔══╝ ° ╚══╗ ╚══╣", U"  ╩  ╚═══ ° ╚══╝ ╚══╝"}},
        {13, 0, {U"       ╗    ╔══╗ ╔══╗", U"       ║  ° ║  ║ ║  ║", U"       ╩  ° ╚══╝ ╚══╝"}},
        {19, 47, {U"     ╔══╗   ╔  ╗ ╔══╗", U"        ║ ° ╚══╣    ║", U"        ╚ °    ╝    ╚"}},
        {10, 36, {U"  ╗  ╔══╗   ╔══╗ ╔══ ", U"  ║  ║  ║ °  ══╣ ╠══╗", U"  ╩  ╚══╝ ° ╚══╝ ╚══╝"}},
        {23, 58, {U"  ╗    ╗    ╔═══ ╔══╗", U"  ║    ║  ° ╚══╗ ╠══╣", U"  ╩    ╩  ° ╚══╝ ╚══╝"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        test::FixedClock clock;
        clock.time = {c.hour, c.minute, 30};
        platform::TextScreen screen = markedScreen();
        // Background 1 stays and foreground 10 becomes 12, which makes the 0x1C expected of each
        // cell; starting with 12 here would hide a drawClock that did not set its own colour.
        screen.setColour(10, 1);
        drawClock(screen, clock);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(screen.text(4 + r, 8, 21), cp437(c.rows[r])) << "row " << 4 + r;
            for (int col = 8; col <= 28; ++col) EXPECT_EQ(screen.cell(4 + r, col).attr, 0x1C);
            EXPECT_EQ(screen.cell(4 + r, 7).ch, '~');
            EXPECT_EQ(screen.cell(4 + r, 29).ch, '~');
        }
        EXPECT_EQ(screen.foreground(), 12);
        EXPECT_EQ(screen.background(), 1) << "the background is left as it was";
    }
}

}  // namespace
}  // namespace paragon::shell
