// line_entry_test.cpp - the typed line (what it holds, what the screen
// shows) and the text and number fields taken from a line.
#include <climits>
#include <cmath>

#include "ui_fixture.h"

namespace paragon::test {
namespace {

// Types scripted keys into ui::lineEntry and compares the returned text, the screen cells and the
// cursor with what is expected. The fixture's run starts each entry at row 5, column 42 in colour
// 11 and stores the result in held, which is set only if lineEntry returns. The later tests need
// no screen: they check how ui::textField and ui::numberField take a value from a finished line,
// and how ui::wholeNumber rounds one.
struct LineEntry : UiFixture {
    std::string held;
    bool run(std::vector<std::string> keys, std::string_view prompt, bool questionMark) {
        screen.setColour(11, 0);
        screen.locate(5, 42);
        return runWithKeys(std::move(keys), [&] { held = ui::lineEntry(screen, keyboard, prompt, questionMark); });
    }
};

TEST_F(LineEntry, TypedKeysAgainstHeldTextAndScreen) {
    struct Case {
        std::vector<std::string> keys;
        std::string prompt;
        bool questionMark;
        std::string held;
        std::string row5;  // from column 42
    };
    const Case cases[] = {
        {chars("14.2") + std::vector{BACKSPACE} + chars("3") + std::vector{ENTER}, "", true, "14.3", "? 14.3_____"},
        {chars("14.2") + std::vector{LEFT, LEFT} + chars("7") + std::vector{ENTER}, "", true, "147", "? 147 _____"},
        {chars("123") + std::vector{ESC, ENTER}, "", true, "", "?    _______"},
        {chars("12") + std::vector{ESC} + chars("9") + std::vector{ENTER}, "", true, "9", "? 9 ________"},
        {std::vector{BACKSPACE, ENTER}, "", true, "", "? __________"},  // nothing to take back
        {std::vector{ENTER}, "", false, "", "____________"},
        {chars("7") + std::vector{key::function(2), UP, DOWN, RIGHT, key::extended(key::SCAN_DEL)} + chars("5") +
             std::vector{ENTER},
         "", true, "75", "? 75________"},  // other extended keys are ignored
        {chars("12") + std::vector{ENTER}, "VFO rate=", false, "12", "VFO rate=12_"},
        {chars(" \"a,b\"") + std::vector{ENTER}, "", false, " \"a,b\"", " \"a,b\"_____"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row5);
        screen.setColour(7, 0);
        screen.locate(5, 42);
        // Underscores in colour 7 tell untouched cells from blanks that lineEntry writes. With
        // "14.2", LEFT twice and "7", the typing starts at column 44 after "? ". The 2 at column
        // 47 and the point at 46 are taken back, and 7 lands on 46. Column 47 stays blank and the
        // underscores go on from 48, which gives "? 147 _____".
        screen.print(std::string(30, '_'));
        ASSERT_TRUE(run(c.keys, c.prompt, c.questionMark));
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(screen.text(5, 42, static_cast<int>(c.row5.size())), c.row5);
        // An underscore in the first cell means that neither prompt nor text was written, so the
        // filling's colour 7 must still be there.
        EXPECT_EQ(screen.cell(5, 42).attr, c.row5[0] == '_' ? 7 : 11);  // written in the current colour
        EXPECT_EQ(screen.cursorRow(), 6);                               // Enter ends the line
        EXPECT_EQ(screen.cursorCol(), 1);
    }
}

TEST_F(LineEntry, CursorStaysWhereTheCharacterWasTakenBack) {
    // Without ENTER the keys run out inside lineEntry, so run gives false. The four characters
    // took columns 44 to 47, so taking one back leaves the cursor on 47.
    ASSERT_FALSE(run(chars("14.2") + std::vector{BACKSPACE}, "", true));
    EXPECT_EQ(screen.cursorRow(), 5);
    EXPECT_EQ(screen.cursorCol(), 47);
    EXPECT_EQ(screen.cell(5, 47), (platform::Cell{' ', 11}));
}

// 300 characters typed from column 44: 255 are held, wrapping over rows 5
// to 8; taking back steps over the wrap to the row above.
TEST_F(LineEntry, HoldsAtMost255CharactersAndTakesBackOverTheWrap) {
    ASSERT_TRUE(run(chars(std::string(300, 'k')) + std::vector{ENTER}, "", true));
    EXPECT_EQ(held, std::string(255, 'k'));
    // The blank at column 59 shows that character 256 was not drawn either.
    EXPECT_EQ(screen.text(8, 57, 3), "kk ");  // 37 + 80 + 80 + 58 characters
    EXPECT_EQ(screen.cursorRow(), 9);

    // Clears away the rows of k, which would otherwise still fill the cells checked below.
    screen.clear();
    // Of the 38 characters, 37 fill row 5 up to column 80 and the last falls on row 6, column 1.
    // The first BACKSPACE blanks that one, the second goes back to column 80, and Z is written
    // there.
    ASSERT_TRUE(run(chars(std::string(38, 'w')) + std::vector{BACKSPACE, BACKSPACE} + chars("Z") + std::vector{ENTER},
                    "", true));
    EXPECT_EQ(held, std::string(36, 'w') + "Z");
    EXPECT_EQ(screen.text(5, 79, 2), "wZ");
    EXPECT_EQ(screen.cell(6, 1).ch, ' ');
}

// A prompt that ends on column 80 leaves the typing to start on the next row.
TEST_F(LineEntry, PromptEndingOnTheLastColumn) {
    // The nine characters of the prompt cover columns 72 to 80. run is not used here because it
    // would move the cursor to column 42.
    screen.locate(5, 72);
    keyboard.add(chars("ab") + std::vector{BACKSPACE} + chars("c") + std::vector{ENTER});
    EXPECT_EQ(ui::lineEntry(screen, keyboard, "VFO rate=", false), "ac");
    EXPECT_EQ(screen.text(5, 72, 9), "VFO rate=");
    EXPECT_EQ(screen.text(6, 1, 3), "ac ");
}

TEST(Fields, TextField) {
    const std::pair<std::string, std::string> cases[] = {
        {"7, 8", "7"},
        {"   7.1, 8", "7.1"},
        {"\t\n  14.2", "14.2"},
        {"14.2  ,x", "14.2  "},  // trailing blanks before the comma stay
        {"\"a,b\" rest", "a,b"},
        {"  \"open", "open"},
        {"\"\"", ""},
        {"", ""},
        {"   ", ""},
        {"a\"b,c", "a\"b"},  // a quote inside is an ordinary character
    };
    // Leading blanks, tabs and line ends are skipped. A field that then opens with a quote runs to
    // the closing quote, or to the end of the line if there is none; any other field stops at the
    // first comma.
    for (const auto& [line, field] : cases) EXPECT_EQ(ui::textField(line), field) << "line [" << line << "]";
}

TEST(Fields, NumberFieldAndWholeNumber) {
    const std::pair<std::string, double> cases[] = {
        {"  42", 42}, {"2.6", 2.6}, {"abc", 0}, {"", 0},  {"-5", -5}, {"+7", 7},        {"\t\n 9", 9}, {"12abc", 12},
        {".5", 0.5},  {"5.", 5},    {"-", 0},   {".", 0}, {"1,5", 1}, {"99999", 99999}, {"\"42\"", 0}, {"- 3", 0},
    };
    // The number is read as far as it makes sense and the rest is dropped, so "12abc" gives 12 and
    // "1,5" gives 1. With no number at the start, as in "- 3" or a quoted "42", the result is 0.
    for (const auto& [line, value] : cases) EXPECT_DOUBLE_EQ(ui::numberField(line), value) << "line [" << line << "]";
    // Beyond the range of a double, a huge value may come out as infinity, which passes this
    // check, and a tiny one must become 0.
    EXPECT_GT(ui::numberField("1" + std::string(400, '0')), 1e300);
    EXPECT_EQ(ui::numberField("0." + std::string(400, '0') + "1"), 0.0);

    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Infinities stop at the limits
    // of long long, and NAN gives 0.
    const std::pair<double, long long> whole[] = {
        {2.6, 3},
        {2.4, 2},
        {2.5, 3},
        {-2.5, -3},
        {0.49, 0},
        {99999, 99999},
        {HUGE_VAL, LLONG_MAX},
        {-HUGE_VAL, LLONG_MIN},
        {NAN, 0},
    };
    for (const auto& [value, n] : whole) EXPECT_EQ(ui::wholeNumber(value), n) << value;
}

}  // namespace
}  // namespace paragon::test
