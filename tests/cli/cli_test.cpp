// The one-shot commands driven as a script drives them: a shell command
// line, its exit status, its stdout and its stderr, against the simulated
// radio (--simulate, or paragon-sim on a pseudo-terminal beside it for the
// memory round trip), with the settings file in a scratch home.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/tmux.h"

namespace paragon {
namespace {

namespace fs = std::filesystem;
using test::shellQuote;

const std::string BUILD = PARAGON_BUILD_DIR;

struct Result {
    // -1 lies outside the exit statuses 0..255, so no expected status can match it by accident.
    int status = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps each \r\n as it is in the file, which the byte comparisons need. A file that
// is not there reads as an empty string, the same as an empty one.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A scratch directory as the home and the working directory of each command.
struct Cli : ::testing::Test {
    fs::path dir;
    Cli() {
        // mkdtemp writes the unique name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/paragon-cli-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    ~Cli() override {
        // The simulator has to be stopped first: its process number is read from sim.pid inside
        // the directory removed below.
        stopRadio();
        std::error_code ignored;  // the radio's link may be going at the same time
        fs::remove_all(dir, ignored);
    }

    // `paragon ARGS` in the scratch directory, stdin from /dev/null.
    Result paragon(const std::string& args) {
        // The shell splits args into words, so a test quotes its own paths with shellQuote. The cd
        // lets relative file names land in the scratch directory. XDG_CONFIG_HOME is unset so that
        // the user's own settings cannot take the place of those under the scratch HOME. Each run
        // overwrites out.txt and err.txt, which is why their text is copied into the Result.
        const std::string cmd = "cd " + shellQuote(dir.string()) +
                                " && env -u XDG_CONFIG_HOME HOME=" + shellQuote(dir.string()) + " " + BUILD +
                                "/paragon " + args + " </dev/null >out.txt 2>err.txt";
        Result r;
        const int raw = std::system(cmd.c_str());
        // system returns a wait status, not the exit status itself: on Linux an exit with 2
        // arrives as 512, and WEXITSTATUS brings back the 2.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(dir / "out.txt");
        r.err = slurp(dir / "err.txt");
        return r;
    }
    void write(const std::string& name, const std::string& text) {
        // Needed for names such as .config/paragon/paragon.conf; for a plain name the parent is
        // the scratch directory and nothing is made.
        fs::create_directories((dir / name).parent_path());
        // The unnamed stream is closed at the end of this statement, so the whole text is in the
        // file before the next command reads it. An older file of that name is replaced.
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    // paragon-sim without pacing behind DIR/radio, for the long transfers.
    void startRadio(const std::string& simOptions = "") {
        // The simulator runs in the background and its process number goes to sim.pid for
        // stopRadio. The loop then looks for the radio entry up to 50 times, 0.05 s apart, about
        // 2.5 s in all, so that no command tries the port before it is there.
        const std::string cmd = "cd " + shellQuote(dir.string()) + " && { " + BUILD +
                                "/paragon-sim --link radio --no-pace " + simOptions +
                                " >sim.out 2>&1 & echo $! >sim.pid; }; for i in $(seq 50); do [ -e radio ] && "
                                "break; sleep 0.05; done";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // The wait loop ends with status 0 even when its 50 tries run out, so only this check
        // tells that the radio really appeared.
        ASSERT_TRUE(fs::exists(dir / "radio"));
        radioRunning_ = true;
    }
    // The flag makes a second call harmless: a test may stop the radio itself and the destructor
    // calls this again. The kill only sends the signal and does not wait for the simulator to end.
    void stopRadio() {
        if (!radioRunning_) return;
        std::system(("kill $(cat " + shellQuote((dir / "sim.pid").string()) + ") 2>/dev/null").c_str());
        radioRunning_ = false;
    }

private:
    bool radioRunning_ = false;
};

TEST_F(Cli, StatusAsALineOrAsJsonWithOptionsBeforeOrAfter) {
    Result line = paragon("status --simulate");
    EXPECT_EQ(line.status, 0) << line.err;
    EXPECT_EQ(line.out, "14.200000 MHz USB 2.4 kHz VFO A split off tag \"\"\n");
    EXPECT_EQ(line.err, "");
    // Here the options stand before the command, so 3000 must be taken as the value of
    // --reply-timeout and not as the command word.
    Result json = paragon("--simulate --reply-timeout 3000 status --json");
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out,
              "{\"frequency_hz\":14200000,\"mode\":\"USB\",\"filter\":\"2.4\",\"passband_hz\":2400,"
              "\"selection\":\"VFO A\",\"channel\":null,\"split\":false,\"tag\":\"\"}\n");
}

TEST_F(Cli, SetDoesItAndPrintsTheStatusReadBack) {
    // Each fragment pins just the part its command changes. The blank before .50 shows that no 0
    // is printed ahead of the point, and the channel case stops at the opening quote, leaving the
    // tag open.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"set freq 7.05", "7.050000 MHz USB 2.4 kHz VFO A split off"},
        {"set mode cw", "14.200000 MHz CW "},
        {"set filter .5", " .50 kHz "},
        {"set vfo B", " VFO B split off"},
        {"set split on", " VFO A split on"},
        {"set channel 12", " CHANNEL 12 split off tag \""},
    };
    // Each --simulate run starts from the same state: "set mode cw" shows 14.200000 MHz although
    // the case before it set 7.05.
    for (const auto& [args, shown] : cases) {
        Result r = paragon(args + " --simulate");
        EXPECT_EQ(r.status, 0) << args << ": " << r.err;
        EXPECT_TRUE(contains(r.out, shown)) << args << ": " << r.out;
    }
}

TEST_F(Cli, BadUsageIsStatusTwoWithAMessageAndAHint) {
    // Several cases name no port, or a file that does not exist, and still expect status 2 and not
    // 1: the command line is judged before a file or port is opened. Channel 64 is the first
    // number past the last channel, 63.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"frob", "unknown command 'frob'"},
        {"set freq 40 --simulate", "'40' is not a frequency from 0.1 to 29.99999 MHz"},
        {"set freq 14,250 --simulate", "'14,250' is not a frequency"},
        {"set mode DV --simulate", "'DV' is not a mode"},
        {"set channel 64 --simulate", "'64' is not a channel number"},
        {"set colour red --simulate", "'colour' is nothing to set"},
        {"status --since old.mem", "--since is for memory load, not for 'status'"},
        {"memory export a.mem", "memory export needs --csv"},
        {"memory show", "too few arguments; usage: paragon memory show FILE"},
        {"--pause soon status", "--pause: 'soon' is not a number of milliseconds"},
        {"memory read a.mem --pause 0", "--pause is for the full-screen program, memory load, not for 'memory read'"},
    };
    for (const auto& [args, message] : cases) {
        Result r = paragon(args);
        EXPECT_EQ(r.status, 2) << args;
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(r.err.rfind("paragon: ", 0), 0u) << args << ": " << r.err;
        EXPECT_TRUE(contains(r.err, message)) << args << ": " << r.err;
        EXPECT_TRUE(contains(r.err, "Try 'paragon --help'")) << args;
        // A script that reads stdout must not take an error text for data.
        EXPECT_EQ(r.out, "") << args;
    }
}

TEST_F(Cli, FileAndPortFailuresAreStatusOneNamingThem) {
    Result show = paragon("memory show nothere.mem");
    EXPECT_EQ(show.status, 1);
    EXPECT_TRUE(contains(show.err, "paragon: file nothere.mem: ")) << show.err;
    Result load = paragon("memory load nothere.mem --simulate");
    EXPECT_EQ(load.status, 1);
    EXPECT_TRUE(contains(load.err, "paragon: file nothere.mem: ")) << load.err;
    // A mode the load cannot select is refused before anything is sent.
    std::string table = "\" 1 4\",\" 2 5 0 0 0\",\"NET    \",\"TUNE\",\"2.4\"\r\n";
    // Fills the table up to 64 rows with empty channels, so that the mode of channel 0 is the one
    // thing to refuse.
    for (int n = 1; n < 64; ++n) table += "\"\",\"\",\"\",\"\",\"\"\r\n";
    write("tune.mem", table);
    // The port does not exist either. An error about the file and not the port shows that the
    // table is checked before the port is opened.
    Result tune = paragon("memory load tune.mem --port " + shellQuote((dir / "no-such-port").string()));
    EXPECT_EQ(tune.status, 1);
    EXPECT_TRUE(contains(tune.err, "paragon: file tune.mem: channel 0 has the mode 'TUNE'")) << tune.err;
    EXPECT_TRUE(contains(tune.err, "nothing was sent")) << tune.err;

    Result port = paragon("status --port " + shellQuote((dir / "no-such-port").string()));
    EXPECT_EQ(port.status, 1);
    EXPECT_TRUE(contains(port.err, "cannot open the radio port")) << port.err;
    EXPECT_TRUE(contains(port.err, "error 68")) << port.err;
}

TEST_F(Cli, ReadChangeTwoChannelsLoadSinceAndReadBack) {
    // One simulator serves the whole test, because what a load stores must still be there when a
    // later command reads it back; a --simulate run would start afresh.
    startRadio();
    const std::string port = " --port radio";
    Result read = paragon("memory read a.mem" + port);
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "read 64 channels into a.mem\n");
    // stderr is a file here: plain progress lines, the last one the 64th.
    EXPECT_TRUE(contains(read.err, "memory read: channel 1 of 64, ")) << read.err;
    EXPECT_TRUE(contains(read.err, "memory read: channel 64 of 64, ")) << read.err;

