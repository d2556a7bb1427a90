// The program in a real terminal (tmux) against the simulated radio: what
// an operator sees and what the keys do, from start to exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/tmux.h"

namespace paragon {
namespace {

using test::Tmux;

const std::string PARAGON = std::string(PARAGON_BUILD_DIR) + "/paragon";

// Characters col..col+len-1 (1-based) of a UTF-8 line, counted as cells.
std::string cells(const std::string& line, int col, int len) {
    std::string out;
    int cell = 0;
    for (std::size_t i = 0; i < line.size();) {
        unsigned char b = static_cast<unsigned char>(line[i]);
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        ++cell;
        if (cell >= col && cell < col + len) out += line.substr(i, n);
        i += n;
    }
    while (static_cast<int>(out.size()) < len && cell < col + len - 1) {
        out += ' ';
        ++cell;
    }
    return out;
}

std::string simulated(const std::string& extra = "") {
    return "cd " + std::string(PARAGON_BUILD_DIR) + " && " + PARAGON + " --simulate --pause 0 " + extra;
}

bool statusShown(Tmux& t) {
    return t.waitFor([](const std::string& s) { return s.find("2.2 01/05") != std::string::npos &&
                                                       s.find(" . ") != std::string::npos; });
}

TEST(EndToEnd, StartsPaintsTheStatusAndEndsOnX) {
    Tmux t(simulated());
    ASSERT_TRUE(statusShown(t)) << t.screen();
    EXPECT_NE(t.screen().find("PARAGON HF TRANSCEIVER"), std::string::npos);  // the picture
    EXPECT_EQ(cells(t.row(5), 46, 3), " . ");
    EXPECT_EQ(cells(t.row(8), 42, 3), "vfo");
    t.type("x");
    ASSERT_TRUE(t.waitForText("EXITED 0")) << t.screen();
    // The terminal is given back, and the last picture stays on it (the
    // shell's output below it may scroll the top row away).
    EXPECT_NE(t.screen().find("PROGRAM VERSION 2.2 01/05"), std::string::npos) << t.screen();
}

TEST(EndToEnd, MissingPortEndsBeforePaintingWithError68) {
    std::string out = test::runCapture(PARAGON + " --port /nonexistent/ttyS9 2>&1; echo \"status $?\"");
    EXPECT_NE(out.find("/nonexistent/ttyS9"), std::string::npos) << out;
    EXPECT_NE(out.find("error 68"), std::string::npos) << out;
    EXPECT_NE(out.find("status 1"), std::string::npos) << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << "something was painted";
}

TEST(EndToEnd, BadOptionValueIsOneLineAndStatus2) {
    std::string out = test::runCapture(PARAGON + " --pause soon 2>&1; echo \"status $?\"");
    EXPECT_NE(out.find("--pause"), std::string::npos) << out;
    EXPECT_NE(out.find("status 2"), std::string::npos) << out;
}

TEST(EndToEnd, ModeMenuChangesTheModeField) {
    Tmux t(simulated());
    ASSERT_TRUE(statusShown(t)) << t.screen();
    t.keys("F2");
    t.type("l");
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(11), 42, 4) == "LSB "; })) << t.screen();
    t.keys("F2");
    t.type("u");
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(11), 42, 4) == "USB "; })) << t.screen();
    t.type("x");
    EXPECT_TRUE(t.waitForText("EXITED 0"));
}

TEST(EndToEnd, TypedFrequencyAndTypeAheadArrows) {
    Tmux t(simulated());
    ASSERT_TRUE(statusShown(t)) << t.screen();
    t.keys("F1");
    t.type("7.05");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(5), 42, 16) == "   7 . 0 5 0 0 0"; }))
        << t.screen();
    // Two steps up typed at once: the second arrives while the program still
    // reads the radio after the first, and is not lost.
    t.keys("Up Up");
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(5), 42, 16) == "   7 . 2 5 0 0 0"; }))
        << t.screen();
    t.type("x");
    EXPECT_TRUE(t.waitForText("EXITED 0"));
}

TEST(EndToEnd, AuxFunctionsBandDownChangesTheBand) {
    Tmux t(simulated());
    ASSERT_TRUE(statusShown(t)) << t.screen();
    std::string before = cells(t.row(5), 42, 16);
    t.keys("F8");
    t.type("d");
    t.type("q");
    ASSERT_TRUE(t.waitFor([&](const std::string&) {
        std::string now = cells(t.row(5), 42, 16);
        return now != before && now.find(" . ") != std::string::npos;
    })) << t.screen();
    t.type("x");
    EXPECT_TRUE(t.waitForText("EXITED 0"));
}

}  // namespace
}  // namespace paragon
