// The real terminal under tmux: a driver (this test program, started again
// inside a tmux pane with PARAGON_TERMINAL_DRIVER set) shows a known grid and
// echoes every decoded key into it; the tests type keys with send-keys and
// read the pane back with capture-pane.
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/failure.h"
#include "platform/signals.h"
#include "support/process_state.h"
#include "support/temp_dir.h"
#include "support/tmux.h"
#include "support/waiting.h"

namespace paragon::platform {
namespace {

// ---------------------------------------------------------------- the driver

const std::string DRIVER_VARIABLE = "PARAGON_TERMINAL_DRIVER";

std::string describeKey(const std::string& key) {
    if (key.size() == 2 && key[0] == '\0') return "0;" + std::to_string(static_cast<unsigned char>(key[1]));
    return std::to_string(static_cast<unsigned char>(key[0]));
}

void putCodes(TextScreen& screen, int row, int col, std::initializer_list<int> codes, std::uint8_t attr) {
    for (int code : codes) screen.setCell(row, col++, Cell{static_cast<std::uint8_t>(code), attr});
}

void putText(TextScreen& screen, int row, int col, std::string_view text, std::uint8_t attr) {
    for (char c : text) screen.setCell(row, col++, Cell{static_cast<std::uint8_t>(c), attr});
}

// The known picture: a double box, colour samples, glyphs of control codes.
void drawTestPicture(TextScreen& screen) {
    putCodes(screen, 1, 1, {201, 205, 205, 205, 205, 205, 205, 187}, 0x1E);
    putCodes(screen, 2, 1, {186}, 0x1E);
    putText(screen, 2, 2, "SCREEN", 0x1E);
    putCodes(screen, 2, 8, {186}, 0x1E);
    putCodes(screen, 3, 1, {200, 205, 205, 205, 205, 205, 205, 188}, 0x1E);
    putText(screen, 5, 1, "WR", 0x4F);   // white on red
    putText(screen, 5, 4, "YB", 0x1E);   // yellow on blue
    putText(screen, 5, 7, "TOP", 0xCF);  // white on red with the top bit
    putText(screen, 5, 11, "CY", 0x03);  // cyan on black
    putText(screen, 5, 14, "GR", 0x08);  // dark grey on black
    putText(screen, 5, 17, "BN", 0x06);  // brown on black
    putText(screen, 5, 20, "MC", 0x3B);  // the memory menu's light cyan on cyan
    putText(screen, 5, 23, "RF", 0x04);  // the TIME frame's red on black
    putCodes(screen, 6, 1, {1, 3, 127, 248, 218, 196, 191}, 0x07);
    putText(screen, 10, 1, "READY", 0x07);
    putText(screen, 25, 1, "BOTTOM ROW", 0x70);
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Waits for keys and pauses with nothing typed, as the idle main screen does,
// and reports the processor time that took.
void measureIdle(Terminal& terminal, TerminalPauser& pauser, const std::string& dir) {
    const double before = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    int waits = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        terminal.waitForKey(std::chrono::milliseconds(250));
        ++waits;
    }
    pauser.pause(std::chrono::milliseconds(1000));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ofstream(dir + "/idle") << waits << " " << (cpuSeconds() - before) / wall << "\n";
}

int runDriver(const std::string& dir) {
    termios before{};
    tcgetattr(STDIN_FILENO, &before);
    { std::ofstream(dir + "/pid") << ::getpid() << "\n"; }
    int status = 0;
    std::string way = "x";
    try {
        SignalWatch signals;
        TextScreen screen;
        const char* palette = std::getenv("PARAGON_TERMINAL_PALETTE");
        Terminal terminal(screen, signals, palette != nullptr ? paletteNamed(palette).value() : Palette::LEGIBLE);
        TerminalPauser pauser(terminal, signals);
        drawTestPicture(screen);
        if (std::getenv("PARAGON_TERMINAL_IDLE") != nullptr) measureIdle(terminal, pauser, dir);
        std::ofstream keys(dir + "/keys");
        for (int count = 1;; ++count) {
            std::string key = terminal.readKey();
            std::string text = describeKey(key);
            keys << text << "\n" << std::flush;
            std::string line = "LAST #" + std::to_string(count) + " " + text;
            line.resize(40, ' ');
            putText(screen, 12, 1, line, 0x07);
            if (key == "p") {
                // Keys typed during the pause must come afterwards, in order.
                pauser.pause(std::chrono::milliseconds(1500));
                putText(screen, 13, 1, "PAUSED", 0x07);
            }
            // The cursor shown, as at a line entry, and hidden again.
            if (key == "c") {
                screen.locate(14, 5);
                screen.setCursorVisible(true);
            }
            if (key == "h") screen.setCursorVisible(false);
            if (key == "x") break;
        }
        putText(screen, 10, 1, "BYE  ", 0x07);
    } catch (const EndProgram& end) {
        status = end.exitStatus;
        way = "signal";
    }
    termios after{};
    tcgetattr(STDIN_FILENO, &after);
    bool restored = before.c_iflag == after.c_iflag && before.c_oflag == after.c_oflag &&
                    before.c_cflag == after.c_cflag && before.c_lflag == after.c_lflag &&
                    std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc) == 0;
    { std::ofstream(dir + "/end") << way << " " << status << " " << (restored ? "restored" : "changed") << "\n"; }
    // Stay, without touching the terminal, so the test sees what the program
    // left behind before anything else (tmux's notice of a dead pane) writes.
    if (std::getenv("PARAGON_TERMINAL_LINGER") != nullptr) std::this_thread::sleep_for(std::chrono::seconds(30));
    return status;
}

// Runs before main() in the copy started inside the pane, and never returns there.
const bool driverRan = [] {
    const char* dir = std::getenv(DRIVER_VARIABLE.c_str());
    if (dir == nullptr) return false;
    int status = runDriver(dir);
    std::fflush(nullptr);
    ::_exit(status);
}();

// ---------------------------------------------------------------- pure part

TEST(PicturePlace, CentredWithTheOddLineBelowAndRight) {
    struct Case {
        int rows, cols;
        PicturePlace want;
    };
    const Case cases[] = {
        {25, 80, {0, 0}},    {26, 81, {0, 0}},   {27, 82, {1, 1}}, {31, 100, {3, 10}},
        {50, 132, {12, 26}}, {25, 200, {0, 60}}, {20, 70, {0, 0}},  // smaller: the request shows
    };
    for (const Case& c : cases) EXPECT_EQ(picturePlace(c.rows, c.cols), c.want) << c.cols << " x " << c.rows;
}

TEST(ParkedCursor, CoversNoCellOfThePictureInALargerTerminal) {
    EXPECT_EQ(parkedCursor(25, 80), (TerminalCell{24, 79}));  // the picture's blank last cell
    for (int rows = 25; rows <= 40; ++rows)
        for (int cols = 80; cols <= 100; ++cols) {
            if (rows == 25 && cols == 80) continue;
            const PicturePlace place = picturePlace(rows, cols);
            const TerminalCell cell = parkedCursor(rows, cols);
            ASSERT_TRUE(cell.row < rows && cell.col < cols);
            const bool inPicture = cell.row >= place.top && cell.row < place.top + 25 && cell.col >= place.left &&
                                   cell.col < place.left + 80;
            EXPECT_FALSE(inPicture) << cols << " x " << rows;
        }
}

// ---------------------------------------------------------------- tmux side

using test::shellQuote;
using test::tmuxAvailable;

std::string ownProgram() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The colours in force where a text first starts in a capture (-e form).
// A colour is an index (ANSI 0..15, xterm-256 up to 255) or RGB | DIRECT.
constexpr int DIRECT = 1 << 24;
struct Colours {
    int fg = -1;  // -1: the terminal's default
    int bg = -1;
    bool bold = false;
    bool dim = false;
    bool reverse = false;
    bool operator==(const Colours&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Colours& c) {
    auto colour = [&](int v) {
        if (v >= DIRECT)
            out << "#" << std::hex << (v - DIRECT) << std::dec;
        else
            out << v;
    };
    out << "fg ";
    colour(c.fg);
    out << " bg ";
    colour(c.bg);
    return out << (c.bold ? " bold" : "") << (c.dim ? " dim" : "") << (c.reverse ? " reverse" : "");
}

std::optional<Colours> coloursAt(const std::string& capture, const std::string& text) {
    const std::string& line = capture;
    Colours c;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
            std::size_t end = line.find_first_of("m", i);
            std::string params = line.substr(i + 2, end - i - 2);
            std::vector<int> p;
            std::istringstream in(params);
            for (std::string part; std::getline(in, part, ';');) p.push_back(part.empty() ? 0 : std::stoi(part));
            if (p.empty()) p.push_back(0);
            for (std::size_t k = 0; k < p.size(); ++k) {
                int v = p[k];
                if (v == 0)
                    c = Colours{};
                else if (v == 1)
                    c.bold = true;
                else if (v == 2)
                    c.dim = true;
                else if (v == 7)
                    c.reverse = true;
                else if (v == 22)
                    c.bold = c.dim = false;
                else if (v == 27)
                    c.reverse = false;
                else if (v >= 30 && v <= 37)
                    c.fg = v - 30;
                else if (v == 39)
                    c.fg = -1;
                else if (v >= 40 && v <= 47)
                    c.bg = v - 40;
                else if (v == 49)
                    c.bg = -1;
                else if (v >= 90 && v <= 97)
                    c.fg = v - 90 + 8;
                else if (v >= 100 && v <= 107)
                    c.bg = v - 100 + 8;
                else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
                    (v == 38 ? c.fg : c.bg) = p[k + 2];
                    k += 2;
                } else if ((v == 38 || v == 48) && k + 4 < p.size() && p[k + 1] == 2) {
                    (v == 38 ? c.fg : c.bg) = DIRECT | p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4];
                    k += 4;
                }
            }
            i = end + 1;
            continue;
        }
        if (line.compare(i, text.size(), text) == 0) return c;
        ++i;
    }
    return std::nullopt;
}

