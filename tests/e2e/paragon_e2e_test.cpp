// The program in a real terminal (tmux) against the simulated radio: what
// an operator sees and what the keys do, from start to exit.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "paragon_version.h"
#include "support/process_state.h"
#include "support/temp_dir.h"
#include "support/tmux.h"
#include "support/waiting.h"

namespace paragon {
namespace {

using test::cells;
using test::Tmux;

const std::string PARAGON = std::string(PARAGON_BUILD_DIR) + "/paragon";

// The programs these tests start keep their state (the memory table last
// read) in a directory of this test program's own, never the user's: a
// table one test read is not what the next one starts with.
const bool STATE_APART = [] {
    static const test::TempDir state("e2e-state");
    return ::setenv("XDG_STATE_HOME", state.str().c_str(), 1) == 0;
}();

std::string simulated(const std::string& extra = "") {
    return "cd " + std::string(PARAGON_BUILD_DIR) + " && " + PARAGON + " --simulate --pause 0 " + extra;
}

bool statusShown(Tmux& t) {
    return t.waitFor([](const std::string& s) {
        return s.find(paragon::VERSION_TEXT) != std::string::npos && s.find(" . ") != std::string::npos;
    });
}

TEST(EndToEnd, StartsPaintsTheStatusAndEndsOnX) {
    Tmux t(simulated());
    ASSERT_TRUE(statusShown(t)) << t.screen();
    EXPECT_NE(t.screen().find("PARAGON HF TRANSCEIVER"), std::string::npos);  // the picture
    EXPECT_EQ(cells(t.row(5), 46, 3), " . ");
    EXPECT_EQ(cells(t.row(8), 42, 3), "vfo");
    t.type("x");
    ASSERT_TRUE(t.waitForText("EXITED 0")) << t.screen();
    // The terminal is given back, and the last picture stays on it (the
    // shell's output below it may scroll the top row away).
    EXPECT_NE(t.screen().find(std::string("PROGRAM VERSION ") + paragon::VERSION_TEXT), std::string::npos)
        << t.screen();
}

TEST(EndToEnd, MissingPortEndsBeforePaintingWithError68) {
    std::string out = test::runCapture(PARAGON + " --port /nonexistent/ttyS9 2>&1; echo \"status $?\"");
    EXPECT_NE(out.find("/nonexistent/ttyS9"), std::string::npos) << out;
    EXPECT_NE(out.find("error 68"), std::string::npos) << out;
    EXPECT_NE(out.find("status 1"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "something was painted";
}

TEST(EndToEnd, BadOptionValueIsOneLineAndStatus2) {
    std::string out = test::runCapture(PARAGON + " --pause soon 2>&1; echo \"status $?\"");
    EXPECT_NE(out.find("--pause"), std::string::npos) << out;
    EXPECT_NE(out.find("status 2"), std::string::npos) << out;
}

TEST(EndToEnd, ModeMenuChangesTheModeField) {
    Tmux t(simulated());
    ASSERT_TRUE(statusShown(t)) << t.screen();
    t.keys("F2");
    t.type("l");
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(11), 42, 4) == "LSB "; })) << t.screen();
    t.keys("F2");
    t.type("u");
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(11), 42, 4) == "USB "; })) << t.screen();
    t.type("x");
    EXPECT_TRUE(t.waitForText("EXITED 0"));
}

TEST(EndToEnd, TypedFrequencyAndTypeAheadArrows) {
    Tmux t(simulated());
    ASSERT_TRUE(statusShown(t)) << t.screen();
    t.keys("F1");
    t.type("7.05");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(5), 42, 16) == "   7 . 0 5 0 0 0"; }))
        << t.screen();
    // Two steps up typed at once: the second arrives while the program still
    // reads the radio after the first, and is not lost.
    t.keys("Up Up");
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(5), 42, 16) == "   7 . 2 5 0 0 0"; }))
        << t.screen();
    t.type("x");
    EXPECT_TRUE(t.waitForText("EXITED 0"));
}

