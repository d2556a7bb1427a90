// The program's windows, opened one after another as an operator would,
// draw everything that can be read in the attributes of the presenter's
// contrast table (support/drawn_colours.h), so a new colour in a pop-up
// table, a field or the main screen's picture cannot miss its judgement.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "shell/program.h"
#include "support/drawn_colours.h"
#include "support/fakes.h"
#include "support/program_harness.h"
#include "support/temp_dir.h"

namespace paragon {
namespace {

using platform::key::function;

const std::string ESC(1, platform::key::ESC);
const std::string ENTER(1, platform::key::ENTER);

struct InstancePort {
    test::ScriptedPort port;
};

// The program with the main screen's real picture, on a radio that answers
// every command, with drive A in a directory of its own.
struct Instance : InstancePort, test::ProgramHarness {
    explicit Instance(const std::string& driveA) : test::ProgramHarness(port, settings(driveA)) {
        port.frame = test::makeFrame(test::FrameFields{});
    }
    static shell::Settings settings(const std::string& driveA) {
        shell::Settings settings;
        settings.screenImagePath = std::string(PARAGON_BUILD_DIR) + "/paragon.bsv";
        settings.drives.directory[0] = driveA;
        return settings;
    }
};

// The attributes of the cells that show something: a glyph other than a
// blank, in a colour other than its background's.
std::set<std::uint8_t> readableAttributes(const platform::TextScreen& screen) {
    std::set<std::uint8_t> found;
    for (int row = 1; row <= platform::TextScreen::ROWS; ++row)
        for (int col = 1; col <= platform::TextScreen::COLS; ++col) {
            const platform::Cell cell = screen.cell(row, col);
            const bool blank = cell.ch == ' ' || cell.ch == 0 || cell.ch == 255;
            const int fg = cell.attr & 15;
            const int bg = cell.attr >> 4 & 15;  // the top bit a bright background, as shown
            if (!blank && fg != bg) found.insert(cell.attr);
        }
    return found;
}

std::string screenText(const platform::TextScreen& screen) {
    std::string text;
    for (int row = 1; row <= platform::TextScreen::ROWS; ++row) {
        for (int col = 1; col <= platform::TextScreen::COLS; ++col) {
            const std::uint8_t ch = screen.cell(row, col).ch;
            text += ch >= 32 && ch < 127 ? static_cast<char>(ch) : '#';
        }
        text += '\n';
    }
    return text;
}

TEST(DrawnColours, EveryWindowDrawsOnlyWhatTheContrastTableJudges) {
    std::set<std::uint8_t> judged;
    for (const test::DrawnColour& drawn : test::DRAWN_COLOURS) judged.insert(drawn.attr());

    test::TempDir drive{"drawn-colours"};
    {
        std::ofstream table(drive.file("T.DAT"), std::ios::binary);
        for (int channel = 0; channel < 64; ++channel) table << "\"\",\"\",\"\",\"\",\"\"\r\n";
    }
    Instance app(drive.str());
    // Each step: its keys, and a text that shows it has been reached.
    struct Step {
        std::string name;
        std::vector<std::string> keys;
        std::string shows;
        bool silentRadio = false;  // the radio answers nothing during the step
    };
    const Step steps[] = {
        {"main screen", {}, "PROGRAM VERSION"},
        {"F1 frequency and its entry", {function(1), "1"}, "Enter Frequency in MHz"},
        {"main screen after F1", {ESC, ENTER}, "Pop-up menus open here."},
        {"F2 mode", {function(2)}, "RTTY"},
        {"F3 filter", {ESC, function(3)}, "2.4 kHz"},
        {"F4 rate and its entry", {ESC, function(4), "5"}, "Enter VFO rate"},
        {"F5 display", {ESC, ENTER, function(5)}, "Alpha Tag"},
        {"F6 VFO", {ESC, function(6)}, "Split Toggle"},
        {"F8 functions", {ESC, function(8)}, "Fast Tune"},
        {"F7 memory", {ESC, function(7)}, "Store Mem"},
        {"F7 Lockout", {"l"}, "Global Mem Lock"},
        {"F7 Alpha and its entry", {"q", function(7), "a", "X"}, "Enter Alpha Tag"},
        {"F7 Manage", {ESC, ENTER, ESC, ESC, function(7), "m"}, "Retrieve Disk File"},
        {"the memory table display", {"d"}, "PARAGON MEMORY TABLE"},
        {"main screen after the table", {ENTER, ENTER, ENTER, ENTER}, "Pop-up menus open here."},
        {"the notice of a silent radio", {ENTER}, "NO REPLY FROM RADIO", true},
        {"main screen after the notice", {ENTER}, " 1 4 . 2 0 0 5 0"},
        {"the drive prompt", {function(7), "m", "r"}, "ENTER DRIVE LETTER"},
        {"the file name prompt", {"a", "n", "o", ENTER}, "ENTER FILENAME"},
        {"the load/save menu", {"T", ".", "D", "A", "T", ENTER}, "MEMORY LOAD/SAVE MENU"},
        {"the editor", {"2"}, "ENTER MEMORY NUMBER"},
    };
    std::map<std::uint8_t, std::string> unjudged;
    for (const Step& step : steps) {
        const std::vector<std::uint8_t> frame = app.port.frame;
        if (step.silentRadio) app.port.frame.clear();
        app.keys.add(step.keys);
        ASSERT_TRUE(app.run()) << step.name << ": the program ended";
        app.port.frame = frame;
        ASSERT_NE(screenText(app.screen).find(step.shows), std::string::npos) << step.name << " is not shown:\n"
                                                                              << screenText(app.screen);
        for (std::uint8_t attr : readableAttributes(app.screen))
            if (!judged.count(attr)) unjudged.emplace(attr, step.name);
    }
    for (const auto& [attr, where] : unjudged)
        ADD_FAILURE() << where << " draws in " << (attr & 15) << "/" << (attr >> 4)
                      << ", which the contrast table does not judge";
}

}  // namespace
}  // namespace paragon