// How the driver is started in its pane.
enum class Start {
    PANE,   // as the pane's own process
    SHELL,  // typed into an interactive shell in the pane, for job control
    // A child of a shell that is the pane's own process: tmux continues a
    // pane's process that stops, at once, but not its children, so a
    // SIGSTOP holds this one.
    CHILD,
};

// The driver in a tmux pane, with the directory it reports into.
class TmuxPane {
public:
    explicit TmuxPane(const std::map<std::string, std::string>& environment, Start start = Start::PANE, int width = 80,
                      int height = 25)
        : pane_(test::Tmux::Pane{driverCommand(environment, start), start == Start::SHELL, width, height}) {}

    std::string tmux(const std::string& arguments) const { return pane_.tmux(arguments); }
    std::vector<std::string> capture(bool colours = false) const {
        return lines(colours ? pane_.screenWithColours() : pane_.screen());
    }
    // The pane with the rows that scrolled off its top.
    std::vector<std::string> captureWithHistory() const { return lines(pane_.screenWithHistory()); }
    std::string format(const std::string& name) const { return pane_.format(name); }
    void send(const std::string& keys) const { pane_.keys(keys); }

    // Waits (up to 10 s) until the pane shows something that passes the test.
    bool waitFor(const std::function<bool(const std::vector<std::string>&)>& test) const {
        return pane_.waitFor([&](const std::string& screen) { return test(lines(screen)); });
    }
    bool waitForText(const std::string& text) const { return pane_.waitForText(text); }
    // A file in the driver's directory (made fresh for each pane).
    std::string path(const std::string& name) const { return dir_.file(name); }
    std::string file(const std::string& name) const {
        std::ifstream in(path(name));
        std::string text;
        std::getline(in, text);
        return text;
    }
    // Waits for the driver to have left the terminal; its report.
    std::string waitForEnd() const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline && file("end").empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return file("end");
    }
    std::vector<std::string> keyLog() const {
        std::ifstream in(path("keys"));
        std::stringstream text;
        text << in.rdbuf();
        return lines(text.str());
    }
    int pid() const { return std::atoi(file("pid").c_str()); }

    // Sends one key and waits until the driver shows it as key number n.
    std::string keyShown(const std::string& keys, int n) const {
        send(keys);
        std::string prefix = "LAST #" + std::to_string(n) + " ";
        std::string shown;
        waitFor([&](const std::vector<std::string>& rows) {
            for (const auto& r : rows)
                if (auto at = r.find(prefix); at != std::string::npos) {
                    shown = r.substr(at + prefix.size());
                    shown.erase(shown.find_last_not_of(' ') + 1);
                    return true;
                }
            return false;
        });
        return shown;
    }

