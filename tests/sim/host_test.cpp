// The simulated radio on a real pseudo-terminal: the child process behind
// `paragon --simulate` and the paragon-sim program, talked to like a serial
// device, with the line pacing, the power switch and the channel file.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "sim/channel_file.h"
#include "sim/child.h"

// Talks to the simulated radio through a real terminal device, in two forms: SimulatorChild, which
// the test holds as an object, and SimProgram, which spawns the paragon-sim binary and reads its
// first output line. In both cases ProgramEnd opens the slave path or the link to it, writes
// commands and collects the answer bytes under a time limit. Signals work the radio from outside:
// SIGUSR1 for power, SIGUSR2 to save, SIGTERM or SIGINT to end. With SimProgram the first line has
// to be read before the link is opened, since it tells that the radio is up.
extern char** environ;

namespace paragon::sim {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The program's end of the line, opened and set raw like a serial port.
class ProgramEnd {
public:
    // A failed open leaves fd_ negative, which open() reports. Raw mode matters because a terminal
    // in its usual mode holds input back until a line end, may echo it and translates carriage
    // returns, so single answer bytes would not arrive as sent.
    explicit ProgramEnd(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd_ < 0) return;
        termios t{};
        tcgetattr(fd_, &t);
        cfmakeraw(&t);
        tcsetattr(fd_, TCSANOW, &t);
    }
    ~ProgramEnd() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool open() const { return fd_ >= 0; }

    // Writes the command frame and reads up to `want` bytes of the answer,
    // giving up after `limit`.
    std::string exchange(const std::string& text, std::size_t want, milliseconds limit = milliseconds(2000)) {
        std::string frame = text + "\r";
        // A partial write counts as failure too; the returned text then fails the caller's
        // comparison.
        if (::write(fd_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) return "write failed";
        return read(want, limit);
    }
    // Returns what came in time, so silence gives an empty string and a broken-off answer a short
    // one; callers check the size or the text.
    std::string read(std::size_t want, milliseconds limit) {
        std::string out;
        // The deadline is fixed once, so bytes trickling in one by one cannot stretch the limit.
        auto end = Clock::now() + limit;
        while (out.size() < want) {
            auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
            if (left <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
            char buffer[64];
            // Never asks for more than is still wanted, so surplus bytes stay in the line for the
            // next read.
            ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, want - out.size()));
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }
    // What has arrived by now, without waiting.
    std::string available() {
        std::string out;
        char buffer[64];
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }
    bool hungUp(milliseconds limit) {
        pollfd p{fd_, POLLIN, 0};
        // poll reports POLLHUP and POLLERR without being asked for them. Unread bytes would wake
        // it as well and give false at once, so read all answers before calling this.
        return ::poll(&p, 1, static_cast<int>(limit.count())) > 0 && (p.revents & (POLLHUP | POLLERR));
    }
    void send(const std::vector<std::string>& commands) {
        // Waits for each acknowledgement before the next command goes out, and stops at the first
        // one that is not A.
        for (const auto& c : commands) ASSERT_EQ(exchange(c, 1), "A") << c;
    }

private:
    int fd_ = -1;
};

std::string frequencyOf(const std::string& frame) {
    std::string f;
    // The first seven frame bytes are digit values, not characters: 1 4 2 0 0 0 0 becomes
    // "1420000", which is 14.20000 MHz. at() throws if the frame is shorter.
    for (int i = 0; i < 7; ++i) f += static_cast<char>('0' + frame.at(i));
    return f;
}

SimulatorOptions unpaced() {
    SimulatorOptions o;
    o.pace = false;
    return o;
}

TEST(SimulatorChildTest, AnswersOnThePtyAndIsReapedWhenStopped) {
    // Held by pointer so that the test can destroy it midway and then look at what became of the
    // process.
    auto child = std::make_unique<SimulatorChild>(unpaced());
    pid_t pid = child->pid();
    ASSERT_GT(pid, 0);
    {
        ProgramEnd line(child->slavePath());
        ASSERT_TRUE(line.open());
        std::string frame = line.exchange("\\", 36);
        ASSERT_EQ(frame.size(), 36u);
        EXPECT_EQ(frequencyOf(frame), "1420000");
        line.send({"@", "7", "W", "1", "@", "L"});
        frame = line.exchange("\\", 36);
        EXPECT_EQ(frequencyOf(frame), "0710000");
        EXPECT_EQ(static_cast<std::uint8_t>(frame[7]), 0x20);
    }
    {
        // Closed and opened again: the radio is still there, with its state.
        ProgramEnd again(child->slavePath());
        ASSERT_TRUE(again.open());
        EXPECT_EQ(frequencyOf(again.exchange("\\", 36)), "0710000");
    }
    EXPECT_TRUE(child->running());
    child.reset();
    int status = 0;
    // No waiting child with this pid may be left. A zombie would give the pid here, and a process
    // still running would give 0.
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);  // reaped, not a zombie
}