TEST(EndToEnd, SplitToggleKeepsTheVfoAndShowsSplitUntilToggledBack) {
    // The radio reports split on VFO A with the low digit A (B with the
    // tag): still VFO A, with the word SPLIT under the VFO field; toggled
    // back, the picture's own cells return.
    Tmux t(simulated());
    ASSERT_TRUE(statusShown(t)) << t.screen();
    const std::string picture = cells(t.row(9), 42, 5);
    t.keys("F6");
    t.type("s");
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(9), 42, 5) == "SPLIT"; })) << t.screen();
    EXPECT_EQ(cells(t.row(8), 42, 4), "vfoA");
    EXPECT_EQ(cells(t.row(5), 60, 3), "   ") << "no channel shown on a VFO";
    t.keys("F6");
    t.type("s");
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(9), 42, 5) == picture; })) << t.screen();
    EXPECT_EQ(cells(t.row(8), 42, 4), "vfoA");
    t.type("x");
    EXPECT_TRUE(t.waitForText("EXITED 0"));
}

TEST(EndToEnd, AuxFunctionsBandDownChangesTheBand) {
    Tmux t(simulated());
    ASSERT_TRUE(statusShown(t)) << t.screen();
    std::string before = cells(t.row(5), 42, 16);
    t.keys("F8");
    t.type("d");
    t.type("q");
    ASSERT_TRUE(t.waitFor([&](const std::string&) {
        std::string now = cells(t.row(5), 42, 16);
        return now != before && now.find(" . ") != std::string::npos;
    })) << t.screen();
    t.type("x");
    EXPECT_TRUE(t.waitForText("EXITED 0"));
}

}  // namespace
}  // namespace paragon

namespace paragon {
namespace {

// Waits up to 10 s for a path to be there (a simulated radio's link, made
// once its line is open; a loaded machine may take a while to start it).
bool appears(const std::string& path) {
    return test::waitUntil([&] { return std::filesystem::exists(std::filesystem::symlink_status(path)); });
}

// paragon against paragon-sim on a pty reached through a symbolic link; the
// radio's power is switched with SIGUSR1.
struct SimulatorBeside {
    test::TempDir temp{"e2e"};
    std::string dir = temp.str();
    // paragon starts once the link is there (for up to 10 s).
    std::string command(const std::string& paragonOptions, const std::string& simOptions = "") const {
        std::string sim = std::string(PARAGON_BUILD_DIR) + "/paragon-sim --link " + dir + "/radio " + simOptions;
        return "cd " + dir + " && { " + sim + " >sim.out 2>&1 & echo $! >sim.pid; } && " +
               "for i in $(seq 100); do [ -e radio ] && break; sleep 0.1; done; " + PARAGON + " --port " + dir +
               "/radio " + paragonOptions + "; kill $(cat sim.pid)";
    }
    // The signal is pending before the next byte reaches the radio, which
    // takes its signals before its bytes: no wait is needed.
    void powerSwitch() const { std::system(("kill -USR1 $(cat " + dir + "/sim.pid)").c_str()); }
    pid_t simPid() const {
        std::ifstream in(dir + "/sim.pid");
        pid_t pid = 0;
        in >> pid;
        return pid;
    }
};

TEST(EndToEnd, RadioThatStopsAnsweringNeverLocksTheOperatorOut) {
    SimulatorBeside radio;
    Tmux t(radio.command("--pause 0 --reply-timeout 300"));
    ASSERT_TRUE(statusShown(t)) << t.screen();
    radio.powerSwitch();
    t.keys("Enter");
    ASSERT_TRUE(t.waitForText("NO REPLY FROM RADIO")) << t.screen();
    // Any key retries: the radio is still off, so the notice comes back.
    t.keys("Up");
    ASSERT_TRUE(t.waitForText("NO REPLY FROM RADIO")) << t.screen();
    // Switched on again: the first good read takes the notice away.
    radio.powerSwitch();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor([](const std::string& s) { return s.find("NO REPLY FROM RADIO") == std::string::npos; }))
        << t.screen();
    radio.powerSwitch();
    t.keys("Enter");
    ASSERT_TRUE(t.waitForText("NO REPLY FROM RADIO")) << t.screen();
    t.type("x");
    EXPECT_TRUE(t.waitForText("EXITED 0")) << t.screen();
}

}  // namespace
}  // namespace paragon