private:
    std::string driverCommand(const std::map<std::string, std::string>& environment, Start start) const {
        std::string command = "env -u LC_ALL -u LC_CTYPE " + DRIVER_VARIABLE + "=" + dir_.str();
        for (const auto& [name, value] : environment) command += " " + name + "=" + value;
        if (start != Start::SHELL) command += " PARAGON_TERMINAL_LINGER=1";
        command += " " + ownProgram();
        // Not the shell's last command, so it is not run in the shell's place.
        if (start == Start::CHILD) command += "; exit";
        return command;
    }

    test::TempDir dir_{"terminal"};  // before the pane, which the driver in it reports into
    test::Tmux pane_;
};

int rowStarting(const std::vector<std::string>& rows, const std::string& text) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].rfind(text, 0) == 0) return static_cast<int>(i);
    return -1;
}

// Where the whole test picture, rows 1 to 25, stands last among the rows;
// -1 if it is not there unbroken.
int pictureAt(const std::vector<std::string>& rows) {
    for (std::size_t i = rows.size() >= 25 ? rows.size() - 25 + 1 : 0; i-- > 0;) {
        auto starts = [&](int row, const std::string& text) { return rows[i + row - 1].rfind(text, 0) == 0; };
        if (starts(1, "╔══════╗") && starts(2, "║SCREEN║") && starts(3, "╚══════╝") && starts(5, "WR YB TOP CY GR") &&
            starts(6, "☺♥⌂°┌─┐") && starts(25, "BOTTOM ROW"))
            return static_cast<int>(i);
    }
    return -1;
}

