// serial_test.cpp - the radio port over a real pseudo-terminal, and the
// receive buffer's undoing of the driver's line-error marking.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/failure.h"
#include "platform/line_marking.h"
#include "platform/pty.h"
#include "platform/serial.h"
#include "platform/signals.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace paragon::platform {
namespace {

using namespace std::chrono_literals;

// --- the receive buffer ----------------------------------------------------

constexpr int FAILS = -1;  // a take() that throws Failure(DEVICE_IO_ERROR)

// Takes everything take() can give now, a failure written as FAILS.
void takeReady(ReceiveBuffer& buffer, std::vector<int>& out) {
    // Ends only because a take() that throws also consumes the marking, so the next ready() looks
    // past it: FF 00 58 gives FAILS on one round and 'X' on the next.
    while (buffer.ready()) {
        try {
            out.push_back(buffer.take());
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), DEVICE_IO_ERROR);
            out.push_back(FAILS);
        }
    }
}

// The raw strings that hold a zero byte are built with an explicit length, since a std::string
// made from a bare literal would stop at the first zero.
struct MarkingCase {
    const char* what;
    std::string raw;  // as the marking driver delivers it
    // Ints rather than chars, so that a real 0xFF (255) cannot be mistaken for FAILS (-1).
    std::vector<int> taken;
};

// Feeds each raw string in two pieces and expects the same result for each cut. With FF 00 58 cut
// after byte 1, the first feed yields nothing and the second completes the marking: FAILS, then
// 'X'.
TEST(ReceiveBuffer, UndoesTheMarkingWhereverTheReadsCutIt) {
    // Where a letter that is also a hex digit follows an escape, the literal is split in two;
    // written as one, "\x00CD" would be read as a single long escape.
    const std::vector<MarkingCase> cases = {
        {"plain bytes", "A\x01\x7f", {'A', 1, 0x7f}},
        {"a real 0xFF arrives doubled", "\xff\xff", {0xff}},
        {"two real 0xFF", "\xff\xff\xff\xff", {0xff, 0xff}},
        {"framing error: the byte follows the failure", std::string("\xff\x00X", 3), {FAILS, 'X'}},
        {"framing error on a byte 0xFF", std::string("\xff\x00\xff", 3), {FAILS, 0xff}},
        {"break: a zero byte with the error", std::string("\xff\x00\x00", 3), {FAILS, 0}},
        {"an error inside a frame keeps its place",
         std::string("AB\xff\x00"
                     "CD",
                     6),
         {'A', 'B', FAILS, 'C', 'D'}},
        {"doubled 0xFF then a break", std::string("\xff\xff\xff\x00\x00", 5), {0xff, FAILS, 0}},
        {"a zero byte alone is data", std::string("\x00\x00", 2), {0, 0}},
        {"a lone 0xFF before another byte was data", "\xffQ", {0xff, 'Q'}},
    };
    for (const MarkingCase& c : cases) {
        // Runs up to and including the size, so that one of the two feeds is empty at either end;
        // substr(size) is valid and gives an empty string.
        for (std::size_t cut = 0; cut <= c.raw.size(); ++cut) {
            SCOPED_TRACE(std::string(c.what) + ", cut after byte " + std::to_string(cut));
            ReceiveBuffer buffer;
            std::vector<int> taken;
            buffer.feed(c.raw.substr(0, cut));
            takeReady(buffer, taken);
            buffer.feed(c.raw.substr(cut));
            // Appends to the same vector as the first call, so the comparison also covers the
            // order across the cut.
            takeReady(buffer, taken);
            EXPECT_EQ(taken, c.taken);
        }
    }
}

TEST(ReceiveBuffer, AnUnfinishedMarkingIsNothingYet) {
    for (const std::string& start : {std::string("\xff"), std::string("\xff\x00", 2)}) {
        ReceiveBuffer buffer;
        buffer.feed(start);
        EXPECT_FALSE(buffer.ready()) << start.size() << " bytes of a marking";
        // Without the reset the Z would finish the old marking: after FF the first take() would
        // give 0xFF, and after FF 00 it would throw.
        buffer.reset();
        buffer.feed("Z");
        ASSERT_TRUE(buffer.ready());
        EXPECT_EQ(buffer.take(), 'Z') << "reset forgets the half marking";
    }
}

// --- the port over a pseudo-terminal ---------------------------------------