namespace paragon {
namespace {

std::string fileText(const std::string& path) { return test::runCapture("cat " + test::shellQuote(path)); }

bool memoryMenuShown(Tmux& t) { return t.waitForText("SELECT DESIRED FUNCTION?", std::chrono::seconds(60)); }

// F7, Manage Mems, Save Memory to Disk: every channel read back from the
// radio, then choice 5 writes the table to drive A under the given name.
::testing::AssertionResult readBackAndSave(Tmux& t, const std::string& name) {
    t.keys("F7");
    t.type("m");
    t.type("s");
    if (!memoryMenuShown(t)) return ::testing::AssertionFailure() << "no load/save menu\n" << t.screen();
    t.type("5");
    if (!t.waitForText("ENTER DRIVE LETTER (A-D)")) return ::testing::AssertionFailure() << t.screen();
    t.type("a");
    if (!t.waitForText("ENTER FILENAME")) return ::testing::AssertionFailure() << t.screen();
    t.type(name);
    t.keys("Enter");
    if (!statusShown(t)) return ::testing::AssertionFailure() << "no main screen\n" << t.screen();
    return ::testing::AssertionSuccess();
}

TEST(EndToEnd, MemoryTableTravelsFromOneRadioThroughAFileIntoAnother) {
    SimulatorBeside place;
    std::string first = place.dir + "/first-radio.txt";
    std::string second = place.dir + "/second-radio.txt";
    {
        // Read every channel back from the first radio and save the table.
        Tmux t(place.command("--pause 0", "--no-pace --channels " + first));
        ASSERT_TRUE(statusShown(t)) << t.screen();
        ASSERT_TRUE(readBackAndSave(t, "table.txt"));
        t.type("x");
        ASSERT_TRUE(t.waitForText("EXITED")) << t.screen();
    }
    ASSERT_GT(fileText(place.dir + "/table.txt").size(), 1024u);
    {
        // A fresh program (empty table) and a radio with no channels: the
        // file goes back into the table and the table into the radio.
        Tmux t(place.command("--pause 0", "--no-pace --empty --channels " + second));
        ASSERT_TRUE(statusShown(t)) << t.screen();
        t.keys("F7");
        t.type("m");
        t.type("r");
        ASSERT_TRUE(t.waitForText("ENTER DRIVE LETTER (A-D)")) << t.screen();
        t.type("A");
        ASSERT_TRUE(t.waitForText("ENTER FILENAME")) << t.screen();
        t.type("TABLE.TXT");  // another letter case finds the one file
        t.keys("Enter");
        ASSERT_TRUE(memoryMenuShown(t)) << t.screen();
        t.type("3");
        ASSERT_TRUE(t.waitFor(
            [](const std::string& s) {
                return s.find("SELECT DESIRED FUNCTION?") != std::string::npos &&
                       s.find("NOW LOADING") == std::string::npos;
            },
            std::chrono::seconds(60)))
            << t.screen();
        t.type("m");
        ASSERT_TRUE(statusShown(t)) << t.screen();
        // What the operator can check: the second radio reads back into the
        // same table.
        ASSERT_TRUE(readBackAndSave(t, "again.txt"));
        t.type("x");
        ASSERT_TRUE(t.waitForText("EXITED")) << t.screen();
    }
    EXPECT_EQ(fileText(place.dir + "/again.txt"), fileText(place.dir + "/table.txt"));
    // And the radios themselves, which save their channels when ended, hold
    // the same filled channels. (The read-back cannot tell an empty channel
    // from one holding what the radio shows for it, so the second radio has
    // every channel filled.)
    for (int i = 0; i < 50 && fileText(second).empty(); ++i) ::usleep(100000);
    std::string a = fileText(first), b = fileText(second);
    std::size_t filled = a.find("\"\",\"\",\"\",\"\",\"\"");
    ASSERT_NE(filled, std::string::npos);
    ASSERT_GT(filled, 0u);
    EXPECT_EQ(b.substr(0, filled), a.substr(0, filled));
}

}  // namespace
}  // namespace paragon

