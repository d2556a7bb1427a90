// The one-shot commands driven as a script drives them: a shell command
// line, its exit status, its stdout and its stderr, against the simulated
// radio (--simulate, or paragon-sim on a pseudo-terminal beside it for the
// memory round trip), with the settings file in a scratch home.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/interfaces.h"
#include "support/background_program.h"
#include "support/process_state.h"
#include "support/program_log.h"
#include "support/tcp_connect.h"
#include "support/temp_dir.h"
#include "support/tmux.h"
#include "support/waiting.h"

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

std::string slurp(const fs::path& p) { return test::readFile(p.string()); }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A scratch directory as the home and the working directory of each command.
struct Cli : ::testing::Test {
    test::TempDir scratch{"cli"};
    const fs::path dir = scratch.path();
    ~Cli() override {
        serve_.reset();
        stopRadio();
    }

    // `paragon ARGS` in the scratch directory, stdin from /dev/null; the
    // command `before` (another env, setpriv) runs it.
    Result paragon(const std::string& args, const std::string& before = "") {
        const std::string cmd = "cd " + shellQuote(dir.string()) +
                                " && env -u XDG_CONFIG_HOME HOME=" + shellQuote(dir.string()) + " " + before + " " +
                                BUILD + "/paragon " + args + " </dev/null >out.txt 2>err.txt";
        Result r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(dir / "out.txt");
        r.err = slurp(dir / "err.txt");
        return r;
    }
    void write(const std::string& name, const std::string& text) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << text;
    }

    // paragon-sim without pacing behind DIR/radio, for the long transfers.
    void startRadio(const std::string& simOptions = "") {
        const std::string cmd = "cd " + shellQuote(dir.string()) + " && { " + BUILD +
                                "/paragon-sim --link radio --no-pace " + simOptions +
                                " >sim.out 2>&1 & echo $! >sim.pid; }; for i in $(seq 200); do [ -e radio ] && "
                                "break; sleep 0.05; done";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_TRUE(fs::exists(dir / "radio"));
        radioRunning_ = true;
    }
    // The radio has ended when this returns: until then its link is there,
    // and a program started meanwhile would open the radio that is going.
    void stopRadio() {
        if (!radioRunning_) return;
        EXPECT_TRUE(endProcess("sim.pid")) << "the simulated radio did not end";
        radioRunning_ = false;
    }
    // SIGTERM to the process whose number the file holds, and whether it has
    // ended within 10 s.
    bool endProcess(const std::string& pidFile) const {
        std::ifstream in(dir / pidFile);
        pid_t pid = 0;
        in >> pid;
        return pid > 0 && ::kill(pid, SIGTERM) == 0 && test::processEnds(pid);
    }
    // `paragon serve ARGS` (words between blanks) in the background, in
    // the scratch directory as its home, its output in serve.txt: what it
    // has logged once that holds `until` (or after 5 s). stopServe() ends it.
    std::string serveInBackground(const std::string& args, const std::string& until) {
        std::vector<std::string> words{BUILD + "/paragon", "serve"};
        std::istringstream in(args);
        for (std::string word; in >> word;) words.push_back(word);
        serve_ = std::make_unique<test::BackgroundProgram>(words, (dir / "serve.txt").string(),
                                                           test::Environment{{"XDG_CONFIG_HOME", {}}, {"HOME", "."}},
                                                           dir.string());
        std::string log;
        test::waitUntil([&] { return contains(log = serve_->logText(), until); }, std::chrono::seconds(5));
        return log;
    }
    // Whether the serve ended on SIGTERM within 10 s: false when it had
    // ended before.
    bool stopServe() { return serve_ && serve_->end(SIGTERM).has_value(); }
    std::string serveLog() const { return serve_ ? serve_->logText() : ""; }