// Everything the radio's end receives within the limit, up to want bytes.
std::string readMaster(int master, std::size_t want, std::chrono::milliseconds limit = 1000ms) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (got.size() < want && std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        // The short poll of 20 ms brings the loop back to check the deadline; a time-out or an
        // interrupted poll is simply tried again.
        if (::poll(&p, 1, 20) <= 0) continue;
        char buf[256];
        ssize_t n = ::read(master, buf, sizeof buf);
        // A failed read adds nothing and the loop goes on. On Linux the master reports EIO while
        // no one has the slave open, which may pass before the deadline.
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

void writeMaster(int master, std::string_view bytes) {
    // Expects a single write to take everything, so it suits short messages only. A failed ASSERT
    // leaves this helper, not the test that called it.
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

termios settingsOf(int fd) {
    termios t{};
    // EXPECT rather than ASSERT, because ASSERT needs a void function; after a failure the caller
    // gets the zeroed settings.
    EXPECT_EQ(::tcgetattr(fd, &t), 0);
    return t;
}

// The driver's input queue of the program's end, seen through a descriptor
// of the test's own, opened before the port takes exclusive use. A byte
// written at the radio's end reaches it a moment later (the kernel passes it
// on from a work queue, which a loaded machine may run late), so a test that
// needs bytes waiting there waits for them rather than for a fixed time.
class DriverQueue {
public:
    explicit DriverQueue(const std::string& device) : fd_(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        EXPECT_GE(fd_, 0) << device;
    }
    ~DriverQueue() {
        if (fd_ >= 0) ::close(fd_);
    }
    DriverQueue(const DriverQueue&) = delete;
    DriverQueue& operator=(const DriverQueue&) = delete;
    // Whether it holds at least n bytes within 5 s (the line-error marking
    // counts: a 0xFF is held doubled).
    bool holds(int n) const {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            int queued = 0;
            if (::ioctl(fd_, FIONREAD, &queued) != 0) return false;
            if (queued >= n) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
    }

private:
    int fd_;
};

// Each test gets a new fixture. Ports are locals of the test bodies, so they are destroyed before
// the signal watch, the pseudo-terminal and the callback they were given.
class SerialPortTest : public ::testing::Test {
protected:
    SerialOptions options(std::chrono::milliseconds timeout = 2000ms) const {
        return SerialOptions{pty.slavePath(), timeout};
    }
    SignalWatch signals;
    PseudoTerminal pty;
    int waits = 0;  // calls of beforeWait
    std::function<void()> countWaits = [this] { ++waits; };
};

// Terminal settings belong to the device and not to a descriptor, so what the port sets can be
// read through the second descriptor.
TEST_F(SerialPortTest, SetsTheLineUp) {
    // Looked at through a descriptor of our own, opened first (the port then
    // takes exclusive use of the device).
    int slave = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(slave, 0);
    {
        SerialPort port(options(), signals, countWaits);
        termios t = settingsOf(slave);
        EXPECT_EQ(cfgetispeed(&t), B1200);
        EXPECT_EQ(cfgetospeed(&t), B1200);
        // CSIZE is a field of several bits, so it is masked and compared as a whole.
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u) << "no parity, 1 stop bit, no handshake";
        EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD | HUPCL), static_cast<tcflag_t>(CLOCAL | CREAD | HUPCL));
        // Together these make the driver report line errors in the data: a bad byte comes as FF 00
        // and the byte, a real FF as FF FF. This is the form ReceiveBuffer undoes.
        EXPECT_EQ(t.c_iflag & (INPCK | PARMRK), static_cast<tcflag_t>(INPCK | PARMRK));
        // Any of these would alter or swallow data or hide an error: ICRNL turns the radio's \r
        // into \n, ISTRIP cuts the top bit, IXON takes 0x11 and 0x13 out of the stream, and IGNPAR
        // drops bad bytes before they can be marked.
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | IGNBRK | BRKINT | IGNPAR | ISTRIP | ICRNL | INLCR | IGNCR), 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_cc[VMIN], 1);
    }
    ::close(slave);
}

