// Low latency on the radio port: asked of the driver at each open and put
// back at each close, seen through a fake driver behind a real
// pseudo-terminal; and what a pseudo-terminal's own driver answers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/low_latency.h"
#include "platform/pty.h"
#include "platform/serial.h"
#include "platform/signals.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace paragon::platform {
namespace {

using namespace std::chrono_literals;

// The driver's serial flags as a USB adapter's driver keeps them.
class FakeDriver : public SerialDriver {
public:
    int flags = 0x0040;       // some other flag the port must leave alone
    int getError = 0;         // the driver has no such setting
    int setError = 0;         // the driver refuses a change
    bool ignoresSet = false;  // takes the change and keeps its own
    std::vector<int> sets;    // every value the port asked for, in order

    // An error number is the return value, and out is then left unwritten, so it may be used only
    // after a 0.
    int getSerialFlags(int, int& out) override {
        if (getError) return getError;
        out = flags;
        return 0;
    }
    // A refused change returns before it is recorded, so sets stays empty for a driver that
    // answers EPERM. A change that is ignored is recorded, though flags keeps its value.
    int setSerialFlags(int, int value) override {
        if (setError) return setError;
        sets.push_back(value);
        if (!ignoresSet) flags = value;
        return 0;
    }
};

bool mentions(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// The port still carries a command and its acknowledgement.
void exchangeWorks(SerialPort& port, int master) {
    port.write("P\r");
    char got[2] = {};
    // The two bytes may arrive separately, so each is waited for and read by itself. The wait ends
    // after a second, so a lost command fails the test and does not hang it. A failed ASSERT
    // leaves only this helper, and the calling test runs on.
    for (int i = 0; i < 2; ++i) {
        pollfd p{master, POLLIN, 0};
        ASSERT_GT(::poll(&p, 1, 1000), 0);
        ASSERT_EQ(::read(master, got + i, 1), 1);
    }
    EXPECT_EQ(std::string(got, 2), "P\r");
    // The answer is sent before readByte is called, so it can already be waiting and one thread is
    // enough for both ends.
    ASSERT_EQ(::write(master, "A", 1), 1);
    EXPECT_EQ(port.readByte(), 'A');
}

// Joins a SerialPort to a real pseudo-terminal for the bytes and to the fake driver for the flags.
// The options carry pointers to driver and trace, which are members here and so outlive a port
// made inside a test body. The tests let the port go at the end of an inner block where they want
// to see what closing it did.
struct LowLatencyTest : ::testing::Test {
    SerialOptions options(const std::string& device) {
        SerialOptions o{device, 500ms};
        o.trace = &trace;
        o.driver = &driver;
        return o;
    }
    SignalWatch signals;
    PseudoTerminal pty;
    FakeDriver driver;
    test::MemoryTrace trace;
};

TEST_F(LowLatencyTest, SetAtOpenAndTheOldFlagsPutBackAtTheEnd) {
    const int LOW = ASYNC_LOW_LATENCY;
    {
        SerialPort port(options(pty.slavePath()), signals, [] {});
        EXPECT_EQ(driver.flags, 0x0040 | LOW) << "asked for, the other flag kept";
        exchangeWorks(port, pty.masterFd());
        EXPECT_TRUE(mentions(trace.lines, pty.slavePath() + ": low latency on"))
            << ::testing::PrintToString(trace.lines);
    }
    EXPECT_EQ(driver.flags, 0x0040) << "restored by the destructor";
    EXPECT_EQ(driver.sets, (std::vector<int>{0x0040 | LOW, 0x0040}));
    EXPECT_TRUE(mentions(trace.lines, "low latency off again, as it was found"));
}

TEST_F(LowLatencyTest, AlreadyOnIsLeftAsItIs) {
    driver.flags = 0x0040 | ASYNC_LOW_LATENCY;
    {
        SerialPort port(options(pty.slavePath()), signals, [] {});
    }
    EXPECT_TRUE(driver.sets.empty()) << "nothing set, so nothing to put back";
    EXPECT_TRUE(mentions(trace.lines, "low latency was on already"));
}

TEST_F(LowLatencyTest, ARefusalIsToleratedAndSaidInTheTrace) {
    struct Case {
        const char* what;
        int getError, setError;
        bool ignoresSet;
        std::string said;
        std::size_t sets;  // calls that reached the driver, the restore included
    };
    // The first two texts stop at the bracket, which leaves the system's wording of the error
    // open, while the third expects the C library's text for EPERM. The last case counts 2 because
    // the driver took the request, so the port still puts the old flags back at the end.
    const std::vector<Case> cases = {
        {"no such setting (pseudo-terminal)", ENOTTY, 0, false, "the driver offers no low-latency setting (", 0},
        {"no such setting (built-in UART)", EINVAL, 0, false, "the driver offers no low-latency setting (", 0},
        {"not permitted", 0, EPERM, false, "the driver refused low latency (Operation not permitted)", 0},
        {"taken but not shown", 0, 0, true, "the driver took the low-latency request but does not show it", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new value in the same object clears flags and sets from the case before, while the
        // pointer handed out by options stays good.
        driver = FakeDriver{};
        driver.getError = c.getError;
        driver.setError = c.setError;
        driver.ignoresSet = c.ignoresSet;
        trace.lines.clear();
        {
            SerialPort port(options(pty.slavePath()), signals, [] {});
            exchangeWorks(port, pty.masterFd());
        }
        EXPECT_TRUE(mentions(trace.lines, c.said)) << ::testing::PrintToString(trace.lines);
        EXPECT_TRUE(mentions(trace.lines, "going on without it"));
        EXPECT_EQ(driver.sets.size(), c.sets);
        EXPECT_EQ(driver.flags, 0x0040);
    }
}

TEST_F(LowLatencyTest, APseudoTerminalsOwnDriverRefusesAndThePortGoesOn) {
    // o.driver is not set here, so the question goes to the system's own driver and not to the
    // fake.
    SerialOptions o{pty.slavePath(), 500ms};
    o.trace = &trace;
    SerialPort port(o, signals, [] {});
    exchangeWorks(port, pty.masterFd());
    EXPECT_TRUE(mentions(trace.lines, "the driver offers no low-latency setting"))
        << ::testing::PrintToString(trace.lines);
}

TEST_F(LowLatencyTest, AVanishedDeviceIsPutBackBeforeItIsOpenedAgain) {
    test::TempDir directory{"lowlat"};
    const std::string link = directory.file("radio");
    std::optional<PseudoTerminal> adapter;
    adapter.emplace();
    ASSERT_EQ(::symlink(adapter->slavePath().c_str(), link.c_str()), 0);
    const int LOW = ASYNC_LOW_LATENCY;
    {
        SerialPort port(options(link), signals, [] {});
        adapter.reset();  // unplugged
        EXPECT_THROW(port.readByte(), Failure);
        EXPECT_EQ(driver.flags, 0x0040) << "put back when the port let the device go";
        adapter.emplace();  // plugged in again
        ::unlink(link.c_str());
        ASSERT_EQ(::symlink(adapter->slavePath().c_str(), link.c_str()), 0);
        exchangeWorks(port, adapter->masterFd());
        EXPECT_EQ(driver.flags, 0x0040 | LOW) << "asked for again at the new open";
    }
    EXPECT_EQ(driver.sets, (std::vector<int>{0x0040 | LOW, 0x0040, 0x0040 | LOW, 0x0040}));
}

}  // namespace
}  // namespace paragon::platform