std::string wholeCapture(const TmuxPane& pane) {
    std::string text;
    for (const auto& r : pane.capture(true)) text += r + "\n";
    return text;
}

struct TerminalCase {
    std::string term;
};

class RealTerminal : public ::testing::TestWithParam<TerminalCase> {
protected:
    void SetUp() override {
        if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_P(RealTerminal, ShowsTheGridDecodesKeysAndLeavesThePictureOnExit) {
    const TerminalCase& tc = GetParam();
    TmuxPane pane({{"TERM", tc.term}, {"LANG", "C.UTF-8"}});
    ASSERT_TRUE(pane.waitForText("READY")) << "the driver did not start";

    auto rows = pane.capture();
    EXPECT_EQ(rows[0].substr(0, std::string("╔══════╗").size()), "╔══════╗");
    EXPECT_EQ(rows[1].substr(0, std::string("║SCREEN║").size()), "║SCREEN║");
    EXPECT_EQ(rows[2].substr(0, std::string("╚══════╝").size()), "╚══════╝");
    EXPECT_EQ(rows[5].substr(0, std::string("☺♥⌂°┌─┐").size()), "☺♥⌂°┌─┐");

    // Keys, as tmux sends them for this terminal, and raw sequences of other
    // terminals (Linux console and rxvt F1, xterm's Shift-F1).
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"F1", "0;59"},
        {"F8", "0;66"},
        {"Up", "0;72"},
        {"Down", "0;80"},
        {"Left", "0;75"},
        {"Right", "0;77"},
        {"Home", "0;71"},
        {"End", "0;79"},
        {"F4", "0;62"},
        {"F5", "0;63"},
        {"PPage", "0;73"},
        {"DC", "0;83"},
        {"Escape", "27"},
        {"Enter", "13"},
        {"BSpace", "8"},
        {"C-h", "8"},
        {"C-s", "19"},
        {"C-q", "17"},
        {"'C-\\'", "28"},
        {"C-v", "22"},
        {"a", "97"},
        {"KP7", "55"},
        {"KP0", "48"},
        {"KPEnter", "13"},
        {"-H 1b 5b 5b 41", "0;59"},
        {"-H 1b 5b 31 31 7e", "0;59"},
        {"-H 1b 5b 31 3b 32 50", "0;84"},
    };
    int n = 0;
    for (const auto& [send, want] : keys) {
        std::string shown = pane.keyShown(send, ++n);
        ASSERT_FALSE(shown.empty()) << "no key shown after " << send
                                    << "; keys so far: " << ::testing::PrintToString(pane.keyLog());
        EXPECT_EQ(shown, want) << "key " << send;
    }

    // Keys typed during a pause stay in the type-ahead, in order.
    pane.send("p 1 2 3");
    ASSERT_TRUE(pane.waitForText("LAST #" + std::to_string(n + 4) + " 51"));
    EXPECT_TRUE(pane.waitForText("PAUSED"));
    auto logged = pane.keyLog();
    ASSERT_GE(logged.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(logged.end() - 4, logged.end()),
              (std::vector<std::string>{"112", "49", "50", "51"}));

    // A resize below 80 x 25 asks for room; back at 80 x 25 the grid returns.
    pane.tmux("resize-window -t t -x 70 -y 20");
    EXPECT_TRUE(pane.waitForText("Please enlarge the terminal to 80 x 25 (now 70 x 20)"));
    pane.tmux("resize-window -t t -x 80 -y 25");
    EXPECT_TRUE(pane.waitFor([](const auto& r) { return rowStarting(r, "╔══════╗") == 0; }));