TEST(SimulatorChildTest, TheProgramSeesTheLineGoWhenTheRadioEnds) {
    SimulatorChild child(unpaced());
    ProgramEnd line(child.slavePath());
    ASSERT_EQ(line.exchange("O", 1), "A");
    // Shows the line is up beforehand, so the hang-up seen below comes from stop().
    EXPECT_FALSE(line.hungUp(milliseconds(50)));
    child.stop();
    EXPECT_TRUE(line.hungUp(milliseconds(2000)));  // like an unplugged serial adapter
}

TEST(SimulatorChildTest, PacedAtTheLineRate) {
    SimulatorChild child(SimulatorOptions{});
    ProgramEnd line(child.slavePath());
    auto start = Clock::now();
    ASSERT_EQ(line.exchange("O", 1), "A");
    auto command = Clock::now() - start;
    start = Clock::now();
    ASSERT_EQ(line.exchange("\\", 36).size(), 36u);
    auto status = Clock::now() - start;
    // Three and 38 byte times of 8.33 ms: never sooner (later is the machine).
    EXPECT_GE(command, std::chrono::microseconds(3 * 8333 - 500));
    EXPECT_GE(status, std::chrono::microseconds(38 * 8333 - 500));

    SimulatorOptions slow;
    // The reaction time comes on top of the line time, so the bound becomes 100000 + 24999 - 500 =
    // 124499 microseconds.
    slow.reaction = milliseconds(100);
    SimulatorChild reacting(slow);
    ProgramEnd slowLine(reacting.slavePath());
    start = Clock::now();
    ASSERT_EQ(slowLine.exchange("O", 1), "A");
    EXPECT_GE(Clock::now() - start, std::chrono::microseconds(100000 + 3 * 8333 - 500));
}

TEST(SimulatorChildTest, Sigusr1SwitchesTheRadioOffAndOn) {
    SimulatorChild child(unpaced());
    ProgramEnd line(child.slavePath());
    ASSERT_EQ(line.exchange("O", 1), "A");
    ::kill(child.pid(), SIGUSR1);
    // kill returns before the child has necessarily acted on the signal, so it gets some time
    // before the next exchange.
    std::this_thread::sleep_for(milliseconds(100));
    // Silence is the expected result and the full limit is spent waiting for it, hence a short
    // one.
    EXPECT_EQ(line.exchange("L", 1, milliseconds(300)), "");
    ::kill(child.pid(), SIGUSR1);
    std::this_thread::sleep_for(milliseconds(100));
    std::string frame = line.exchange("\\", 36);
    ASSERT_EQ(frame.size(), 36u);
    EXPECT_EQ(static_cast<std::uint8_t>(frame[7]), 0x04);  // the L was never heard
}