TEST_F(SerialPortTest, RestoresTheOriginalSettings) {
    int slave = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(slave, 0);
    termios before = settingsOf(slave);
    // These values differ from what the port sets, so that a restore that did nothing would show.
    before.c_iflag = ICRNL | IXON;
    before.c_lflag = ICANON | ECHO | ISIG;
    before.c_oflag = OPOST | ONLCR;
    before.c_cflag = CS7 | PARENB | CREAD;
    cfsetispeed(&before, B9600);
    cfsetospeed(&before, B9600);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &before), 0);
    // Read back because tcsetattr succeeds even if only part of the request was carried out; the
    // comparison must be with what the driver kept.
    before = settingsOf(slave);
    {
        SerialPort port(options(), signals, countWaits);
        termios during = settingsOf(slave);
        // If the port had not changed the speed, finding the old settings afterwards would prove
        // nothing.
        ASSERT_EQ(cfgetospeed(&during), B1200);
    }
    termios after = settingsOf(slave);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(cfgetospeed(&after), B9600);
    ::close(slave);
}

TEST_F(SerialPortTest, CarriesEveryByteValueBothWays) {
    SerialPort port(options(), signals, countWaits);
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    // The bytes the driver's marking uses, as plain data, on their own too.
    const std::vector<std::string> messages = {"P\r", all, std::string("\xff\x00\x00\xff\xff", 5)};
    for (const std::string& m : messages) {
        SCOPED_TRACE(m.size());
        port.write(m);
        EXPECT_EQ(readMaster(pty.masterFd(), m.size()), m) << "radio's end";
        // On this way in the driver marks the data: the last message, FF 00 00 FF FF, reaches the
        // port as eight bytes, FF FF 00 00 FF FF FF FF, and must be read as five.
        writeMaster(pty.masterFd(), m);
        std::string got;
        for (std::size_t i = 0; i < m.size(); ++i) got.push_back(static_cast<char>(port.readByte()));
        EXPECT_EQ(got, m) << "program's end";
    }
}

TEST_F(SerialPortTest, AWriteLargerThanTheDriversBufferWaitsForRoom) {
    SerialPort port(options(500ms), signals, countWaits);
    std::string big;
    // A period of 253 does not divide the usual power-of-two block sizes, so a lost block shows:
    // 4096 missing bytes would shift the pattern by 48.
    for (int i = 0; i < 200000; ++i) big.push_back(static_cast<char>(i % 253));
    std::string arrived;
    // The reader has to run alongside the write, which cannot finish until the master is drained.
    // The string it fills is looked at only after join().
    std::thread radio([&] { arrived = readMaster(pty.masterFd(), big.size(), 10000ms); });
    port.write(big);
    radio.join();
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not 200000 bytes.
    EXPECT_TRUE(arrived == big) << arrived.size() << " of " << big.size() << " bytes arrived";
}

TEST_F(SerialPortTest, ARadioEndThatTakesNothingIsATimeOut) {
    SerialPort port(options(200ms), signals, countWaits);
    try {
        // Nobody reads the master here, so the driver's buffer fills and the port has to give up
        // waiting for room.
        port.write(std::string(200000, 'x'));
        FAIL() << "the driver took everything";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), DEVICE_TIMEOUT) << f.what();
    }
}

// A driver's buffer that stays full: the write waits in the program's
// shared wait, which serves the hook (the servers' clients and pages)
// mid-exchange meanwhile, and ends with a time-out however long reads may
// wait.
TEST_F(SerialPortTest, AWriteThatWaitsForRoomServesTheOthersAndIsBounded) {
    struct Hook : WaitHook {
        std::vector<WaitPlace> places;
        void watch(std::vector<pollfd>&) override {}
        int sleepLimitMs(WaitPlace) override { return 5; }
        bool serve(const std::vector<pollfd>&, WaitPlace place) override {
            places.push_back(place);
            return false;
        }
    } hook;
    SerialOptions o = options(0ms);  // reads wait for ever
    o.writeLimit = 200ms;
    SerialPort port(o, signals, countWaits);
    HookSetting setting(signals, hook);
    try {
        port.write(std::string(200000, 'x'));
        FAIL() << "the driver took everything";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), DEVICE_TIMEOUT) << f.what();
    }
    EXPECT_FALSE(hook.places.empty()) << "nobody was served while the write waited";
    for (WaitPlace p : hook.places) EXPECT_EQ(p, WaitPlace::MID_EXCHANGE);

    // The limit: its own where given, else the reply time-out, and never for ever.
    const struct {
        std::chrono::milliseconds reply, write, limit;
    } limits[] = {{2000ms, 0ms, 2000ms}, {0ms, 0ms, WRITE_LIMIT}, {0ms, 300ms, 300ms}, {2000ms, 300ms, 300ms}};
    for (const auto& l : limits) {
        SerialOptions lo;
        lo.replyTimeout = l.reply;
        lo.writeLimit = l.write;
        EXPECT_EQ(writeLimitOf(lo), l.limit) << l.reply.count() << " " << l.write.count();
    }
}