    Result csv = paragon("memory export --csv a.mem");
    ASSERT_EQ(csv.status, 0) << csv.err;
    ASSERT_EQ(csv.out.rfind("Location,Name,Frequency,Duplex,", 0), 0u);
    // Two channels changed, the way a user edits the CSV in another program.
    std::string edited = csv.out;
    // The line end in front ties the match to the Location column: "\r\n6," finds row 6, but
    // neither row 16 nor a 6 inside another field.
    const std::string row6 = "\r\n6,", row7 = "\r\n7,";
    auto at6 = edited.find(row6), at7 = edited.find(row7);
    ASSERT_NE(at6, std::string::npos);
    ASSERT_NE(at7, std::string::npos);
    // The replaced span runs from the line end before row 6 up to the one after it; at6 + 2 steps
    // over the first. The new text therefore begins with \r\n and does not end with it.
    edited.replace(at6, edited.find("\r\n", at6 + 2) - at6, "\r\n6,NEW 20,14.290000,,0,,,,,,USB,,,,1.8");
    // The new row 6 may differ in length from the old one, so the earlier offset of row 7 no
    // longer holds.
    at7 = edited.find(row7);
    // The quoted comma must stay inside the name, and the empty last field leaves the filter to
    // the import.
    edited.replace(at7, edited.find("\r\n", at7 + 2) - at7, "\r\n7,\"SSB, 40\",7.195000,,0,,,,,,LSB,,,,");
    write("b.csv", edited);
    Result import = paragon("memory import --csv b.csv b.mem");
    ASSERT_EQ(import.status, 0) << import.err;
    EXPECT_EQ(import.out, "wrote 64 channels to b.mem\n");