private:
    bool radioRunning_ = false;
    std::unique_ptr<test::BackgroundProgram> serve_;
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
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"frob", "unknown command 'frob'"},
        {"set freq 40 --simulate", "set freq: frequency 40.000000 MHz is outside 0.1 to 29.99999 MHz"},
        // Off the radio's steps: refused in the memory import's words, not rounded.
        {"set freq 14.250005 --simulate", "set freq: frequency 14.250005 MHz is not on the 10 Hz steps"},
        {"set freq 14,250 --simulate", "'14,250' is not a frequency"},
        {"set mode DV --simulate", "'DV' is not a mode"},
        {"set channel 64 --simulate", "'64' is not a channel number"},
        {"set colour red --simulate", "'colour' is nothing to set"},
        {"status --since old.mem", "--since is for memory load, not for 'status'"},
        {"memory export a.mem", "memory export needs --csv"},
        {"memory show", "too few arguments; usage: paragon memory show FILE"},
        {"--pause soon status", "--pause: 'soon' is not a number of milliseconds"},
        {"memory read a.mem --pause 0",
         "--pause is for the full-screen program, memory load, serve, not for 'memory read'"},
        {"status --frob", "unknown option '--frob'\n"},
        {"help frob", "no command 'frob' to help with"},
    };
    for (const auto& [args, message] : cases) {
        Result r = paragon(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.err.rfind("paragon: ", 0), 0u) << args << ": " << r.err;
        EXPECT_TRUE(contains(r.err, message)) << args << ": " << r.err;
        // The hint, once.
        EXPECT_TRUE(contains(r.err, "Try 'paragon --help'")) << args;
        EXPECT_EQ(r.err.find("--help"), r.err.rfind("--help")) << args << ": " << r.err;
        EXPECT_EQ(r.out, "") << args;
    }
}