TEST_F(SerialPortTest, ShowsTheScreenOnlyBeforeARealWait) {
    DriverQueue queue(pty.slavePath());
    SerialPort port(options(), signals, countWaits);
    writeMaster(pty.masterFd(), "A");
    ASSERT_TRUE(queue.holds(1));
    EXPECT_EQ(port.readByte(), 'A');
    EXPECT_EQ(waits, 0) << "the byte was there already";
}

TEST_F(SerialPortTest, ReplyTimeOutIsAFailureAfterAboutTheTimeOut) {
    SerialPort port(options(300ms), signals, countWaits);
    const auto start = std::chrono::steady_clock::now();
    try {
        port.readByte();
        FAIL() << "a byte came from nowhere";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), DEVICE_TIMEOUT);
        EXPECT_STREQ(f.what(), "no reply from the radio");
    }
    const auto took = std::chrono::steady_clock::now() - start;
    // The lower bound allows 10 ms for clock rounding; the upper one is wide so that a loaded
    // machine still passes.
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 1500ms);
    EXPECT_EQ(waits, 1) << "the screen is shown once before the wait";
    // The port is still fine afterwards.
    writeMaster(pty.masterFd(), "A");
    EXPECT_EQ(port.readByte(), 'A');
}

TEST_F(SerialPortTest, ASignalEndsAWaitWithoutTimeOut) {
    // The signal is raised in the callback, just before the wait. raise() returns only after the
    // handler has run, so a wait that missed a signal already delivered would hang here.
    SerialPort port(options(0ms), signals, [] { std::raise(SIGTERM); });
    try {
        port.readByte();
        FAIL() << "readByte returned";
    } catch (const EndProgram& end) {
        // The shell's convention for death by a signal: SIGTERM is 15, so 143.
        EXPECT_EQ(end.exitStatus, 128 + SIGTERM);
    }
}

TEST_F(SerialPortTest, RefusesADeviceThatCannotBeUsed) {
    SerialPort first(options(), signals, countWaits);
    char file[] = "/tmp/paragon-not-a-tty-XXXXXX";
    int fd = ::mkstemp(file);
    ASSERT_GE(fd, 0);
    ::close(fd);
    struct Case {
        std::string device;
        std::string message;
    };
    const std::vector<Case> cases = {
        {pty.slavePath(), pty.slavePath() + ": busy: another program is using it"},
        {"/nonexistent/ttyUSB0", "/nonexistent/ttyUSB0: No such file or directory"},
        {file, std::string(file) + ": not a serial port"},
    };
    for (const Case& c : cases) {
        try {
            SerialPort second(SerialOptions{c.device, 100ms}, signals, countWaits);
            ADD_FAILURE() << c.device << " was opened";
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), DEVICE_UNAVAILABLE) << c.device;
            EXPECT_EQ(std::string(f.what()), c.message);
        }
    }
    ::unlink(file);
    // The refused attempts left the first port as it was.
    first.write("P\r");
    EXPECT_EQ(readMaster(pty.masterFd(), 2), "P\r");
}

TEST_F(SerialPortTest, TracedWhatADiscardDropsIsNoted) {
    test::MemoryTrace trace;
    SerialOptions traced = options();
    traced.trace = &trace;
    DriverQueue queue(pty.slavePath());
    SerialPort port(traced, signals, countWaits);
    trace.lines.clear();                       // what the opening said
    writeMaster(pty.masterFd(), "A\x01\xff");  // the driver's marking doubles the 0xFF; told once
    ASSERT_TRUE(queue.holds(4));
    port.discardInput();
    ASSERT_EQ(trace.lines.size(), 1u) << ::testing::PrintToString(trace.lines);
    EXPECT_NE(
        trace.lines[0].find(pty.slavePath() + ": dropped 3 bytes that came unasked since the last exchange: 41 01 FF"),
        std::string::npos)
        << trace.lines[0];
    port.discardInput();
    EXPECT_EQ(trace.lines.size(), 1u) << "nothing dropped, nothing said";
    writeMaster(pty.masterFd(), "A");
    EXPECT_EQ(port.readByte(), 'A') << "the port reads on";
}