    Result load = paragon("memory load b.mem --since a.mem --quiet --pause 0" + port);
    ASSERT_EQ(load.status, 0) << load.err;
    // 64 - 2 = 62. The count also shows that the unedited rows came through export and import
    // unchanged, or more channels would have been sent.
    EXPECT_EQ(load.out, "sent 2 channels, 62 the same as in a.mem\n");
    EXPECT_EQ(load.err, "");  // --quiet

    // The radio's stored channels (0..11; the others are empty, and an
    // empty channel reads back as whatever the VFO shows) are the new table.
    auto storedLines = [&](const char* name) {
        std::string text = slurp(dir / name);
        std::size_t end = 0;
        // After each pass end is the start of the next line, so 12 passes leave it just past row
        // 11.
        for (int line = 0; line < 12; ++line) end = text.find('\n', end) + 1;
        return text.substr(0, end);
    };
    Result again = paragon("memory read c.mem --quiet" + port);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(storedLines("c.mem"), storedLines("b.mem"));
    Result shown = paragon("memory show c.mem");
    EXPECT_TRUE(contains(shown.out, " 6        1 4. 2 9 0 0 0    NEW 20        USB           1.8\n")) << shown.out;
    // The comma of "SSB, 40" has become a blank, and the filter left empty in the CSV is now 2.4.
    EXPECT_TRUE(contains(shown.out, " 7        0 7. 1 9 5 0 0    SSB  40       LSB           2.4\n")) << shown.out;