namespace paragon {
namespace {

// The same keys and pictures under the terminal types operators use: each
// TERM brings its own key sequences and colour and line-drawing support.
class UnderTerm : public ::testing::TestWithParam<const char*> {};

TEST_P(UnderTerm, KeysArriveAndThePictureIsDrawn) {
    Tmux t(simulated(), GetParam());
    ASSERT_TRUE(statusShown(t)) << t.screen();
    EXPECT_NE(t.screen().find("╔═ TIME ═"), std::string::npos) << t.screen();
    EXPECT_NE(t.screen().find("└──────"), std::string::npos) << t.screen();
    // The title bar is bright white on blue: the VGA values (xterm-256
    // entries 231 on 19) where the terminal has 256 colours, bold on the
    // ANSI blue where it has 8.
    {
        std::istringstream in(t.screenWithColours());
        std::string title;
        std::getline(in, title);
        const bool vga = std::string(GetParam()).find("256color") != std::string::npos;
        EXPECT_NE(title.find(vga ? "48;5;19m" : "44m"), std::string::npos) << title;
        EXPECT_NE(title.find(vga ? "38;5;231m" : "\x1b[1m"), std::string::npos) << title;
    }
    // F1, typing with a Backspace, Enter.
    t.keys("F1");
    t.type("7.05");
    t.keys("BSpace");
    t.type("6");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(5), 42, 16) == "   7 . 0 6 0 0 0"; }))
        << t.screen();
    // F2 with the arrows and Enter, then Esc.
    t.keys("F2");
    t.keys("Down");  // from CW to USB
    t.keys("Down");  // LSB
    t.keys("Enter");
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(11), 42, 4) == "LSB "; })) << t.screen();
    // Every function key opens its window over the left of the screen, and
    // Esc (with Enter to end an entry) closes it and brings the picture back.
    auto leftSide = [&](const std::string& screen) {
        std::istringstream in(screen);
        std::string line, out;
        for (int r = 1; std::getline(in, line); ++r)
            if (r >= 9 && r <= 21) out += cells(line, 1, 33) + "\n";
        return out;
    };
    const std::string picture = leftSide(t.screen());
    for (int f = 1; f <= 8; ++f) {
        SCOPED_TRACE(f);
        t.keys("F" + std::to_string(f));
        ASSERT_TRUE(t.waitFor([&](const std::string& s) { return leftSide(s) != picture; })) << t.screen();
        t.keys("Escape");
        if (f == 1 || f == 4) t.keys("Enter");
        ASSERT_TRUE(t.waitFor([&](const std::string& s) { return leftSide(s) == picture; })) << t.screen();
    }
    t.type("x");
    EXPECT_TRUE(t.waitForText("EXITED 0")) << t.screen();
}