    // X: the terminal is restored and the last picture stays.
    pane.send("x");
    EXPECT_EQ(pane.waitForEnd(), "x 0 restored");
    EXPECT_EQ(pane.format("alternate_on"), "0\n");
    EXPECT_EQ(pane.format("cursor_flag"), "1\n");
    EXPECT_EQ(pane.format("keypad_cursor_flag"), "0\n");
    rows = pane.captureWithHistory();
    int at = pictureAt(rows);
    ASSERT_GE(at, 0) << "the picture is gone";
    EXPECT_EQ(rows[at + 9].substr(0, 3), "BYE") << "the final grid was not shown";
    EXPECT_EQ(rows[at + 11].substr(0, 15), "LAST #" + std::to_string(n + 5) + " 120");
}

INSTANTIATE_TEST_SUITE_P(Terms, RealTerminal,
                         ::testing::Values(TerminalCase{"xterm-256color"}, TerminalCase{"screen"},
                                           TerminalCase{"linux"}, TerminalCase{"rxvt-unicode"}),
                         [](const auto& info) {
                             std::string name = info.param.term;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The colours each terminal type is sent, read back from tmux.
struct ColourCase {
    std::string name;
    std::map<std::string, std::string> environment;
    // WR 15/4, YB 14/1, TOP 15/4 with the top bit, CY 3/0, GR 8/0, BN 6/0,
    // MC 11/3, RF 4/0.
    std::map<std::string, Colours> samples;
};

class TerminalColours : public ::testing::TestWithParam<ColourCase> {
protected:
    void SetUp() override {
        if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_P(TerminalColours, AreTheModesOwn) {
    const ColourCase& tc = GetParam();
    auto environment = tc.environment;
    environment["LANG"] = "C.UTF-8";
    TmuxPane pane(environment);
    ASSERT_TRUE(pane.waitForText("READY")) << "the driver did not start";
    const std::string coloured = wholeCapture(pane);
    for (const auto& [sample, want] : tc.samples) {
        auto got = coloursAt(coloured, sample);
        ASSERT_TRUE(got) << sample << " is not shown: " << coloured;
        EXPECT_EQ(*got, want) << sample;
    }
}

Colours c(int fg, int bg, bool bold = false, bool dim = false, bool reverse = false) {
    return Colours{fg, bg, bold, dim, reverse};
}
constexpr int RGB(int rgb) { return DIRECT | rgb; }

// 8 colours: PC 4 red is ANSI 1, PC 1 blue ANSI 4; dark grey light grey,
// dark ink on the memory menu's cyan; the Linux console's red, the VGA's,
// is bright red.
std::map<std::string, Colours> eightColours(bool console) {
    return {{"WR", c(7, 1, true)}, {"YB", c(3, 4, true)}, {"TOP", c(7, 1, true)}, {"CY", c(6, 0)},
            {"GR", c(7, 0)},       {"BN", c(3, 0)},       {"MC", c(0, 6)},        {"RF", c(1, 0, console)}};
}
std::map<std::string, Colours> monochrome(bool dims) {
    return {{"WR", c(-1, -1, true, false, true)},  {"YB", c(-1, -1, true, false, true)},
            {"TOP", c(-1, -1, true, false, true)}, {"CY", c(-1, -1)},
            {"GR", c(-1, -1, false, dims)},        {"BN", c(-1, -1)}};
}

INSTANTIATE_TEST_SUITE_P(
    Terms, TerminalColours,
    ::testing::Values(ColourCase{"xterm_256color",
                                 {{"TERM", "xterm-256color"}},
                                 {{"WR", c(231, 124)},
                                  {"YB", c(227, 19)},
                                  {"TOP", c(231, 203)},
                                  {"CY", c(37, 16)},
                                  {"GR", c(243, 16)},
                                  {"BN", c(130, 16)},
                                  {"MC", c(87, 23)}}},
                      ColourCase{"xterm_direct",
                                 {{"TERM", "xterm-direct"}},
                                 {{"WR", c(RGB(0xFFFFFF), RGB(0xAA0000))},
                                  {"YB", c(RGB(0xFFFF55), RGB(0x0000AA))},
                                  {"TOP", c(RGB(0xFFFFFF), RGB(0xFF5555))},
                                  {"CY", c(RGB(0x00AAAA), RGB(0x010101))},
                                  {"GR", c(RGB(0x767676), RGB(0x010101))},
                                  {"BN", c(RGB(0xAA5500), RGB(0x010101))},
                                  {"MC", c(RGB(0x55FFFF), RGB(0x007070))}}},
                      ColourCase{"rxvt_unicode",
                                 {{"TERM", "rxvt-unicode"}},  // 88 colours: the terminal's 16
                                 {{"WR", c(15, 1)},
                                  {"YB", c(11, 4)},
                                  {"TOP", c(15, 9)},
                                  {"CY", c(6, 0)},
                                  {"GR", c(8, 0)},
                                  {"BN", c(3, 0)},
                                  {"MC", c(0, 6)}}},
                      ColourCase{"xterm", {{"TERM", "xterm"}}, eightColours(false)},
                      ColourCase{"screen", {{"TERM", "screen"}}, eightColours(false)},
                      ColourCase{"linux", {{"TERM", "linux"}}, eightColours(true)},
                      // The old look: the VGA's values, the terminal's own colours.
                      ColourCase{"vga_256color",
                                 {{"TERM", "xterm-256color"}, {"PARAGON_TERMINAL_PALETTE", "vga"}},
                                 {{"GR", c(240, 16)}, {"MC", c(87, 37)}}},
                      ColourCase{"vga_direct",
                                 {{"TERM", "xterm-direct"}, {"PARAGON_TERMINAL_PALETTE", "vga"}},
                                 {{"GR", c(RGB(0x555555), RGB(0x010101))}, {"MC", c(RGB(0x55FFFF), RGB(0x00AAAA))}}},
                      ColourCase{"vga_xterm",
                                 {{"TERM", "xterm"}, {"PARAGON_TERMINAL_PALETTE", "vga"}},
                                 {{"GR", c(7, 0, false, true)}, {"MC", c(6, 6, true)}}},
                      ColourCase{"vt100", {{"TERM", "vt100"}}, monochrome(false)},
                      ColourCase{"NO_COLOR", {{"TERM", "xterm-256color"}, {"NO_COLOR", "1"}}, monochrome(true)},
                      ColourCase{"vga_NO_COLOR",
                                 {{"TERM", "xterm-256color"}, {"NO_COLOR", "1"}, {"PARAGON_TERMINAL_PALETTE", "vga"}},
                                 monochrome(true)},
                      ColourCase{
                          "empty_NO_COLOR", {{"TERM", "xterm-256color"}, {"NO_COLOR", "''"}}, {{"BN", c(130, 16)}}}),
    [](const auto& info) { return info.param.name; });

std::string cursorAt(const TmuxPane& pane) { return pane.format("cursor_x") + pane.format("cursor_y"); }
std::string at(int col, int row) { return std::to_string(col) + "\n" + std::to_string(row) + "\n"; }

TEST(RealTerminalSize, ALargerTerminalShowsThePictureCentredInBlack) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane pane({{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}}, Start::PANE, 100, 31);
    ASSERT_TRUE(pane.waitForText("READY"));
    // The picture at row 4, column 11 (3 rows and 10 columns of margin).
    auto picture = [](const std::vector<std::string>& rows, int top, int left) {
        std::vector<std::string> inner;
        for (std::size_t i = top; i < rows.size(); ++i)
            inner.push_back(rows[i].size() >= static_cast<std::size_t>(left) &&
                                    rows[i].find_first_not_of(' ') >= static_cast<std::size_t>(left)
                                ? rows[i].substr(left)
                                : "");
        return pictureAt(inner) == 0;
    };
    EXPECT_TRUE(pane.waitFor([&](const auto& rows) { return picture(rows, 3, 10); }))
        << ::testing::PrintToString(pane.capture());
    const auto colouredRows = pane.capture(true);
    ASSERT_GT(colouredRows.size(), 3u);
    const auto margin = coloursAt(colouredRows[3], " ");
    ASSERT_TRUE(margin);
    EXPECT_EQ(margin->bg, 16) << "the left margin is black";

    // The cursor of a line entry stands on its cell of the picture: row 14,
    // column 5; typed keys are the same keys.
    EXPECT_EQ(pane.keyShown("c", 1), "99");
    EXPECT_EQ(cursorAt(pane), at(10 + 4, 3 + 13));
    EXPECT_EQ(pane.format("cursor_flag"), "1\n");
    EXPECT_EQ(pane.keyShown("F1", 2), "0;59");

    // A resize centres it anew; at 80 x 25 it fills the terminal.
    pane.tmux("resize-window -t t -x 120 -y 35");
    EXPECT_TRUE(pane.waitFor([&](const auto& rows) { return picture(rows, 5, 20); }))
        << ::testing::PrintToString(pane.capture());
    EXPECT_TRUE(pane.waitFor([&](const auto&) { return cursorAt(pane) == at(20 + 4, 5 + 13); }));
    pane.tmux("resize-window -t t -x 80 -y 25");
    EXPECT_TRUE(pane.waitFor([&](const auto& rows) { return pictureAt(rows) == 0; }));
    EXPECT_TRUE(pane.waitFor([&](const auto&) { return cursorAt(pane) == at(4, 13); }));

    // Leaving a larger terminal: the cursor under the picture, which stays.
    pane.tmux("resize-window -t t -x 100 -y 31");
    EXPECT_TRUE(pane.waitFor([&](const auto& rows) { return picture(rows, 3, 10); }));
    pane.send("x");
    EXPECT_EQ(pane.waitForEnd(), "x 0 restored");
    EXPECT_EQ(cursorAt(pane), at(0, 3 + 25));
    EXPECT_TRUE(picture(pane.capture(), 3, 10)) << ::testing::PrintToString(pane.capture());
}

TEST(RealTerminalSize, ACursorThatCannotHideRestsOffThePicture) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane pane({{"TERM", "vt100"}, {"LANG", "C.UTF-8"}});
    ASSERT_TRUE(pane.waitForText("READY"));
    EXPECT_EQ(pane.format("cursor_flag"), "1\n") << "vt100 cannot hide the cursor";
    // At 80 x 25 on the picture's blank last cell, not on the last one drawn.
    EXPECT_TRUE(pane.waitFor([&](const auto&) { return cursorAt(pane) == at(79, 24); })) << cursorAt(pane);
    EXPECT_EQ(pane.keyShown("a", 1), "97");
    EXPECT_EQ(cursorAt(pane), at(79, 24));
    // Shown, it stands where the operator types; hidden, it goes back.
    EXPECT_EQ(pane.keyShown("c", 2), "99");
    EXPECT_EQ(cursorAt(pane), at(4, 13));
    EXPECT_EQ(pane.keyShown("h", 3), "104");
    EXPECT_EQ(cursorAt(pane), at(79, 24));
    // In a larger terminal, in the margin's last cell.
    pane.tmux("resize-window -t t -x 100 -y 31");
    EXPECT_TRUE(pane.waitFor([&](const auto&) { return cursorAt(pane) == at(99, 30); })) << cursorAt(pane);
    pane.send("x");
    EXPECT_EQ(pane.waitForEnd(), "x 0 restored");
}

TEST(RealTerminalOutput, OnlyWhatChangedIsSent) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane pane({{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}});
    ASSERT_TRUE(pane.waitForText("READY"));
    ASSERT_EQ(pane.keyShown("a", 1), "97");
    const std::string sent = pane.path("sent");
    pane.tmux("pipe-pane -t t -o " + shellQuote("cat > " + sent));
    // "LAST #1 97" becomes "LAST #2 98": two cells change.
    ASSERT_EQ(pane.keyShown("b", 2), "98");
    pane.tmux("pipe-pane -t t");
    // The piped cat writes in its own time: wait, bounded, for its bytes.
    std::uintmax_t size = 0;
    EXPECT_TRUE(test::waitUntil([&] {
        std::error_code e;
        size = std::filesystem::file_size(sent, e);
        return !e && size > 0;
    }));
    // The two cells with their 256-colour codes ("\e[38;5;248m\e[48;5;16m")
    // and the moves make about 45 bytes.
    EXPECT_LT(size, 60u) << "a whole screen is over 2000 bytes";
}

TEST(RealTerminalSignals, SigtermLeavesThroughTheNormalPath) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane pane({{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}});
    ASSERT_TRUE(pane.waitForText("READY"));
    ASSERT_GT(pane.pid(), 0);
    ::kill(pane.pid(), SIGTERM);
    EXPECT_EQ(pane.waitForEnd(), "signal 143 restored");
    EXPECT_EQ(pane.format("alternate_on"), "0\n");
    EXPECT_GE(pictureAt(pane.captureWithHistory()), 0);
}