    // The full load sends every channel, and stores all 64.
    Result full = paragon("memory load b.mem --quiet --pause 0" + port);
    EXPECT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(full.out, "sent 64 channels\n");
    ASSERT_EQ(paragon("memory read d.mem --quiet" + port).status, 0);
    // The whole files can be compared now: the full load has stored the channels above 11 too,
    // which the earlier comparison had to leave out.
    EXPECT_EQ(slurp(dir / "d.mem"), slurp(dir / "b.mem"));
}

TEST_F(Cli, WhatTheRadioRefusesOrNeverAnswersIsStatusOneNamingTheRadio) {
    // The silence must come late enough for the two set commands to be answered and early enough
    // to cut the read short.
    startRadio("--fault silent:70");
    // Puts the radio into memory operation. The simulator keeps that state for the next command,
    // which is refused because of it.
    ASSERT_EQ(paragon("set channel 3 --port radio").status, 0);
    Result split = paragon("set split on --port radio");
    EXPECT_EQ(split.status, 1);
    EXPECT_EQ(split.err, "paragon: radio on radio: split works between the VFOs; the radio is in memory operation\n");
    EXPECT_EQ(split.out, "");

    // The radio falls silent in the middle of the read: the file is not
    // made, and no temporary file is left beside it.
    Result read = paragon("memory read a.mem --quiet --reply-timeout 300 --port radio");
    EXPECT_EQ(read.status, 1);
    EXPECT_TRUE(contains(read.err, "paragon: radio on radio: no reply from the radio")) << read.err;
    std::vector<std::string> left;
    // Looks for a.mem anywhere in the name, so a temporary file with something added before or
    // after it is found as well.
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find("a.mem") != std::string::npos) left.push_back(entry.path());
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(Cli, WrongAcknowledgementsGoToStderrAndFailTheLoad) {
    startRadio();
    // The table is read from a radio without the fault, so that a.mem is whole and only the load
    // meets wrong acknowledgements.
    Result read = paragon("memory read a.mem --quiet --port radio");
    ASSERT_EQ(read.status, 0) << read.err;
    stopRadio();
    startRadio("--fault wrong-ack:5");
    Result load = paragon("memory load a.mem --quiet --pause 0 --port radio");
    EXPECT_EQ(load.status, 1);
    // --quiet does not hold back these errors; it silences the progress lines.
    EXPECT_TRUE(contains(load.err, "paragon: radio: ERROR! ")) << load.err;
    EXPECT_TRUE(contains(load.err, " is wrong ACK character\n")) << load.err;
    EXPECT_TRUE(contains(load.err, "wrong acknowledgement; the radio may not hold all of a.mem")) << load.err;
}

