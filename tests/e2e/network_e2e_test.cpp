// The network server end to end: the full-screen program with --listen on a
// port the system chooses, driven by clients written here while keys are
// typed in tmux; and `paragon serve` alone under the same clients, its log,
// and its clean end on each termination signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "support/background_program.h"
#include "support/program_log.h"
#include "support/rig_client.h"
#include "support/temp_dir.h"
#include "support/tmux.h"
#include "support/waiting.h"

namespace paragon {
namespace {

using test::cells;
using test::RigClient;
using test::Tmux;

const std::string PARAGON = std::string(PARAGON_BUILD_DIR) + "/paragon";

using test::readFile;

// The connect sequence of the network client that the digital-mode
// programs use, with the replies it parses.
void connectsAsTheCommonClientDoes(RigClient& c) {
    EXPECT_EQ(c.ask("\\get_powerstat\n"), "1\n");
    EXPECT_EQ(c.ask("\\chk_vfo\n"), "0\n");
    const std::string state = c.askUntil("\\dump_state\n", "done");
    EXPECT_EQ(state.rfind("1\n2\n0\n", 0), 0u) << state;
    EXPECT_NE(state.find("\ntimeout="), std::string::npos) << state;
    EXPECT_EQ(c.ask("v\n"), "VFOA\n");
    EXPECT_EQ(c.ask("f\n"), "14200000\n");
    EXPECT_EQ(c.ask("V VFOB\n"), "RPRT 0\n");
    EXPECT_EQ(c.ask("f\n").back(), '\n');
    EXPECT_EQ(c.ask("V VFOA\n"), "RPRT 0\n");
    EXPECT_EQ(c.ask("s\n", 2), "0\nVFOA\n");
    EXPECT_EQ(c.ask("m\n", 2), "USB\n2400\n");
    // The resolution probe: a frequency ending in 55 Hz, read back.
    EXPECT_EQ(c.ask("F 14074050\n"), "RPRT 0\n");
    EXPECT_EQ(c.ask("f\n"), "14074050\n");
}

TEST(NetworkEndToEnd, ClientsShareTheRadioWithTheFullScreen) {
    test::TempDir dir("net-e2e");
    const std::string log = dir.file("stderr");
    Tmux t("cd " + std::string(PARAGON_BUILD_DIR) + " && XDG_STATE_HOME=" + dir.str() + " " + PARAGON +
           " --simulate --pause 0 --listen 127.0.0.1:0 2>" + log);
    const auto port = test::reportedPort(log);
    ASSERT_NE(port, 0) << readFile(log);
    ASSERT_TRUE(t.waitForText("2.2 01/05")) << t.screen();
    const std::string picture = cells(t.row(23), 51, 18);

    {
        RigClient c(port);
        connectsAsTheCommonClientDoes(c);
        ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(23), 51, 18) == "NETWORK CLIENTS 1 "; }))
            << t.screen();
        // The client's set shows on the main screen without a key.
        EXPECT_EQ(c.ask("F 7074000\n"), "RPRT 0\n");
        ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(5), 42, 16) == "   7 . 0 7 4 0 0"; }))
            << t.screen();

        // The operator works the pop-ups while a second client polls.
        RigClient poller(port);
        t.keys("F2");
        t.type("l");
        EXPECT_EQ(poller.ask("f\n"), "7074000\n") << "a get while a pop-up is open";
        t.keys("Escape");
        ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(11), 42, 4) == "LSB "; })) << t.screen();
        ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(23), 51, 18) == "NETWORK CLIENTS 2 "; }))
            << t.screen();
        test::waitUntil([&] { return poller.ask("m\n", 2) == "LSB\n2400\n"; }, std::chrono::seconds(2),
                        std::chrono::milliseconds(100));
        EXPECT_EQ(poller.ask("m\n", 2), "LSB\n2400\n");
        EXPECT_EQ(c.ask("M USB -1\n"), "RPRT 0\n");
        ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(11), 42, 4) == "USB "; })) << t.screen();
        // Keys still work while the clients poll.
        t.keys("F1");
        t.type("3.5");
        t.keys("Enter");
        ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(5), 42, 16) == "   3 . 5 0 0 0 0"; }))
            << t.screen();
        test::waitUntil([&] { return c.ask("f\n") == "3500000\n"; }, std::chrono::seconds(2),
                        std::chrono::milliseconds(100));
        EXPECT_EQ(c.ask("f\n"), "3500000\n");
        EXPECT_EQ(c.ask("q\n"), "");
    }
    // With no client the picture's own cells come back.
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(23), 51, 18) == picture; })) << t.screen();
    t.type("x");
    EXPECT_TRUE(t.waitForText("EXITED 0")) << t.screen();
}