// A radio port reached through a fixed name that can be pointed at a new
// pseudo-terminal, as a USB adapter plugged in again comes back under its name.
TEST_F(SerialPortTest, BytesWaitingBeforeAnExchangeAreDiscarded) {
    DriverQueue queue(pty.slavePath());
    SerialPort port(options(300ms), signals, countWaits);
    // Some already in the port's own buffer (one byte of three taken), more
    // still in the driver, a marked 0xFF among them.
    writeMaster(pty.masterFd(), "AB7");
    ASSERT_TRUE(queue.holds(3));
    EXPECT_EQ(port.readByte(), 'A');
    writeMaster(pty.masterFd(), std::string("\x05\xff\x41", 3));
    ASSERT_TRUE(queue.holds(4));
    port.discardInput();
    try {
        port.readByte();
        FAIL() << "a discarded byte was read";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), DEVICE_TIMEOUT) << f.what();
    }
    // What comes after the discard is the answer, read as usual.
    port.write("P\r");
    EXPECT_EQ(readMaster(pty.masterFd(), 2), "P\r");
    writeMaster(pty.masterFd(), "N");
    EXPECT_EQ(port.readByte(), 'N');
}

class VanishingDevice : public ::testing::Test {
protected:
    // The member initialisers have run by the time the body does, so the link's path is ready for
    // plugIn().
    VanishingDevice() { plugIn(); }
    void plugIn() {
        // Replaces any earlier pseudo-terminal. The old link must go before the new one is made,
        // as symlink() fails on an existing name; on the first call there is none to remove.
        pty.emplace();
        ::unlink(link.c_str());
        EXPECT_EQ(::symlink(pty->slavePath().c_str(), link.c_str()), 0);
    }
    // The symbolic link stays behind, pointing at a device that has gone.
    void unplug() { pty.reset(); }

    SignalWatch signals;
    std::optional<PseudoTerminal> pty;
    test::TempDir directory{"serial"};
    // Built from directory, which therefore has to be declared before it.
    std::string link = directory.file("radio");
};

TEST_F(VanishingDevice, FailsThenOpensAgainWhenTheDeviceIsBack) {
    // The port is given the link and not the slave's path, so opening again reaches whichever
    // pseudo-terminal the link points to by then.
    SerialPort port(SerialOptions{link, 500ms}, signals, [] {});
    // The second round starts with the port that the first one reopened, so recovery is shown to
    // work more than once.
    for (bool noticedByRead : {true, false}) {
        SCOPED_TRACE(noticedByRead ? "noticed by a read" : "noticed by a write");
        unplug();
        try {
            if (noticedByRead)
                port.readByte();
            else
                for (int i = 0; i < 100; ++i) port.write("P\r");  // until the write notices
            FAIL() << "the port did not notice";
        } catch (const Failure& f) {
            // Losing an open device is an I/O error; the attempts to open it again below report it
            // as unavailable.
            EXPECT_EQ(f.number(), DEVICE_IO_ERROR) << f.what();
        }
        // Still gone: the next exchange tries to open it, and says so,
        // whether it begins by discarding or by writing.
        try {
            port.discardInput();
            FAIL() << "discarded on a device that is not there";
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), DEVICE_UNAVAILABLE) << f.what();
        }
        try {
            port.write("P\r");
            FAIL() << "wrote to a device that is not there";
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), DEVICE_UNAVAILABLE) << f.what();
        }
        plugIn();
        int slave = ::open(pty->slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // Opened before the write below, because the port takes exclusive use of the device once
        // it reopens it.
        ASSERT_GE(slave, 0);
        port.write("P\r");
        EXPECT_EQ(readMaster(pty->masterFd(), 2), "P\r");
        writeMaster(pty->masterFd(), "A");
        EXPECT_EQ(port.readByte(), 'A');
        termios t = settingsOf(slave);
        EXPECT_EQ(cfgetospeed(&t), B1200) << "settings applied to the new device";
        EXPECT_EQ(t.c_iflag & PARMRK, static_cast<tcflag_t>(PARMRK));
        ::close(slave);
    }
}

}  // namespace
}  // namespace paragon::platform