TEST(RealTerminalSignals, CtrlCLeavesThroughTheNormalPath) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane pane({{"TERM", "screen"}, {"LANG", "C.UTF-8"}});
    ASSERT_TRUE(pane.waitForText("READY"));
    pane.send("C-c");
    EXPECT_EQ(pane.waitForEnd(), "signal 130 restored");
    EXPECT_GE(pictureAt(pane.captureWithHistory()), 0);
}

TEST(RealTerminalCharset, AUtf8LocaleThatIsNotInstalledStillShowsUnicode) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane pane({{"TERM", "xterm-256color"}, {"LANG", "xx_YY.UTF-8"}});
    ASSERT_TRUE(pane.waitForText("READY"));
    EXPECT_GE(pictureAt(pane.capture()), 0);
}

TEST(RealTerminalCharset, WithoutUtf8TheLineDrawingSetAndAsciiStandIn) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane pane({{"TERM", "xterm-256color"}, {"LANG", "C"}});
    ASSERT_TRUE(pane.waitForText("READY"));
    auto rows = pane.capture();
    // The box characters go out in the line-drawing set (double lines drawn
    // single: ┌──────┐), which tmux captures as the set's letters after a
    // shift-out; the glyphs of the control codes as ASCII (☺ o, ♥ *, ⌂ ^).
    EXPECT_EQ(rows[0].substr(0, 8), "lqqqqqqk");
    EXPECT_EQ(rows[5].substr(0, 7), "o*^flqk");
    std::string coloured;
    for (const auto& r : pane.capture(true)) coloured += r + "\n";
    EXPECT_NE(coloured.find("\x0elqqqqqqk"), std::string::npos);
    EXPECT_NE(coloured.find("o*^\x0e"
                            "flqk"),
              std::string::npos)
        << coloured;
    pane.send("x");
    EXPECT_EQ(pane.waitForEnd(), "x 0 restored");
}