// Each command's help: what it does, the options it takes (and not the
// others), an example; asked for as `paragon help WORDS` or with --help.
TEST_F(Cli, EachCommandHasItsOwnHelpWithItsOptionsAndAnExample) {
    const struct {
        std::string words;
        std::vector<std::string> takes, not_;
    } cases[] = {
        {"status", {"--json", "--[no-]port DEVICE", "--[no-]trace FILE"}, {"--since", "--[no-]web", "--csv"}},
        {"set", {"--json", "--[no-]simulate"}, {"--[no-]quiet", "--[no-]listen"}},
        {"memory read", {"--[no-]quiet"}, {"--since", "--pause"}},
        {"memory load", {"--since OLD", "--pause MS", "--[no-]quiet"}, {"--json"}},
        {"memory show", {"--config FILE"}, {"--csv"}},
        {"memory export", {"--csv"}, {"--skip-bad"}},
        {"memory import", {"--csv", "--skip-bad"}, {"--since"}},
        {"ports", {"--help"}, {"--[no-]web"}},
        {"serve", {"--[no-]listen [ADDR:]PORT", "--[no-]web [ADDR:]PORT", "--status-age MS", "--pause MS"}, {"--json"}},
        {"web-token", {"--new", "--[no-]web [ADDR:]PORT"}, {"--[no-]listen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        Result help = paragon("help " + c.words);
        EXPECT_EQ(help.status, 0) << help.err;
        EXPECT_EQ(help.out.rfind("Usage: paragon " + c.words, 0), 0u) << help.out;
        EXPECT_TRUE(contains(help.out, "\nExample:\n  paragon " + c.words)) << help.out;
        for (const std::string& option : c.takes) EXPECT_TRUE(contains(help.out, "  " + option)) << option;
        for (const std::string& option : c.not_) EXPECT_FALSE(contains(help.out, option)) << option;
        // The same text after the command's words, even without its arguments.
        EXPECT_EQ(paragon(c.words + " --help").out, help.out);
    }
    Result memory = paragon("help memory");
    EXPECT_EQ(memory.status, 0);
    for (const char* command : {"read", "load", "show", "export", "import"})
        EXPECT_TRUE(contains(memory.out, std::string("Usage: paragon memory ") + command)) << memory.out;
    EXPECT_FALSE(contains(memory.out, "paragon serve")) << memory.out;
    Result all = paragon("help");
    EXPECT_EQ(all.out, paragon("--help").out);
    EXPECT_TRUE(contains(all.out, "'paragon help COMMAND'")) << all.out;

    const std::string sim = BUILD + "/paragon-sim --version >" + shellQuote((dir / "sim.txt").string()) + " 2>&1";
    const int raw = std::system(sim.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << slurp(dir / "sim.txt");
    EXPECT_EQ(slurp(dir / "sim.txt"), "paragon-sim 2.2 01/05\n");
}

// A setting the system refuses stays wrong until it is mended: status 2 (a
// unit does not restart for it), the cause, the cure and where it was set,
// in the full screen as in serve.
TEST_F(Cli, SettingsTheSystemRefusesAreStatusTwoWithTheCauseAndTheCure) {
    write("serve.conf", "simulate = yes\nlisten = 203.0.113.77:4000\n");
    const struct {
        std::string args, before, said;
    } cases[] = {
        {"serve --config serve.conf", "",
         "paragon: cannot listen on 203.0.113.77:4000: Cannot assign requested address: no interface of this machine "
         "has that address (`ip address` lists them); 0.0.0.0 is every one (the listen setting of serve.conf:2)\n"},
        {"--simulate --listen 203.0.113.77:4000", "",
         "paragon: cannot listen on 203.0.113.77:4000: Cannot assign requested address: no interface"},
        {"serve --simulate --listen 127.0.0.1:0 --web 203.0.113.77:8532", "",
         "paragon: cannot serve the browser remote on 203.0.113.77:8532: Cannot assign requested address: no "
         "interface"},
        {"status --simulate --trace no/such/dir/t.log", "",
         "paragon: cannot open the trace file no/such/dir/t.log: No such file or directory; give trace a file in a "
         "folder this user may write\n"},
        {"serve --simulate --listen 127.0.0.1:0 --trace /proc/t.log", "env LOGS_DIRECTORY=/var/log/paragon",
         "; give trace a file in a folder this user may write (the service may write only under /var/log/paragon)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Result refused = paragon(c.args, c.before.empty() ? "timeout 20" : c.before + " timeout 20");
        EXPECT_EQ(refused.status, 2) << refused.err;
        EXPECT_TRUE(contains(refused.err, c.said)) << refused.err;
        EXPECT_FALSE(contains(refused.err, "Try 'paragon --help'")) << refused.err;
    }
}

// Ports below 1024 need privileges: said so, as a user without them meets it.
TEST_F(Cli, APortBelow1024IsRefusedWithWhatItNeeds) {
    std::string start;
    std::ifstream("/proc/sys/net/ipv4/ip_unprivileged_port_start") >> start;
    if (!start.empty() && std::stoi(start) <= 999) GTEST_SKIP() << "every user may listen on port 999 here";
    // As root, the command runs as nobody, who may read the build tree and
    // this folder.
    std::string as;
    if (::geteuid() == 0) {
        as = "setpriv --reuid=65534 --regid=65534 --clear-groups";
        fs::permissions(dir, fs::perms::all);
        if (std::system((as + " test -x " + BUILD + "/paragon").c_str()) != 0)
            GTEST_SKIP() << "nobody may not run " << BUILD << "/paragon";
    }
    write("serve.conf", "simulate = yes\nlisten = 127.0.0.1:999\n");
    for (const std::string& args : {std::string("serve --config serve.conf"),
                                    std::string("serve --simulate --listen 127.0.0.1:0 --web 127.0.0.1:999")}) {
        SCOPED_TRACE(args);
        Result r = paragon(args, as + " timeout 20");
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(contains(r.err,
                             "127.0.0.1:999: Permission denied: ports below 1024 need privileges; choose a "
                             "port from 1024 up"))
            << r.err;
    }
    EXPECT_TRUE(
        contains(paragon("serve --config serve.conf", as + " timeout 20").err, "(the listen setting of serve.conf:2)"));
}

// A HOME that does not exist is a mistake to report, not a folder to make.
TEST_F(Cli, AHomeThatDoesNotExistIsAnErrorNotAFolderToMake) {
    const std::string gone = (dir / "gone" / "x").string();
    for (const std::string& args :
         {std::string("web-token"), std::string("serve --simulate --listen 127.0.0.1:0 --web 127.0.0.1:0")}) {
        SCOPED_TRACE(args);
        Result r = paragon(args, "env -u XDG_STATE_HOME HOME=" + shellQuote(gone) + " timeout 20");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(contains(r.err, "HOME is " + gone +
                                        ", which is no folder: set HOME to the home folder, or "
                                        "XDG_STATE_HOME to a folder for paragon's state"))
            << r.err;
        EXPECT_FALSE(fs::exists(dir / "gone")) << "made the home that was not there";
    }
}

// The page's address as a browser on another machine needs it: for every
// interface, the machine's own addresses beyond loopback.
TEST_F(Cli, WebTokenShowsWhereThePageIsForEveryInterface) {
    write(".config/paragon/paragon.conf", "web = 0.0.0.0:8532\n");
    Result r = paragon("web-token", "env -u XDG_STATE_HOME");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.size(), 33u) << "the token alone on stdout: " << r.out;
    std::vector<std::string> beyond;
    for (const std::string& a : platform::interfaceAddresses())
        if (a.find(':') == std::string::npos && a.rfind("127.", 0) != 0) beyond.push_back(a);
    if (beyond.empty()) {
        EXPECT_TRUE(contains(r.err, "paragon: browser remote on https://127.0.0.1:8532/\n")) << r.err;
    } else {
        for (const std::string& a : beyond) EXPECT_TRUE(contains(r.err, "https://" + a + ":8532/\n")) << r.err;
        EXPECT_FALSE(contains(r.err, "127.0.0.1")) << r.err;
    }
}

TEST_F(Cli, FileAndPortFailuresAreStatusOneNamingThem) {
    Result show = paragon("memory show nothere.mem");
    EXPECT_EQ(show.status, 1);
    EXPECT_TRUE(contains(show.err, "paragon: file nothere.mem: ")) << show.err;
    Result load = paragon("memory load nothere.mem --simulate");
    EXPECT_EQ(load.status, 1);
    EXPECT_TRUE(contains(load.err, "paragon: file nothere.mem: ")) << load.err;
    // A channel the radio cannot take is refused before anything is sent:
    // the port named is never opened.
    const std::vector<std::pair<std::string, std::string>> unloadable = {
        {"\" 1 4\",\" 2 5 0 0 0\",\"NET    \",\"TUNE\",\"2.4\"", "channel 5: mode TUNE cannot be loaded"},
        {"\" 3 1\",\" 0 0 0 0 0\",\"       \",\"USB\",\"2.4\"",
         "channel 5: frequency 31.000000 MHz is outside 0.1 to 29.99999 MHz"},
    };
    for (const auto& [line, message] : unloadable) {
        std::string table;
        for (int n = 0; n < 64; ++n) table += (n == 5 ? line : "\"\",\"\",\"\",\"\",\"\"") + "\r\n";
        write("bad.mem", table);
        Result load = paragon("memory load bad.mem --port " + shellQuote((dir / "no-such-port").string()));
        EXPECT_EQ(load.status, 1);
        EXPECT_TRUE(contains(load.err, "paragon: file bad.mem: " + message)) << load.err;
        EXPECT_TRUE(contains(load.err, "; nothing was sent\n")) << load.err;
        EXPECT_EQ(load.out, "");
    }

    // The commands and the full-screen program give the same report and hint:
    // the device, a colon, what the system said.
    write("plainfile", "");
    for (const std::string mode : {"status ", ""}) {
        Result port = paragon(mode + "--port " + shellQuote((dir / "no-such-port").string()));
        EXPECT_EQ(port.status, 1) << mode;
        EXPECT_TRUE(contains(port.err, "cannot open the radio port " + (dir / "no-such-port").string() +
                                           ": No such file or directory (error 68"))
            << port.err;
        EXPECT_TRUE(contains(port.err, "; `paragon ports` lists the ports\n")) << port.err;
        Result plain = paragon(mode + "--port plainfile");
        EXPECT_EQ(plain.status, 1) << mode;
        EXPECT_TRUE(contains(plain.err, "cannot open the radio port plainfile: not a serial port (error 68"))
            << plain.err;
    }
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

// A channel emptied in the file since OLD is cleared on the radio, not left
// standing as a full load would leave it, and counted. Clearing selects
// the channel; a load that only clears puts the radio back where it was,
// one that also types channels in ends as the full load ends.
TEST_F(Cli, LoadSinceClearsTheChannelsEmptiedSince) {
    startRadio("--channels radio.mem");  // written when the radio ends
    const std::string port = " --port radio";
    ASSERT_EQ(paragon("set channel 7" + port).status, 0);
    ASSERT_EQ(paragon("memory read a.mem --quiet" + port).status, 0);
    // The file's lines, one per channel, and the file with some of them changed.
    const auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
            out.push_back(text.substr(at, end + 2 - at));
        return out;
    };
    const std::vector<std::string> read = lines(slurp(dir / "a.mem"));
    ASSERT_EQ(read.size(), 64u);
    const std::string EMPTY = "\"\",\"\",\"\",\"\",\"\"\r\n";
    const auto changed = [&](std::vector<std::string> table, const std::map<int, std::string>& set) {
        for (const auto& [n, line] : set) table[static_cast<std::size_t>(n)] = line;
        std::string text;
        for (const std::string& line : table) text += line;
        return text;
    };
    write("b.mem", changed(read, {{3, EMPTY}, {9, EMPTY}}));

    const std::string before = paragon("status" + port).out;
    Result load = paragon("memory load b.mem --since a.mem --quiet --pause 0" + port);
    ASSERT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(load.out, "sent 0 channels, cleared 2, 62 the same as in a.mem\n");
    EXPECT_EQ(paragon("status" + port).out, before) << "the radio was not put back where it was";

    // Emptied and changed at once: the radio ends on a VFO, as the full load
    // leaves it, not on the channel cleared.
    const std::string NEW5 = "\" 1 4\",\" 0 6 1 0 0\",\"QRP    \",\"CW\",\".50\"\r\n";
    write("c.mem", changed(read, {{3, EMPTY}, {9, EMPTY}, {5, NEW5}, {6, EMPTY}}));
    load = paragon("memory load c.mem --since b.mem --quiet --pause 0" + port);
    ASSERT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(load.out, "sent 1 channel, cleared 1, 60 the same as in b.mem\n");
    EXPECT_EQ(paragon("status" + port).out.find("14.061000 MHz CW .50 kHz VFO A "), 0u) << paragon("status" + port).out;

    stopRadio();
    const std::vector<std::string> radio = lines(slurp(dir / "radio.mem"));
    ASSERT_EQ(radio.size(), 64u);
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE(n);
        const std::size_t i = static_cast<std::size_t>(n);
        EXPECT_EQ(radio[i], n == 3 || n == 6 || n == 9 ? EMPTY : n == 5 ? NEW5 : read[i]);
    }
}

// The one-shot read puts the radio back where it found it: the VFO with its
// frequency and mode, or the memory channel; the trace says so.
TEST_F(Cli, MemoryReadLeavesTheRadioAsItFoundIt) {
    startRadio();
    const std::string port = " --port radio";
    const std::vector<std::vector<std::string>> setups = {
        {"set freq 7.074", "set mode LSB"},
        {"set vfo B", "set freq 3.5", "set mode CW", "set filter .25"},
        {"set channel 12"},
    };
    for (const auto& setup : setups) {
        SCOPED_TRACE(setup.front());
        for (const std::string& step : setup) ASSERT_EQ(paragon(step + port).status, 0) << step;
        const std::string before = paragon("status" + port).out;
        std::filesystem::remove(dir / "t.log");
        Result read = paragon("memory read a.mem --quiet --trace t.log" + port);
        ASSERT_EQ(read.status, 0) << read.err;
        EXPECT_EQ(paragon("status" + port).out, before);
        const std::string trace = slurp(dir / "t.log");
        std::string shown = before.substr(0, before.size() - 1);
        EXPECT_TRUE(contains(trace, "note   memory read: putting the radio back as it was: " + shown + "\n")) << trace;
        EXPECT_TRUE(contains(trace, "note   memory read: the radio is back: " + shown + "\n")) << trace;
    }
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

TEST_F(Cli, TheCommandLineWinsOverTheSettingsFile) {
    write(".config/paragon/paragon.conf", "simulate = yes\n");
    // The port named on the command line is the one tried, not the simulated radio.
    Result nope = paragon("status --port /dev/ttyNOPE");
    EXPECT_EQ(nope.status, 1) << nope.out;
    EXPECT_TRUE(contains(nope.err, "cannot open the radio port /dev/ttyNOPE")) << nope.err;
    EXPECT_EQ(nope.out, "");
    Result both = paragon("status --port /dev/ttyNOPE --simulate");
    EXPECT_EQ(both.status, 2);
    EXPECT_TRUE(contains(both.err, "--port and --simulate name two radios")) << both.err;

    startRadio();
    write(".config/paragon/paragon.conf", "port = radio\nsimulate = yes\n");
    Result off = paragon("status --no-simulate --trace t.log");
    EXPECT_EQ(off.status, 0) << off.err;
    EXPECT_TRUE(contains(slurp(dir / "t.log"), "note   radio port radio\n")) << slurp(dir / "t.log");
}

TEST_F(Cli, ASettingsFileNamedByConfigMustBeThere) {
    startRadio();
    write("etc/paragon.conf", "port = radio\n");
    write(".config/paragon/paragon.conf", "port = /dev/ttyNOPE\n");
    Result named = paragon("status --config etc/paragon.conf");
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_TRUE(contains(named.out, " MHz USB 2.4 kHz VFO A")) << named.out;
    Result config = paragon("--print-config --config=etc/paragon.conf");
    EXPECT_TRUE(contains(config.out, "port = radio  (etc/paragon.conf:1)\n")) << config.out;
    EXPECT_TRUE(contains(config.out, "config = etc/paragon.conf  (command line)\n")) << config.out;

    Result missing = paragon("status --config etc/nothere.conf");
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(contains(missing.err, "paragon: settings file etc/nothere.conf: ")) << missing.err;
    // The user's own file may be absent; --print-config says so.
    std::filesystem::remove(dir / ".config/paragon/paragon.conf");
    Result absent = paragon("--print-config");
    EXPECT_EQ(absent.status, 0) << absent.err;
    EXPECT_TRUE(contains(absent.out, "paragon.conf  (default; there is none)\n")) << absent.out;
}

// `paragon serve` says at start what one status read found, and serves on
// either way: a client of a silent radio is told the radio does not answer.
TEST_F(Cli, ServeSaysAtStartWhetherTheRadioAnswers) {
    auto serve = [&](const std::string& args, const std::string& until) { return serveInBackground(args, until); };
    // Ended before the next one writes its log to the same file.
    auto stop = [&] { return stopServe(); };
    std::string log = serve("--simulate --listen localhost:0", "answers");
    EXPECT_TRUE(contains(log, "paragon: listening on 127.0.0.1:")) << log;
    EXPECT_TRUE(contains(log, "paragon: the simulated radio answers: 14.200000 MHz USB 2.4 kHz VFO A split off"))
        << log;
    EXPECT_TRUE(stop());

    startRadio("--fault silent:1:0");
    log = serve("--port radio --reply-timeout 200 --listen 127.0.0.1:0", "serving anyway");
    EXPECT_TRUE(contains(log,
                         "paragon: the radio on radio does not answer: no reply from the radio; check the "
                         "cable, that the radio is on, and its serial settings"))
        << log;
    ASSERT_TRUE(contains(log, "listening on 127.0.0.1:")) << log;
    const std::string port = std::to_string(test::reportedPorts(log).rig);
    const std::string ask = "cd " + shellQuote(dir.string()) + " && bash -c 'exec 3<>/dev/tcp/127.0.0.1/" + port +
                            "; echo f >&3; read -t 5 reply <&3; echo \"$reply\"' >reply.txt";
    EXPECT_EQ(std::system(ask.c_str()), 0);
    EXPECT_EQ(slurp(dir / "reply.txt"), "RPRT -5\n");
    EXPECT_TRUE(stop());
}

// With the browser remote, serve starts the pages' memory table from the one
// kept in the state folder; a file there that is no kept table is named in
// the log, and the pages start with an empty table.
TEST_F(Cli, ServeWithThePagesTakesTheKeptMemoryTableOrSaysWhyNot) {
    std::string plain;
    for (int n = 0; n < 64; ++n) plain += "\"\",\"\",\"\",\"\",\"\"\r\n";
    write(".local/state/paragon/memory-table", plain);  // a memory-table file, with no line saying when it was read
    const std::string log =
        serveInBackground("--simulate --listen 127.0.0.1:0 --web 127.0.0.1:0", "empty memory table");
    EXPECT_TRUE(contains(log,
                         "paragon: the kept memory table ./.local/state/paragon/memory-table has no line 65 saying "
                         "when it was read"))
        << log;
    EXPECT_TRUE(contains(log, "; the pages start with an empty memory table")) << log;
    EXPECT_TRUE(stopServe());
}

// What a client sends reaches the log as text on one line: a Host header
// with an escape sequence and a bell in it drives no terminal that shows
// the log, nor splits a line of the journal.
TEST_F(Cli, ServeLogsWhatClientsSentOnOneLineWithoutControlCharacters) {
    std::string log = serveInBackground("--simulate --listen 127.0.0.1:0 --web 127.0.0.1:0", "answers");
    ASSERT_TRUE(contains(log, "browser remote on http://127.0.0.1:")) << log;
    const std::string port = std::to_string(test::reportedPorts(log).web);
    const std::string ask = "cd " + shellQuote(dir.string()) + " && bash -c 'exec 3<>/dev/tcp/127.0.0.1/" + port +
                            "; printf \"GET / HTTP/1.1\\r\\nHost: evil\\033[31mRED\\007\\r\\n\\r\\n\" >&3; "
                            "read -t 5 reply <&3; echo \"$reply\"' >reply.txt";
    EXPECT_EQ(std::system(ask.c_str()), 0);
    EXPECT_TRUE(contains(slurp(dir / "reply.txt"), "421")) << slurp(dir / "reply.txt");
    test::waitUntil([&] { return contains(log = serveLog(), "refused: Host"); }, std::chrono::seconds(5));
    EXPECT_TRUE(contains(log, "refused: Host \"evil.[31mRED.\" is not this server")) << log;
    EXPECT_EQ(log.find('\033'), std::string::npos) << "an escape reached the log";
    EXPECT_EQ(log.find('\007'), std::string::npos) << "a bell reached the log";
    EXPECT_TRUE(stopServe());
}

// The pairing token file made unusable under a running `paragon serve`
// (a directory in its place): the next request is refused, the log says
// why, and the program and its rigctl clients go on.
TEST_F(Cli, ServeGoesOnWhenItsTokenFileIsSpoiled) {
    std::string log = serveInBackground("--simulate --listen 127.0.0.1:0 --web 127.0.0.1:0", "answers");
    const test::ReportedPorts ports = test::reportedPorts(log);
    ASSERT_FALSE(ports.web == 0 || ports.rig == 0) << log;
    const std::string web = std::to_string(ports.web);
    const std::string rig = std::to_string(ports.rig);
    const auto token = dir / ".local/state/paragon/web-token";
    ASSERT_TRUE(std::filesystem::remove(token)) << log;
    std::filesystem::create_directory(token);
    const std::string ask = "cd " + shellQuote(dir.string()) + " && bash -c 'exec 3<>/dev/tcp/127.0.0.1/" + web +
                            "; printf \"GET /session HTTP/1.1\\r\\nHost: 127.0.0.1:" + web +
                            "\\r\\n\\r\\n\" >&3; read -t 5 reply <&3; echo \"$reply\"' >reply.txt";
    EXPECT_EQ(std::system(ask.c_str()), 0);
    EXPECT_TRUE(contains(slurp(dir / "reply.txt"), "401")) << slurp(dir / "reply.txt");
    const std::string get = "cd " + shellQuote(dir.string()) + " && bash -c 'exec 3<>/dev/tcp/127.0.0.1/" + rig +
                            "; echo f >&3; read -t 5 reply <&3; echo \"$reply\"' >rig.txt";
    EXPECT_EQ(std::system(get.c_str()), 0);
    EXPECT_EQ(slurp(dir / "rig.txt"), "14200000\n") << "the rigctl clients keep the radio";
    log = serveLog();
    EXPECT_TRUE(contains(log, "pairing refused: ") && contains(log, "/paragon/web-token: ")) << log;
    EXPECT_TRUE(stopServe()) << "it ended before its stop: " << log;
}

// --web-https on loopback: the page over HTTPS, and a browser that asks
// for http:// there is told to use https://.
TEST_F(Cli, ServeSpeaksHttpsOnLoopbackWhenAsked) {
    const std::string log =
        serveInBackground("--simulate --listen 127.0.0.1:0 --web 127.0.0.1:0 --web-https", "answers");
    ASSERT_TRUE(contains(log, "browser remote on https://127.0.0.1:")) << log;
    EXPECT_TRUE(contains(log, "paragon: certificate SHA256 ")) << log;
    // Plain HTTP, as a browser given the address without https:// sends it.
    // The server may answer and close before the request is all read, so a
    // reset after the answer is no failure of the test.
    const int fd = test::connectTcp("127.0.0.1", test::reportedPorts(log).web);
    ASSERT_GE(fd, 0);
    const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) reply.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    EXPECT_EQ(reply.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << reply;
    EXPECT_TRUE(contains(reply, "https://")) << reply;
    EXPECT_TRUE(stopServe());
}

TEST_F(Cli, TheWireTraceFromTheCommandLineOrTheSettingsFile) {
    Result r = paragon("status --simulate --trace t.log");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string trace = slurp(dir / "t.log");
    EXPECT_TRUE(contains(trace, " send   5C 0D ")) << trace;
    EXPECT_TRUE(contains(trace, " recv   01 04 02 00 00 ")) << trace;
    EXPECT_TRUE(contains(trace, " note   status: VFO A, split off, 14200000 Hz, mode USB")) << trace;

    write(".config/paragon/paragon.conf", "trace = from-settings.log\n");
    ASSERT_EQ(paragon("set mode cw --simulate").status, 0);
    EXPECT_TRUE(contains(slurp(dir / "from-settings.log"), " send   50 0D ")) << "CW is P";

    Result bad = paragon("status --simulate --trace no/such/dir/t.log");
    EXPECT_EQ(bad.status, 2) << "a setting to mend";
    EXPECT_TRUE(contains(bad.err, "paragon: cannot open the trace file no/such/dir/t.log")) << bad.err;
}

TEST_F(Cli, PortsListsOrSaysThereAreNone) {
    Result r = paragon("ports");
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    // Each port line ends with its state.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("    ", 0) == 0 || contains(line, "no serial ports found")) continue;
        EXPECT_TRUE(contains(line, ": can be opened") || contains(line, ": busy: held by") ||
                    contains(line, ": not permitted"))
            << line;
    }
}

// A capture device that is not there is named, and the radio is served
// without audio; --audio without the pages it is for is bad usage.
TEST_F(Cli, ServeWithoutItsAudioDeviceNamesItAndServesOn) {
    std::string log =
        serveInBackground("--simulate --listen 127.0.0.1:0 --web 127.0.0.1:0 --audio nosuch", "no such capture device");
    EXPECT_TRUE(contains(log, "paragon: receiver audio from nosuch for the pages")) << log;
    EXPECT_TRUE(
        contains(log, "paragon: audio device 'nosuch': no such capture device (paragon audio-devices lists them)"))
        << log;
    test::waitUntil([&] { return contains(log = serveLog(), "answers"); }, std::chrono::seconds(5));
    EXPECT_TRUE(contains(log, "the simulated radio answers")) << log;
    EXPECT_TRUE(stopServe());

    Result bad = paragon("serve --simulate --audio default");
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(contains(bad.err, "--audio sends the radio's audio to the browser remote's pages: give --web too"))
        << bad.err;
    Result listed = paragon("audio-devices");
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_FALSE(listed.out.empty());
}

}  // namespace
}  // namespace paragon