// The full screen's server log holds what `serve` writes on its standard
// error: each run's mark, its start lines and warnings (never the token),
// the clients, and its totals at the end.
TEST(NetworkEndToEnd, TheFullScreensServerLogHoldsWhatServeLogs) {
    test::TempDir dir("net-log-e2e");
    const std::string logPath = dir.file("paragon/server.log");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const std::string err = dir.file("stderr");
        Tmux t("cd " + dir.str() + " && XDG_STATE_HOME=" + dir.str() + " " + PARAGON +
               " --simulate --pause 0 --listen 127.0.0.1:0 --web 127.0.0.1:0 2>" + err);
        const auto port = test::reportedPort(err);
        ASSERT_NE(port, 0) << readFile(err);
        ASSERT_TRUE(t.waitForText("2.2 01/05")) << t.screen();
        {
            RigClient c(port);
            EXPECT_EQ(c.ask("F 7074000\n"), "RPRT 0\n");
        }
        t.type("x");
        ASSERT_TRUE(t.waitForText("EXITED 0")) << t.screen();
    }
    const std::string log = readFile(logPath);
    const auto count = [&](const std::string& part) { return test::occurrences(log, part); };
    EXPECT_EQ(count(" UTC ---- paragon 2.2 01/05 starts: the full screen\n"), 2) << log;
    EXPECT_EQ(count(" UTC listening on 127.0.0.1:"), 2) << log;
    EXPECT_EQ(count(" UTC browser remote on http://127.0.0.1:"), 2) << log;
    EXPECT_EQ(count(" UTC pairing token kept in " + dir.file("paragon/web-token")), 2) << log;
    EXPECT_EQ(count(" connected\n"), 2) << log;
    EXPECT_EQ(count(" UTC ending after 0 status reads (0 failed), 1 sets for the clients and 0 commands for the "
                    "pages\n"),
              2)
        << log;
    // The mark comes first in each run, the totals last.
    EXPECT_LT(log.find("starts: the full screen"), log.find("listening on")) << log;
    EXPECT_GT(log.rfind("ending after"), log.rfind("disconnected")) << log;
    const std::string token = readFile(dir.file("paragon/web-token")).substr(0, 32);
    ASSERT_EQ(token.size(), 32u);
    EXPECT_EQ(log.find(token), std::string::npos) << "the token reached the log";
}

TEST(NetworkEndToEnd, ServeAloneAnswersTheCommonClientsAndEndsCleanlyOnEachSignal) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        test::TempDir dir("net-e2e");
        test::BackgroundProgram serve({PARAGON, "serve", "--simulate", "--listen", "127.0.0.1:0"},
                                      dir.file("serve.log"));
        const std::uint16_t port = serve.ports().rig;
        ASSERT_NE(port, 0) << serve.logText();
        {
            RigClient c(port);
            const bool failedBefore = ::testing::Test::HasFailure();
            connectsAsTheCommonClientDoes(c);
            if (!failedBefore && ::testing::Test::HasFailure())
                ADD_FAILURE() << "the server's log:\n" << serve.logText();
            // The logging program: extended replies only.
            RigClient logger(port);
            EXPECT_EQ(logger.ask("+\\chk_vfo\n"), "ChkVFO: 0\n");
            const std::string caps = logger.askUntil("+\\dump_caps\n", "RPRT");
            EXPECT_NE(caps.find("Can get VFO:\tY\n"), std::string::npos) << caps;
            EXPECT_NE(caps.find("Can set Power Stat:\tN\n"), std::string::npos) << caps;
            EXPECT_NE(caps.find("Can send Morse:\tN\n"), std::string::npos) << caps;
            EXPECT_EQ(logger.ask("+f +m +v\n", 10),
                      "get_freq:\nFrequency: 14074050\nRPRT 0\nget_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"
                      "get_vfo:\nVFO: VFOA\nRPRT 0\n");
            // The satellite tracker: each reply in one read.
            EXPECT_EQ(logger.ask("F 145800000\n"), "RPRT -1\n") << "out of the radio's range";
            EXPECT_EQ(logger.ask("t\n"), "0\n");
        }
        // Both clients have closed; the server logs each as it notices.
        EXPECT_TRUE(serve.logged("disconnected", 2, std::chrono::seconds(5))) << serve.logText();
        EXPECT_EQ(serve.end(signal).value_or(-1), 0) << "signal " << signal;
        const std::string log = serve.logText();
        EXPECT_NE(log.find("connected"), std::string::npos) << log;
        EXPECT_NE(log.find("ending on signal " + std::to_string(signal)), std::string::npos) << log;
        EXPECT_EQ(log.find("warning"), std::string::npos) << log;
    }
}

}  // namespace
}  // namespace paragon
