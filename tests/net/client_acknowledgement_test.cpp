// A wrong acknowledgement of a client's command: reported to that client's
// side (the server's log) and never over the operator's screen, with the
// reply still following the status read back; the operator's own commands
// keep their message on the screen. A set is reported done only when the
// status read back shows it.
#include <string>

#include "served.h"
#include "support/program_log.h"

namespace paragon::net::test {
namespace {

bool screenShows(const platform::TextScreen& screen, const std::string& text) {
    for (int row = 1; row <= platform::TextScreen::ROWS; ++row)
        if (screen.text(row, 1, platform::TextScreen::COLS).find(text) != std::string::npos) return true;
    return false;
}

TEST_F(Served, AClientsWrongAcknowledgementsGoToTheLogAndItsReplyFollowsTheReadBack) {
    const int c = connect();
    EXPECT_EQ(ask(c, "f\n"), "14200000\n");
    logged.clear();
    // Every command from here on is answered "N", but carried out.
    sim.line.addFault({sim::FaultKind::WRONG_ACK, sim.line.commands() + 1, 0, 'N'});

    EXPECT_EQ(ask(c, "F 7074000\nf\n"), "RPRT 0\n7074000\n") << "the radio shows it: done";
    EXPECT_FALSE(screenShows(screen, "ERROR!")) << "nothing over the operator's screen";
    EXPECT_EQ(paragon::test::linesWith(logged, ": radio: ERROR! N is wrong ACK character"), 10)
        << "one per command of the entry (\"@\", 7 digits, \"W\", \"@\")";

    // The operator's own command, after the client's: on the screen as before.
    link.sendCommand("O");
    EXPECT_TRUE(screenShows(screen, "ERROR! N is wrong ACK character"));
}

TEST_F(Served, ASetTheRadioAcknowledgesButDoesNotCarryOutIsNotReportedDone) {
    const int c = connect();
    EXPECT_EQ(ask(c, "f\n"), "14200000\n");
    sim.line.addFault({sim::FaultKind::IGNORED, sim.line.commands() + 1, 0});
    EXPECT_EQ(ask(c, "F 7074000\nf\n"), "RPRT -9\n14200000\n");
    EXPECT_GT(paragon::test::linesWith(logged, "the radio did not take 7.07400 MHz: its status shows 14.20000 MHz"), 0)
        << "the log names what the status shows";
}

}  // namespace
}  // namespace paragon::net::test