// The palette chosen on the command line or in the settings file reaches
// the terminal: the memory menu's cyan is the legible dark cyan (xterm-256
// entry 23) by default and the VGA's (37) with vga.
TEST(EndToEnd, ThePaletteOptionAndSettingReachTheScreen) {
    test::TempDir place{"e2e-palette"};
    const std::string settings = place.file("paragon.conf");
    std::ofstream(settings) << "palette = vga\n";
    struct Case {
        std::string options;
        std::string background;
    };
    const Case cases[] = {
        {"", "48;5;23m"},
        {"--palette vga", "48;5;37m"},
        {"--config " + settings, "48;5;37m"},
        {"--config " + settings + " --palette legible", "48;5;23m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Tmux t(simulated(c.options));
        ASSERT_TRUE(statusShown(t)) << t.screen();
        t.keys("F7");
        EXPECT_TRUE(t.waitFor([&](const std::string&) {
            return t.screenWithColours().find(c.background) != std::string::npos;
        })) << t.screenWithColours();
        t.type("q");
        t.type("x");
        EXPECT_TRUE(t.waitForText("EXITED 0")) << t.screen();
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, UnderTerm, ::testing::Values("xterm-256color", "tmux-256color", "screen", "linux"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
}  // namespace paragon

namespace paragon {
namespace {

TEST(EndToEnd, UnpluggedRadioComesBackWithoutARestart) {
    SimulatorBeside place;
    Tmux t(place.command("--pause 0 --reply-timeout 300", "--no-pace"));
    ASSERT_TRUE(statusShown(t)) << t.screen();
    // The cable is pulled: the radio's end of the line goes away. (While it
    // is still there, a try would find a silent radio and keep the port.)
    const pid_t first = place.simPid();
    ASSERT_GT(first, 0);
    ::kill(first, SIGTERM);
    ASSERT_TRUE(test::processEnds(first));
    t.keys("Enter");
    // The notice names what went wrong: the device has gone, or it is silent.
    ASSERT_TRUE(t.waitForText("ANY KEY RETRIES, X ENDS")) << t.screen();
    // Another radio behind the same path: the next try opens it anew.
    std::system(("cd " + place.dir + " && rm -f radio && { " + PARAGON_BUILD_DIR +
                 "/paragon-sim --no-pace --link radio >sim2.out 2>&1 & echo $! >sim.pid; }")
                    .c_str());
    ASSERT_TRUE(appears(place.dir + "/radio"));
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor([](const std::string& s) { return s.find("ANY KEY RETRIES") == std::string::npos; }))
        << t.screen();
    t.keys("F2");
    t.type("c");
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(11), 42, 4) == "CW  "; })) << t.screen();
    t.type("x");
    EXPECT_TRUE(t.waitForText("EXITED")) << t.screen();
}

}  // namespace
}  // namespace paragon

namespace paragon {
namespace {

TEST(EndToEnd, ResizeWhileAPopUpIsOpenKeepsIt) {
    Tmux t(simulated());
    ASSERT_TRUE(statusShown(t)) << t.screen();
    t.keys("F2");
    ASSERT_TRUE(t.waitForText("Quit")) << t.screen();
    t.resize(70, 20);
    ASSERT_TRUE(t.waitForText("enlarge")) << t.screen();
    t.resize(80, 25);
    ASSERT_TRUE(t.waitFor([](const std::string& s) {
        return s.find("Quit") != std::string::npos && s.find("RTTY") != std::string::npos;
    })) << t.screen();
    t.type("l");
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(11), 42, 4) == "LSB "; })) << t.screen();
    t.type("x");
    EXPECT_TRUE(t.waitForText("EXITED 0")) << t.screen();
}

TEST(EndToEnd, TerminationSignalsRestoreTheTerminal) {
    for (const char* sig : {"INT", "TERM", "HUP"}) {
        SCOPED_TRACE(sig);
        // The shell reports the program's end and the terminal modes after it.
        SimulatorBeside place;  // only for its directory
        Tmux t("cd " + place.dir + " && stty -g >stty.before && sh -c 'echo $$ >paragon.pid; exec " + PARAGON +
               " --simulate --pause 0'; stty -g | cmp -s - stty.before && echo RESTORED");
        ASSERT_TRUE(statusShown(t)) << t.screen();
        std::system((std::string("kill -") + sig + " $(cat " + place.dir + "/paragon.pid)").c_str());
        EXPECT_TRUE(t.waitForText("RESTORED")) << t.screen();
        EXPECT_NE(t.screen().find(std::string("PROGRAM VERSION ") + paragon::VERSION_TEXT), std::string::npos)
            << t.screen();
    }
}