TEST(RealTerminalIdle, WaitingForAKeyAndPausingSleep) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane pane({{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"PARAGON_TERMINAL_IDLE", "1"}});
    ASSERT_TRUE(pane.waitForText("READY"));
    std::string report;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((report = pane.file("idle")).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int waits = 0;
    double share = 1;
    std::istringstream(report) >> waits >> share;
    // Each wait sleeps for its whole limit, so 2 s hold at most about 8 of
    // them; a wait that returned early (spinning) would make thousands. A
    // loaded machine only makes fewer, so this cannot fail on a slow run.
    // The processor share is a benchmark figure, printed, not judged here.
    ASSERT_FALSE(report.empty());
    EXPECT_GE(waits, 1);
    EXPECT_LE(waits, 9);
    std::cout << "idle waits: " << waits << " in 2 s, processor share " << share << "\n";
}

TEST(RealTerminalSuspend, CtrlZAndFgRedrawTheWholePicture) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane pane({{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}}, Start::SHELL);
    ASSERT_TRUE(pane.waitForText("READY"));
    pane.send("C-z");
    ASSERT_TRUE(pane.waitForText("Stopped"));
    pane.send("fg Enter");
    EXPECT_TRUE(pane.waitFor([](const auto& rows) { return pictureAt(rows) == 0; }));
    EXPECT_EQ(pane.keyShown("F2", 1), "0;60");
    EXPECT_EQ(pane.keyShown("C-s", 2), "19");  // the program's modes are back too
    pane.send("x");
    EXPECT_EQ(pane.waitForEnd(), "x 0 restored");
    // The program has gone and the shell is back: its prompt under the
    // whole last picture.
    EXPECT_TRUE(pane.waitFor([&](const auto&) {
        auto rows = pane.captureWithHistory();
        int at = pictureAt(rows);
        return at >= 0 && at + 25 < static_cast<int>(rows.size()) && rows[at + 25].rfind("$", 0) == 0;
    })) << ::testing::PrintToString(pane.captureWithHistory());
}

TEST(RealTerminalSuspend, ContinuingRedrawsWhatTheTerminalLost) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane pane({{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}}, Start::CHILD);
    ASSERT_TRUE(pane.waitForText("READY"));
    // Stopped while the terminal forgets everything, so only the SIGCONT
    // below can bring the picture back.
    ::kill(pane.pid(), SIGSTOP);
    ASSERT_TRUE(test::processStops(pane.pid()));
    pane.tmux("send-keys -R -t t \\; clear-history -t t");
    ASSERT_TRUE(pane.waitFor([](const auto& rows) { return pictureAt(rows) < 0; }));
    ::kill(pane.pid(), SIGCONT);
    EXPECT_TRUE(pane.waitFor([](const auto& rows) { return pictureAt(rows) == 0; }));
    pane.send("x");
    EXPECT_EQ(pane.waitForEnd(), "x 0 restored");
}

}  // namespace
}  // namespace paragon::platform