TEST_F(Cli, CsvImportRefusesBadRowsUnlessToldToSkipThem) {
    write("in.csv",
          "Location,Name,Frequency,Mode\r\n"
          "0,NET,14.250000,USB\r\n"
          "1,DSTAR,14.250000,DV\r\n"
          "2,AIR,118.000000,AM\r\n");
    Result strict = paragon("memory import --csv in.csv out.mem");
    EXPECT_EQ(strict.status, 1);
    EXPECT_TRUE(contains(strict.err, "paragon: in.csv:3: mode 'DV' is none the radio has")) << strict.err;
    EXPECT_TRUE(contains(strict.err, "paragon: in.csv:4: frequency 118.000000 MHz is outside")) << strict.err;
    EXPECT_TRUE(contains(strict.err, "out.mem was not written")) << strict.err;
    EXPECT_FALSE(fs::exists(dir / "out.mem"));

    Result lenient = paragon("memory import in.csv out.mem --csv --skip-bad");
    EXPECT_EQ(lenient.status, 0) << lenient.err;
    EXPECT_EQ(lenient.out, "wrote 1 channel to out.mem (2 rows left out)\n");
    // 43 is the length of the first row, 41 characters and its \r\n. 14.250000 MHz becomes " 1 4"
    // and " 2 5 0 0 0", the name is padded to seven, and the filter is 2.4 though the CSV has no
    // such column.
    EXPECT_EQ(slurp(dir / "out.mem").substr(0, 43), "\" 1 4\",\" 2 5 0 0 0\",\"NET    \",\"USB\",\"2.4\"\r\n");
}

TEST_F(Cli, SettingsFileUnderTheCommandLine) {
    startRadio();
    write(".config/paragon/paragon.conf", "# the radio beside\nport = radio\nreply-timeout = 1500\n");
    const std::string conf = (dir / ".config/paragon/paragon.conf").string();
    Result config = paragon("--print-config --reply-timeout 900");
    EXPECT_EQ(config.status, 0);
    EXPECT_TRUE(contains(config.out, "port = radio  (" + conf + ":2)\n")) << config.out;
    EXPECT_TRUE(contains(config.out, "reply-timeout = 900  (command line)\n")) << config.out;
    EXPECT_TRUE(contains(config.out, "pause = 1000  (default)\n")) << config.out;

    Result status = paragon("status");  // the port from the file
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_TRUE(contains(status.out, " MHz USB 2.4 kHz VFO A")) << status.out;

    write(".config/paragon/paragon.conf", "port = radio\npause = later\n");
    Result bad = paragon("status");
    // A bad value in the settings file counts as bad usage, status 2, just as on the command line;
    // the message adds the file and line where it stands.
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(contains(bad.err, "paragon: " + conf + ":2: --pause: 'later' is not a number")) << bad.err;
}

TEST_F(Cli, TheWireTraceFromTheCommandLineOrTheSettingsFile) {
    Result r = paragon("status --simulate --trace t.log");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string trace = slurp(dir / "t.log");
    // 0D is the carriage return that ends the command.
    EXPECT_TRUE(contains(trace, " send   5C 0D ")) << trace;
    EXPECT_TRUE(contains(trace, " recv   01 04 02 00 00 ")) << trace;
    EXPECT_TRUE(contains(trace, " note   status: VFO A, split off, 14200000 Hz, mode USB")) << trace;

    write(".config/paragon/paragon.conf", "trace = from-settings.log\n");
    // No --trace is given here, so the log can come only from the settings file; its relative name
    // leads to the scratch directory, where the command runs.
    ASSERT_EQ(paragon("set mode cw --simulate").status, 0);
    EXPECT_TRUE(contains(slurp(dir / "from-settings.log"), " send   50 0D ")) << "CW is P";

    Result bad = paragon("status --simulate --trace no/such/dir/t.log");
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(contains(bad.err, "paragon: cannot open the trace file no/such/dir/t.log")) << bad.err;
}

TEST_F(Cli, PortsListsOrSaysThereAreNone) {
    // The ports depend on the machine that runs the test, so only the form of the lines is
    // checked, not which ports there are.
    Result r = paragon("ports");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    // Each port line ends with its state.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // Lines indented by four blanks carry no state of their own, and the line saying there are
        // no ports has none to show.
        if (line.rfind("    ", 0) == 0 || contains(line, "no serial ports found")) continue;
        EXPECT_TRUE(contains(line, ": can be opened") || contains(line, ": busy: held by") ||
                    contains(line, ": not permitted: join the group"))
            << line;
    }
}

}  // namespace
}  // namespace paragon