// paragon-sim as a process of its own, its standard output on a pipe.
class SimProgram {
public:
    // If the pipe or the spawn fails, pid_ stays or becomes -1, and the destructor then has no
    // process to end.
    explicit SimProgram(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> all{std::string(PARAGON_BUILD_DIR) + "/paragon-sim"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of all, so all must not change between here and the
        // spawn.
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The parent's write end is closed by now. Were it kept open, reading would not see the
        // end of the output when the program exits.
        out_ = fds[0];
    }
    ~SimProgram() {
        // wait() sets pid_ to -1 after reaping, so a process already collected is not signalled or
        // waited for again.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    std::string firstLine() {
        std::string line;
        char c;
        while (line.size() < 200) {
            pollfd p{out_, POLLIN, 0};
            // Reads single bytes so that nothing after the line end is taken from the pipe. A
            // five-second silence, the end of the output or 200 characters also stop it, and what
            // came so far is returned.
            if (::poll(&p, 1, 5000) <= 0 || ::read(out_, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        return line;
    }
    // Call only while the program is running, so before wait().
    void signal(int number) { ::kill(pid_, number); }
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        // A death by signal maps to 128 plus its number, 143 for SIGTERM. A result of 0 after a
        // signal therefore means that the program caught it and exited by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SimProgramTest, ChannelsComeFromTheFileAndGoBackToIt) {
    std::string dir = ::testing::TempDir();
    // The process id keeps test runs going on at the same time from sharing files or links.
    std::string unique = std::to_string(::getpid());
    std::string file = dir + "paragon_sim_channels_" + unique + ".txt";
    std::string link = dir + "paragon_sim_link_" + unique;
    ChannelSet start = startingChannels();
    // Differs from the built-in channel 00, so finding it in the radio proves that the file was
    // read.
    start[0] = Channel{true, {710000, Mode::CW, Filter::KHZ_0_50}, "TEST   ", false};
    {
        // The block closes the stream, so the whole table is written out before the program
        // starts.
        std::ofstream out(file, std::ios::binary);
        out << formatChannelTable(start);
    }

    SimProgram sim({"--channels", file, "--link", link, "--no-pace"});
    std::string first = sim.firstLine();
    ASSERT_EQ(first.rfind("paragon-sim: radio on /dev/pts/", 0), 0u) << first;
    char target[256] = {};
    // readlink adds no terminator; the zeroed array and the one byte held back supply it.
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(first.substr(first.find("/dev/")), target);

    {
        ProgramEnd line(link);
        ASSERT_TRUE(line.open());
        line.send({"A"});
        std::string frame = line.exchange("\\", 36);
        EXPECT_EQ(frequencyOf(frame), "0710000");
        EXPECT_EQ(frame.substr(23, 7), "TEST   ");
        // Leaves channel 05 holding 14.25000 USB with the 2.4 filter and the tag NET, which is the
        // line searched for below.
        line.send({"=", "@", "1", "4", "W", "2", "5", "0", "0", "0", "O", "S", "<", "0", "5", "B", "P", "E", "@"});
    }
    std::string net = "\" 1 4\",\" 2 5 0 0 0\",\"NET    \",\"USB\",\"2.4\"\r\n";
    sim.signal(SIGUSR2);  // save now
    bool saved = false;
    // Saving runs in the other process, so the file is read again every 20 ms, for about two
    // seconds at most.
    for (int i = 0; i < 100 && !saved; ++i) {
        std::this_thread::sleep_for(milliseconds(20));
        saved = fileText(file).find(net) != std::string::npos;
    }
    EXPECT_TRUE(saved);

    {
        ProgramEnd line(link);
        line.send({":", "0", "3", "X", "D"});  // channel 03 emptied
    }
    // Channel 03 was emptied after the save on SIGUSR2, so the change can be in the file only if
    // ending the program saves once more.
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.wait(), 0);
    ChannelSet expected = start;
    expected[5] = Channel{true, {1425000, Mode::USB, Filter::KHZ_2_4}, "NET    ", false};
    expected[3] = Channel{};
    for (Channel& c : expected) c.locked = false;
    EXPECT_EQ(fileText(file), formatChannelTable(expected));
    EXPECT_NE(::access(link.c_str(), F_OK), 0);  // the link went with the radio
    std::remove(file.c_str());
}

TEST(SimProgramTest, FaultsFromTheCommandLine) {
    std::string link = ::testing::TempDir() + "paragon_sim_fault_link_" + std::to_string(::getpid());
    // The two faults count differently: wrong-ack strikes the second command, while silent:4 also
    // counts the status request, so the O after the frame is the fourth exchange.
    SimProgram sim({"--link", link, "--no-pace", "--empty", "--fault", "wrong-ack:2:1:?", "--fault", "silent:4"});
    ASSERT_EQ(sim.firstLine().rfind("paragon-sim: radio on ", 0), 0u);
    ProgramEnd line(link);
    EXPECT_EQ(line.exchange("O", 1), "A");
    EXPECT_EQ(line.exchange("O", 1), "?");
    EXPECT_EQ(line.exchange("\\", 36).size(), 36u);
    EXPECT_EQ(line.exchange("O", 1, milliseconds(300)), "");
    sim.signal(SIGINT);
    EXPECT_EQ(sim.wait(), 0);
}

// --reply-hold: the answer bytes come as a USB adapter without low latency
// passes them on, each batch one hold after its first byte. Times are
// bounded from below only: later is the machine.
TEST(SimProgramTest, ReplyHoldPassesTheAnswerOnInBatchesOneHoldLate) {
    const milliseconds hold{60};
    for (bool paced : {false, true}) {
        SCOPED_TRACE(paced ? "paced at 1200 baud" : "unpaced");
        std::string link = ::testing::TempDir() + "paragon_sim_hold_link_" + std::to_string(::getpid());
        std::vector<std::string> args{"--link", link, "--reply-hold", std::to_string(hold.count())};
        if (!paced) args.push_back("--no-pace");
        SimProgram sim(args);
        ASSERT_EQ(sim.firstLine().rfind("paragon-sim: radio on ", 0), 0u);
        ProgramEnd line(link);
        // Zero when unpaced, so one formula serves both runs: at least 59 ms unpaced and about 84
        // ms paced.
        const std::chrono::microseconds byteTime{paced ? 8333 : 0};

        auto start = Clock::now();
        ASSERT_EQ(line.exchange("O", 1), "A");
        EXPECT_GE(Clock::now() - start, hold + 3 * byteTime - milliseconds(1)) << "one hold late";

        // The first batch is every byte that left the radio within one hold
        // of the first: at 1200 baud 8 of them, unpaced the whole frame.
        start = Clock::now();
        // Asking for one byte returns as soon as the first batch is there, and available() then
        // takes the rest of that batch without waiting for the next. Paced, bytes leave 8.33 ms
        // apart: the eighth comes 58.3 ms after the first, within the 60 ms hold, and the ninth at
        // 66.7 ms is too late.
        std::string first = line.exchange("\\", 1);
        EXPECT_GE(Clock::now() - start, hold + 3 * byteTime - milliseconds(1));
        std::string batch = first + line.available();
        if (paced)
            EXPECT_EQ(batch.size(), 8u);
        else
            EXPECT_EQ(batch.size(), 36u);
        // Paced, 28 bytes are still to come; unpaced none are, and read returns at once.
        EXPECT_EQ(batch.size() + line.read(36 - batch.size(), milliseconds(2000)).size(), 36u) << "the whole frame";
        sim.signal(SIGTERM);
        EXPECT_EQ(sim.wait(), 0);
    }
}

TEST(SimProgramTest, BadOptionsEndWithStatus2) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--fault", "wrong-ack"},
                                                                                      {"--fault", "hum:1"},
                                                                                      {"--reaction", "-1"},
                                                                                      {"--reply-hold", "16ms"},
                                                                                      {"--channels"},
                                                                                      {"--what"}}) {
        SimProgram sim(args);
        // No signal is sent, so the program has to end by itself on a missing value, an unknown
        // name, a negative time or a number with a unit.
        EXPECT_EQ(sim.wait(), 2) << ::testing::PrintToString(args);
    }
}

}  // namespace
}  // namespace paragon::sim
