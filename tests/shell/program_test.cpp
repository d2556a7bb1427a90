// The main loop as the operator drives it: keys in, commands on the wire,
// cells on the screen, with a whole program instance built from fakes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/files.h"
#include "shell/program.h"
#include "support/fakes.h"
#include "support/program_harness.h"
#include "ui/windows.h"

namespace paragon {
namespace {

using platform::key::extended;
using platform::key::function;
using test::FrameFields;
using test::makeFrame;

constexpr std::uint8_t SELECT_VFO_A = 0x08;
constexpr std::uint8_t SELECT_MEMORY = 0x01;

// A port whose radio can be switched off (every read then times out), or
// made to fail once, as a line error would, on the read after a command.
class SwitchablePort : public platform::Port {
public:
    test::ScriptedPort radio;
    bool on = true;
    std::string failReadAfter;  // a command text
    void write(std::string_view bytes) override {
        radio.write(bytes);
        if (!failReadAfter.empty() && !bytes.empty() && bytes.back() == '\r' &&
            radio.commands().back() == failReadAfter)
            failNext_ = true;
    }
    void discardInput() override { radio.discardInput(); }
    std::uint8_t readByte() override {
        if (failNext_) {
            failNext_ = false;
            throw platform::Failure(platform::DEVICE_IO_ERROR, "framing error");
        }
        if (!on) throw platform::Failure(platform::DEVICE_TIMEOUT, "no reply from the radio");
        return radio.readByte();
    }

private:
    bool failNext_ = false;
};

struct InstancePort {
    SwitchablePort port;
};

// The program on a SwitchablePort, its radio on VFO A (or the selection
// given), with the screen image given (none by default).
struct Instance : InstancePort, test::ProgramHarness {
    explicit Instance(std::uint8_t selection = SELECT_VFO_A, std::string image = "/nonexistent/paragon.bsv",
                      platform::TraceSink* trace = nullptr)
        : test::ProgramHarness(port, settingsWithImage(std::move(image)), trace) {
        FrameFields fields;
        fields.selection = selection;
        port.radio.frame = makeFrame(fields);
    }
    static shell::Settings settingsWithImage(std::string image) {
        shell::Settings settings;
        settings.screenImagePath = std::move(image);
        return settings;
    }
    std::vector<std::string> wire() const { return port.radio.commands(); }
};

std::vector<std::string> times(const std::string& command, int n) { return std::vector<std::string>(n, command); }

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const std::string ESC(1, platform::key::ESC);
const std::string ENTER(1, platform::key::ENTER);
const std::string S = "\\";  // the status request

struct KeyCase {
    const char* name;
    std::uint8_t selection;
    int rate;
    std::vector<std::string> keys;
    std::vector<std::string> wire;
    int rateAfter;
};

TEST(MainLoop, KeysSendExactlyTheRadioCommands) {
    const std::vector<KeyCase> cases = {
        {"digit in VFO mode", SELECT_VFO_A, 1, {"4"}, {S, "4", S}, 1},
        {"memory mode waits for a second digit",
         SELECT_MEMORY,
         1,
         {"4", function(1), "q", ESC, "X", "2"},
         {S, "4", "2", S},
         1},
        {"left arrow sends the rate", SELECT_VFO_A, 100, {extended(75)}, join({{S}, times("]", 100), {S}}), 100},
        {"left arrow in memory mode keeps the rate",
         SELECT_MEMORY,
         5,
         {extended(75)},
         join({{S}, times("]", 5), {S}}),
         5},
        {"right arrow in memory mode resets the rate", SELECT_MEMORY, 5, {extended(77)}, {S, "[", S}, 1},
        {"right arrow in VFO mode", SELECT_VFO_A, 3, {extended(77)}, {S, "[", "[", "[", S}, 3},
        {"up and down step", SELECT_VFO_A, 1, {extended(72), extended(80)}, {S, "Z", S, "Y", S}, 1},
        {"v and V speak", SELECT_VFO_A, 1, {"v", "V"}, {S, ">", S, ">", S}, 1},
        {"refresh keys",
         SELECT_VFO_A,
         1,
         {ENTER, ESC, function(9), function(10), extended(71), extended(73), extended(82), extended(83), "\t", "a",
          "Q"},
         times(S, 12),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Instance app(c.selection);
        app.state().VFO_RATE = static_cast<std::int16_t>(c.rate);
        app.keys.add(c.keys);
        EXPECT_TRUE(app.run());
        EXPECT_EQ(app.wire(), c.wire);
        EXPECT_EQ(app.state().VFO_RATE, c.rateAfter);
        EXPECT_EQ(app.keys.left(), 0u);
    }
}

TEST(MainLoop, VoicePausesBeforeTheNextStatusRead) {
    Instance app;
    app.keys.add({"v"});
    app.run();
    EXPECT_EQ(app.pauser.pauses, 1);
}

TEST(MainLoop, RateResetByRightArrowHoldsInVfoMode) {
    // Right arrow in memory mode sets the rate to 1; back in VFO mode the
    // left arrow then sends a single step.
    Instance app(SELECT_MEMORY);
    app.state().VFO_RATE = 7;
    app.keys.add({extended(77)});
    app.run();
    FrameFields vfo;
    app.port.radio.frame = makeFrame(vfo);
    app.port.radio.written.clear();
    // The program still waits in the pass that read memory mode: Enter
    // starts a pass that reads the radio back in VFO mode.
    app.keys.add({ENTER, extended(75)});
    app.run();
    EXPECT_EQ(app.wire(), (std::vector<std::string>{S, "]", S}));
}

TEST(MainLoop, XEndsTheProgramInEitherCase) {
    for (const char* x : {"x", "X"}) {
        Instance app(SELECT_MEMORY);
        app.keys.add({x, "4"});
        EXPECT_FALSE(app.run());
        EXPECT_EQ(app.wire(), std::vector<std::string>{S});
        EXPECT_EQ(app.keys.left(), 1u);
    }
}

TEST(MainLoop, EscClosesLeftOverWindowsNewestFirst) {
    Instance app;
    app.screen.setColour(7, 0);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(
            ui::openWindow(app.screen, app.state().windows, ui::WindowLayout{10 + i, 10 + i, 5, 20, 0x4E, 0x4B}));
    app.keys.add({ESC});
    app.run();
    EXPECT_EQ(app.state().windows.windowCount, 1);
    app.keys.add({ESC});
    app.run();
    EXPECT_EQ(app.state().windows.windowCount, 0);
    app.keys.add({ESC});
    app.run();
    EXPECT_EQ(app.state().windows.windowCount, 0);
    EXPECT_EQ(app.speaker.beeps, 1);  // the missing screen image
}

TEST(MainLoop, TypeAheadKeysAreHandledOnePerPassInOrder) {
    Instance app;
    app.keys.add({"1", "2", extended(72)});
    app.run();
    EXPECT_EQ(app.wire(), (std::vector<std::string>{S, "1", S, "2", S, "Z", S}));
}

TEST(ErrorTrap, FailureInAPopUpBeepsAndLeavesItsWindowForEsc) {
    Instance app;
    // F2, "u": a line error while the acknowledgement of "O" is read.
    app.port.failReadAfter = "O";
    app.keys.add({function(2), "u"});
    app.run();
    EXPECT_EQ(app.speaker.beeps, 2);  // the missing image, then the line error
    EXPECT_EQ(app.state().windows.windowCount, 1);
    EXPECT_EQ(app.screen.cell(10, 6).ch, 218);  // the mode window's frame is still there
    // The "A" the radio sent after the failed read is discarded by the next
    // status read, which asks once; the status is painted over the window.
    EXPECT_EQ(app.wire(), (std::vector<std::string>{S, "O", S}));
    EXPECT_EQ(app.screen.text(11, 42, 4), "USB ");
    app.keys.add({ESC, ESC});
    app.run();
    EXPECT_EQ(app.state().windows.windowCount, 0);
    EXPECT_EQ(app.speaker.beeps, 2);
}

std::string noticeRow(const platform::TextScreen& screen) { return screen.rowText(shell::NOTICE_ROW); }

TEST(ErrorTrap, TheFailureIsToldOnTheNoticeRowUntilTheNextKey) {
    Instance app;
    const platform::TextScreen blank;
    app.run();
    // The missing screen image, named, centred, yellow on red.
    const std::string image = "/nonexistent/paragon.bsv: No such file or directory";
    EXPECT_EQ(noticeRow(app.screen), std::string(14, ' ') + image + std::string(15, ' '));
    EXPECT_EQ(app.screen.cell(shell::NOTICE_ROW, 1).attr, shell::NOTICE_ATTR);
    // The next key takes it away; a line error after "Z" puts its own there.
    app.port.failReadAfter = "Z";
    app.keys.add({extended(72)});
    app.run();
    EXPECT_EQ(app.speaker.beeps, 2);
    EXPECT_EQ(noticeRow(app.screen), std::string(33, ' ') + "framing error" + std::string(34, ' '));
    app.keys.add({ENTER});
    app.run();
    for (int c = 1; c <= platform::TextScreen::COLS; ++c) {
        ASSERT_EQ(app.screen.cell(shell::NOTICE_ROW, c).ch, blank.cell(shell::NOTICE_ROW, c).ch) << c;
        ASSERT_EQ(app.screen.cell(shell::NOTICE_ROW, c).attr, blank.cell(shell::NOTICE_ROW, c).attr) << c;
    }
    EXPECT_EQ(app.screen.text(5, 42, 16), " 1 4 . 2 0 0 5 0");
}

TEST(ErrorTrap, AMessageWithControlCharactersShowsNone) {
    // A file name is outside input: escape sequences, a bell, line ends,
    // DEL and UTF-8 in it must not reach the terminal, and a long one is cut
    // at the end of the row instead of running on into the next.
    const std::string name =
        "/nonexistent/\x1b[2J\x07"
        "bad\r\nname\x7f\xc3\x9c" +
        std::string(60, 'n') + ".bsv";
    Instance app(SELECT_VFO_A, name);
    const std::string lastRow = app.screen.rowText(platform::TextScreen::ROWS);
    app.run();
    EXPECT_EQ(app.speaker.beeps, 1);
    for (int c = 1; c <= platform::TextScreen::COLS; ++c) {
        const std::uint8_t ch = app.screen.cell(shell::NOTICE_ROW, c).ch;
        ASSERT_TRUE(ch >= 0x20 && ch < 0x7F) << "column " << c << " holds " << int(ch);
    }
    EXPECT_EQ(noticeRow(app.screen), ("/nonexistent/?[2J?bad??name???" + std::string(60, 'n')).substr(0, 80));
    EXPECT_EQ(app.screen.rowText(platform::TextScreen::ROWS), lastRow);
}

TEST(ErrorTrap, ASilentRadioNoticeSaysWhyAndHowToGoOn) {
    // Every status request meets a line error: the notice names it and says
    // what the keys do; a time-out is the plain notice (below).
    Instance app;
    app.port.failReadAfter = S;
    app.keys.add({ENTER});
    app.run();
    EXPECT_NE(noticeRow(app.screen).find("framing error: ANY KEY RETRIES, X ENDS"), std::string::npos)
        << noticeRow(app.screen);
}

TEST(ErrorTrap, SilentRadioLetsTheOperatorOut) {
    Instance app;
    app.port.on = false;
    app.keys.add({ENTER});
    app.run();
    // The failed status read beeps, and the next pass waits for a key
    // without asking the radio, showing the last values and the notice.
    EXPECT_EQ(app.screen.rowText(shell::NOTICE_ROW).find(shell::NO_REPLY_NOTICE) != std::string::npos, true);
    int beepsBefore = app.speaker.beeps;
    app.keys.add({"x"});
    EXPECT_FALSE(app.run());
    EXPECT_EQ(app.speaker.beeps, beepsBefore);  // X was taken before the radio was asked again
}

TEST(ErrorTrap, NoticeGoesWithTheFirstGoodRead) {
    Instance app;
    std::string rowBefore = app.screen.rowText(shell::NOTICE_ROW);
    app.port.on = false;
    app.run();
    ASSERT_NE(app.screen.rowText(shell::NOTICE_ROW).find(shell::NO_REPLY_NOTICE), std::string::npos);
    app.port.on = true;
    app.keys.add({ENTER});
    app.run();
    EXPECT_EQ(app.screen.rowText(shell::NOTICE_ROW), rowBefore);
    EXPECT_EQ(app.screen.text(5, 42, 16), " 1 4 . 2 0 0 5 0");
}

TEST(MainErrorTrap, EachFailureItCatchesGoesToTheTraceWithItsMessage) {
    test::MemoryTrace trace;
    Instance i(SELECT_VFO_A, "/nonexistent/paragon.bsv", &trace);
    i.port.failReadAfter = "O";
    i.keys.add({function(2), "u", ESC, "x"});  // USB from the mode menu: its acknowledgement fails
    EXPECT_FALSE(i.run());
    std::vector<std::string> caught;
    for (const auto& line : trace.lines)
        if (line.find("main error trap") != std::string::npos) caught.push_back(line);
    ASSERT_EQ(caught.size(), 1u) << ::testing::PrintToString(trace.lines);
    EXPECT_EQ(caught[0],
              platform::formatTraceLine(0, platform::TraceKind::FAILURE, "main error trap: error 57: framing error"));
    EXPECT_EQ(i.speaker.beeps, 2) << "the image and the failure";
}

}  // namespace
}  // namespace paragon
