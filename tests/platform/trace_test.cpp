// The wire trace: the layout of a line, the tracing port's grouping of bytes
// into exchanges, and the trace file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/trace.h"
#include "platform/trace_file.h"
#include "platform/tracing_port.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace paragon::platform {
namespace {

// Time is right-aligned in nine columns, then the kind. For SEND and RECEIVE the hex bytes follow,
// padded so that the text between bars starts at one fixed column: eight bytes take 23 characters
// plus two spaces, so shorter data is filled up to 25.
TEST(TraceLine, Layout) {
    struct Case {
        const char* what;
        std::int64_t ms;
        TraceKind kind;
        std::string data;
        std::string line;
    };
    std::string frame;
    // Bytes 0 to 9 are pushed one at a time because a literal starting with a zero byte would
    // convert to an empty string. With the seven characters below, the frame is 17 bytes, past the
    // eight that fit the column.
    for (int b = 0; b < 10; ++b) frame.push_back(static_cast<char>(b));
    frame += "CH05  A";
    const std::vector<Case> cases = {
        {"a command", 412, TraceKind::SEND, "P\r", "      412 send   50 0D                    |P.|\n"},
        {"its acknowledgement", 437, TraceKind::RECEIVE, "A", "      437 recv   41                       |A|\n"},
        {"the status request", 0, TraceKind::SEND, "\\\r", "        0 send   5C 0D                    |\\.|\n"},
        {"a frame runs past the text column", 731, TraceKind::RECEIVE, frame,
         "      731 recv   00 01 02 03 04 05 06 07 08 09 43 48 30 35 20 20 41  |..........CH05  A|\n"},
        {"eight bytes fill the column exactly", 1, TraceKind::RECEIVE, "ABCDEFGH",
         "        1 recv   41 42 43 44 45 46 47 48  |ABCDEFGH|\n"},
        {"every byte outside printable ASCII is a dot", 2, TraceKind::RECEIVE, std::string("\x7f\xff\x80 ~\x1f", 6),
         "        2 recv   7F FF 80 20 7E 1F        |... ~.|\n"},
        {"nothing read", 3, TraceKind::RECEIVE, "", "        3 recv                            ||\n"},
        {"a note keeps one line", 731, TraceKind::NOTE, "status: VFO A\nsplit\toff",
         "      731 note   status: VFO A.split.off\n"},
        {"a failure", 2731, TraceKind::FAILURE, "read: error 24: no reply from the radio",
         "     2731 fail   read: error 24: no reply from the radio\n"},
        {"a long run widens the time", 12345678901, TraceKind::NOTE, "x", "12345678901 note   x\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatTraceLine(c.ms, c.kind, c.data), c.line) << c.what;
}

// A port whose replies and failures the test lays out in order.
class StepPort : public Port {
public:
    struct Step {
        // Once the last of these is read, a step without a failure is dropped; one with a failure
        // stays in front for the next read to throw.
        std::string bytes;  // read one by one
        int failure = 0;    // then this failure (0: none)
    };
    std::vector<Step> replies;
    // Stays in force for each write until set back to 0; a refused write adds nothing to written.
    int writeFailure = 0;
    std::string written;
    test::MemoryTrace* clock = nullptr;  // moved on by each byte: 8 ms a byte

    int discards = 0;
    void discardInput() override { ++discards; }
    void write(std::string_view bytes) override {
        if (writeFailure) throw Failure(writeFailure, "/dev/ttyUSB0 has gone (Input/output error)");
        written += bytes;
    }
    // Precondition: replies is not empty, since front() is taken unchecked. A step {"\x01\x04",
    // DEVICE_TIMEOUT} serves three calls: 1, then 4, then the throw.
    std::uint8_t readByte() override {
        // Time moves before the outcome is known, so a read that fails costs 8 ms too.
        if (clock) clock->now += 8;
        Step& s = replies.front();
        if (!s.bytes.empty()) {
            std::uint8_t b = static_cast<std::uint8_t>(s.bytes.front());
            s.bytes.erase(0, 1);
            if (s.bytes.empty() && !s.failure) replies.erase(replies.begin());
            return b;
        }
        // Copied out first, because s refers into the vector and the erase destroys that step.
        int f = s.failure;
        replies.erase(replies.begin());
        throw Failure(f, "no reply from the radio");
    }
};

struct TracingPortTest : ::testing::Test {
    TracingPortTest() { inner.clock = &log; }
    test::MemoryTrace log;
    StepPort inner;
    // Declared last because it is built on inner and log; it is therefore also destroyed first,
    // while both can still take the bytes it writes out on its way.
    TracingPort port{inner, log};
};

// The clock gives the stamps: the send at 100, its reply at 100 + 8 = 108. After the jump to 200
// the frame's first byte comes at 208 and its 36th at 200 + 36 * 8 = 488, which is the note's
// time.
TEST_F(TracingPortTest, AnExchangeIsItsSendLineAndOneReceiveLineStampedAtTheFirstByte) {
    std::string frame(36, '\x01');
    inner.replies = {{"A"}, {frame}};
    log.now = 100;
    port.write("O\r");
    EXPECT_EQ(port.readByte(), 'A');
    // The jump shows that a gathered line keeps the time of its first byte, 108, although it is
    // written out later.
    log.now = 200;
    port.discardInput();
    EXPECT_EQ(inner.discards, 1);
    EXPECT_EQ(log.lines.size(), 2u) << "the acknowledgement is written before anything dropped is told";
    port.write("\\\r");
    for (int i = 0; i < 36; ++i) port.readByte();
    port.note("status: VFO A");
    ASSERT_EQ(log.lines.size(), 5u);
    EXPECT_EQ(log.lines[0], formatTraceLine(100, TraceKind::SEND, "O\r"));
    EXPECT_EQ(log.lines[1], formatTraceLine(108, TraceKind::RECEIVE, "A"));
    EXPECT_EQ(log.lines[2], formatTraceLine(200, TraceKind::SEND, "\\\r"));
    EXPECT_EQ(log.lines[3], formatTraceLine(208, TraceKind::RECEIVE, frame)) << "the whole frame, flushed by the note";
    EXPECT_EQ(log.lines[4], formatTraceLine(488, TraceKind::NOTE, "status: VFO A"));
    EXPECT_EQ(inner.written, "O\r\\\r") << "the bytes pass unchanged";
}

// Two bytes arrive at 8 and 16, and the failing read ends at 24. Writes don't move the clock, so
// the last three lines share 24. The send line precedes the write failure: the attempt is traced
// even when the inner port refuses it.
TEST_F(TracingPortTest, AFailureFollowsTheBytesBeforeItAndIsPassedOnUnchanged) {
    inner.replies = {{"\x01\x04", DEVICE_TIMEOUT}};
    port.write("\\\r");
    port.readByte();
    port.readByte();
    try {
        port.readByte();
        FAIL() << "the failure was swallowed";
    } catch (const Failure& f) {
        // The caller sees the bare number and text; the "read: error 24: " prefix exists only in
        // the trace line.
        EXPECT_EQ(f.number(), DEVICE_TIMEOUT);
        EXPECT_STREQ(f.what(), "no reply from the radio");
    }
    inner.writeFailure = DEVICE_IO_ERROR;
    EXPECT_THROW(port.write("P\r"), Failure);
    const std::vector<std::string> expected = {
        formatTraceLine(0, TraceKind::SEND, "\\\r"),
        formatTraceLine(8, TraceKind::RECEIVE, "\x01\x04"),
        formatTraceLine(24, TraceKind::FAILURE, "read: error 24: no reply from the radio"),
        formatTraceLine(24, TraceKind::SEND, "P\r"),
        formatTraceLine(24, TraceKind::FAILURE, "write: error 57: /dev/ttyUSB0 has gone (Input/output error)"),
    };
    EXPECT_EQ(log.lines, expected);
}

TEST_F(TracingPortTest, BytesStillGatheredAreWrittenWhenThePortGoes) {
    test::MemoryTrace own;
    {
        // The inner port still moves log's clock, not own's, so the line expected below is stamped
        // 0. The block ends this port's life before the check.
        TracingPort shortLived(inner, own);
        inner.replies = {{"AA"}};
        shortLived.readByte();
        shortLived.readByte();
        EXPECT_TRUE(own.lines.empty()) << "not one line per byte";
    }
    ASSERT_EQ(own.lines.size(), 1u);
    EXPECT_EQ(own.lines[0], formatTraceLine(0, TraceKind::RECEIVE, "AA"));
}

struct TraceFileTest : ::testing::Test {
    // Read in binary so that line endings arrive as they are on disk. A file that can't be opened
    // gives an empty string.
    std::string text(const std::filesystem::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    test::TempDir temp{"trace"};
    // Initialized from temp, so temp must stay declared above it.
    const std::filesystem::path& dir = temp.path();
};

TEST_F(TraceFileTest, EachRunAppendsAHeaderAndItsLines) {
    const auto path = dir / "wire.trace";
    for (int run = 0; run < 2; ++run) {
        // Destroyed at the end of each pass, so the second run opens a file that already holds the
        // first run's two lines.
        TraceFile trace(path.string());
        trace.note("run " + std::to_string(run));
    }
    std::istringstream in(text(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Fatal on a mismatch, because the loop below indexes up to lines[3]. Headers sit at 0 and 2,
    // notes at 1 and 3.
    ASSERT_EQ(lines.size(), 4u) << text(path);
    for (int run = 0; run < 2; ++run) {
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        EXPECT_EQ(lines[2 * run].rfind("# paragon wire trace, started 20", 0), 0u) << lines[2 * run];
        EXPECT_NE(lines[2 * run].find(" UTC; times are milliseconds since then (monotonic clock)"), std::string::npos);
        // A fresh run starts its times again near 0.
        EXPECT_EQ(lines[2 * run + 1].substr(0, 9), "        0") << lines[2 * run + 1];
        EXPECT_EQ(lines[2 * run + 1].substr(9), " note   run " + std::to_string(run));
    }
}

TEST_F(TraceFileTest, AFileThatCannotBeOpenedIsAFailureNamingIt) {
    // Two ways to fail: a parent directory that doesn't exist, and a path that is itself a
    // directory.
    for (const std::string& path : {(dir / "no-such-dir" / "wire.trace").string(), dir.string()}) {
        try {
            TraceFile trace(path);
            // Non-fatal, so the second path is still tried if the first one opens.
            ADD_FAILURE() << path << " was opened";
        } catch (const Failure& f) {
            // Only the beginning is compared; the reason after the colon is left open.
            EXPECT_EQ(std::string(f.what()).rfind("cannot open the trace file " + path + ": ", 0), 0u) << f.what();
        }
    }
}

}  // namespace
}  // namespace paragon::platform