std::vector<std::string> fileLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The kind and the hex of a trace line ("send", "5C 0D"), its time dropped.
std::string kindAndHex(const std::string& line) {
    if (line.size() < 17) return "";
    std::string rest = line.substr(10);
    std::string hex = rest.substr(7, rest.find("  |") - 7);
    hex.erase(hex.find_last_not_of(' ') + 1);
    return rest.substr(0, 4) + " " + hex;
}

TEST(EndToEnd, TheTraceShowsWholeExchangesAndTheirDecodedStatus) {
    test::TempDir place{"e2e-trace"};
    const std::string trace = place.file("wire.trace");
    Tmux t("cd " + place.str() + " && " + PARAGON + " --simulate --pause 0 --image " + PARAGON_BUILD_DIR +
           "/paragon.bsv --trace " + trace);
    ASSERT_TRUE(statusShown(t)) << t.screen();
    t.keys("F2");
    t.type("l");  // LSB: the command "N" and its acknowledgement
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(11), 42, 4) == "LSB "; })) << t.screen();
    t.type("x");
    ASSERT_TRUE(t.waitForText("EXITED 0")) << t.screen();

    const std::vector<std::string> lines = fileLines(trace);
    ASSERT_GE(lines.size(), 8u) << "trace:\n" << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("# paragon wire trace, started ", 0), 0u) << lines[0];
    EXPECT_NE(lines[1].find(" note   radio port /dev/pts/"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("the driver offers no low-latency setting"), std::string::npos) << lines[2];
    // The first status read: its request, the 36-byte frame on one line, and
    // what it said.
    EXPECT_EQ(kindAndHex(lines[3]), "send 5C 0D");
    EXPECT_EQ(kindAndHex(lines[4]).size(), 5u + 36 * 3 - 1) << lines[4];
    EXPECT_EQ(lines[4].substr(10, 4), "recv");
    EXPECT_NE(lines[5].find(" note   status: VFO A, split off, 14200000 Hz, mode USB"), std::string::npos) << lines[5];
    // The mode command and its acknowledgement, then the status read after it.
    std::size_t command = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (kindAndHex(lines[i]) == "send 4E 0D") command = i;
    ASSERT_GT(command, 0u) << ::testing::PrintToString(lines);
    ASSERT_LT(command + 4, lines.size());
    EXPECT_EQ(kindAndHex(lines[command + 1]), "recv 41");
    EXPECT_EQ(kindAndHex(lines[command + 2]), "send 5C 0D");
    EXPECT_NE(lines[command + 4].find("mode LSB"), std::string::npos) << lines[command + 4];
    // Times never go back.
    long long last = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        long long ms = std::stoll(lines[i].substr(0, 9));
        EXPECT_GE(ms, last) << lines[i];
        last = ms;
    }
}

TEST(EndToEnd, WithoutTheOptionNothingIsWrittenAndABadTraceFileEndsBeforePainting) {
    test::TempDir place{"e2e-notrace"};  // an empty directory to run in
    Tmux t("cd " + place.str() + " && " + PARAGON + " --simulate --pause 0 --image " + PARAGON_BUILD_DIR +
           "/paragon.bsv");
    ASSERT_TRUE(statusShown(t)) << t.screen();
    t.type("x");
    ASSERT_TRUE(t.waitForText("EXITED 0")) << t.screen();
    EXPECT_TRUE(std::filesystem::is_empty(place.path())) << "a file appeared in the working directory";

    const std::string bad = place.file("no-such-dir/wire.trace");
    std::string out = test::runCapture(PARAGON + " --simulate --trace " + bad + " 2>&1; echo \"status $?\"");
    EXPECT_NE(out.find("cannot open the trace file " + bad + ": No such file or directory"), std::string::npos) << out;
    EXPECT_NE(out.find("status 2"), std::string::npos) << "a setting to mend: " << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "something was painted";
}

}  // namespace
}  // namespace paragon
