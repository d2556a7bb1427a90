// A radio that answers every command with a wrong acknowledgement, shared
// by the full screen and a network client: the client's reports go to the
// server's log file under the state directory, the operator's own to the
// screen, and the client is told "done" because the radio shows it done.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/program_log.h"
#include "support/rig_client.h"
#include "support/temp_dir.h"
#include "support/tmux.h"
#include "support/waiting.h"

namespace paragon {
namespace {

using test::cells;
using test::occurrences;
using test::readFile;

TEST(NetworkEndToEnd, AClientsWrongAcknowledgementsGoToTheLogFileAndTheOperatorsToTheScreen) {
    test::TempDir temp("ack-e2e");
    const std::string dir = temp.str();
    const std::string build = PARAGON_BUILD_DIR;
    const std::string sim = build + "/paragon-sim --no-pace --link " + dir + "/radio --fault wrong-ack:1:0:N";
    test::Tmux t("cd " + dir + " && { " + sim + " >sim.out 2>&1 & echo $! >sim.pid; } && " +
                 "for i in $(seq 100); do [ -e radio ] && break; sleep 0.1; done; XDG_STATE_HOME=" + dir + "/state " +
                 build + "/paragon --port " + dir +
                 "/radio --pause 0 --listen 127.0.0.1:0 2>stderr; kill $(cat sim.pid)");
    const auto port = test::reportedPort(dir + "/stderr");
    ASSERT_NE(port, 0) << readFile(dir + "/stderr");
    const std::string logPath = dir + "/state/paragon/server.log";
    // The log's place is said after the port, so it may not be there yet.
    std::string said;
    test::waitUntil(
        [&] { return (said = readFile(dir + "/stderr")).find("the server's log is ") != std::string::npos; },
        std::chrono::seconds(5));
    EXPECT_NE(said.find("the server's log is " + logPath), std::string::npos) << said;
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(5), 42, 16) == " 1 4 . 2 0 0 0 0"; }))
        << t.screen();

    test::RigClient c(port);
    EXPECT_EQ(c.ask("F 7074000\n"), "RPRT 0\n") << "the radio shows the frequency";
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(5), 42, 16) == "   7 . 0 7 4 0 0"; }))
        << t.screen();
    EXPECT_EQ(t.screen().find("ERROR!"), std::string::npos) << t.screen();
    std::string log;
    test::waitUntil(
        [&] { return occurrences(log = readFile(logPath), "radio: ERROR! N is wrong ACK character") >= 10; },
        std::chrono::milliseconds(2500));
    EXPECT_EQ(occurrences(log, "radio: ERROR! N is wrong ACK character"), 10) << log;
    EXPECT_EQ(occurrences(log, " connected\n"), 1) << log;

    // The operator's own command: its report is on the screen, as ever.
    t.keys("F2");
    t.type("l");
    EXPECT_TRUE(t.waitForText("ERROR! N is wrong ACK character")) << t.screen();
    EXPECT_EQ(occurrences(readFile(logPath), "ERROR!"), 10) << "nothing of the operator's in the clients' log";
    t.keys("Escape");
    t.type("x");
    EXPECT_TRUE(t.waitForText("EXITED 0")) << t.screen();
}

}  // namespace
}  // namespace paragon
