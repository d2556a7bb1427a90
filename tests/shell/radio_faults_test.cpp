// A whole program instance against the simulated radio with its faults: a
// wrong, doubled or late acknowledgement at every command of a memory load, a
// silent radio or noise at every exchange, garbled and short status frames.
// After each the program still answers keys, X still ends it, the memory
// table is as it was, and the file saved after the load is a complete table
// file. And after a stray byte of any kind the very next pass shows the
// radio as it is, with no error line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "memory/table.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "radio/status.h"
#include "shell/main_screen.h"
#include "shell/program.h"
#include "sim/sim_port.h"
#include "support/fakes.h"
#include "support/program_harness.h"
#include "support/temp_dir.h"

namespace paragon {
namespace {

using platform::key::function;
const std::string ENTER(1, platform::key::ENTER);
const std::string ESC(1, platform::key::ESC);

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

memory::MemoryTable operatorsTable() {
    memory::MemoryTable t;
    t.setChannel(3, {" 0 7", " 0 3 0 0 0", "QRP 40 ", "CW", ".50"});
    t.setChannel(5, {" 1 4", " 2 5 0 0 0", "NET", "USB", "2.4"});
    t.setChannel(40, {" 1 4", " 0 8 0 0 0", "RTTY 20", "RTTY", ".50"});
    return t;
}

// The operator's session: F7, Manage Mems, Load Mems to Radio; from the
// load/save menu 5 saves the table as drive A's MEMS.TXT; then back to the
// main screen.
const std::vector<std::string> SESSION = {function(7), "m", "l", "5", "a", "MEMS.TXT", ENTER};

struct Outcome {
    bool endedByX = false;
    memory::MemoryTable table;
    std::string file;
    int commands = 0;
    int requests = 0;
};

Outcome runSession(const std::vector<sim::Fault>& faults) {
    test::TempDir drive("faults");
    sim::InProcessRadio radio(sim::startingChannels(), faults);
    shell::Settings settings;
    settings.pause = std::chrono::milliseconds(0);
    settings.screenImagePath = (drive.path() / "no-such-image.bsv").string();
    settings.drives.directory = {drive.path().string(), drive.path().string(), drive.path().string(),
                                 drive.path().string()};
    test::ProgramHarness program(radio.port, settings);
    program.state().memory.replaceTable(operatorsTable());
    test::ScriptedKeyboard& keys = program.keys;

    for (const auto& k : SESSION) {
        if (k.size() > 1 && k[0] != '\0')
            keys.addText(k);
        else
            keys.add({k});
    }
    Outcome out;
    // Whatever the faults did, the operator can still leave: Esc closes what
    // was left open, Enter ends an entry, X ends the program.
    for (int round = 0; round < 6 && !out.endedByX; ++round) {
        if (round > 0) keys.add({ESC, ESC, ESC, ENTER, "x"});
        out.endedByX = !program.run();
    }
    out.table = program.state().memory.table();
    out.file = fileText(drive.path() / "MEMS.TXT");
    out.commands = radio.line.commands();
    out.requests = radio.line.statusRequests();
    return out;
}

TEST(RadioFaults, EveryFaultAtEveryExchangeLosesNothing) {
    const Outcome clean = runSession({});
    ASSERT_TRUE(clean.endedByX);
    ASSERT_EQ(clean.table, operatorsTable());
    ASSERT_EQ(clean.file.size(), 1024u + 4 * 3 + 10 * 3 + 7 + 3 + 7 + 2 + 3 + 4 + 3 + 3 + 3);

    struct Kind {
        const char* name;
        sim::FaultKind kind;
        int upTo;  // how many exchanges of its kind the clean session had
    };
    const std::vector<Kind> kinds = {
        {"wrong acknowledgement", sim::FaultKind::WRONG_ACK, clean.commands},
        {"extra acknowledgement", sim::FaultKind::EXTRA_ACK, clean.commands},
        {"silence", sim::FaultKind::SILENCE, clean.commands + clean.requests},
        {"garbled frame", sim::FaultKind::GARBLED_FRAME, clean.requests},
        {"short frame", sim::FaultKind::SHORT_FRAME, clean.requests},
        {"noise after the answer", sim::FaultKind::NOISE, clean.commands + clean.requests},
        {"late acknowledgement", sim::FaultKind::LATE_ACK, clean.commands},
    };
    int tried = 0;
    for (const auto& k : kinds) {
        for (int at = 1; at <= k.upTo; ++at) {
            SCOPED_TRACE(std::string(k.name) + " at exchange " + std::to_string(at));
            sim::Fault f;
            f.kind = k.kind;
            f.at = at;
            Outcome o = runSession({f});
            ++tried;
            EXPECT_TRUE(o.endedByX);
            EXPECT_EQ(o.table, operatorsTable());
            // The file, when the session got as far as saving it, is whole.
            if (!o.file.empty()) {
                EXPECT_EQ(o.file, clean.file);
            }
        }
    }
    std::cout << "radio faults: " << tried << " cases tried, nothing lost\n";
    RecordProperty("cases", tried);
}

// The status fields as a pass would paint them from the frame the radio
// would send now: rows 5, 8, 11 and 14 from column 42 on.
std::vector<std::string> fieldsOf(const platform::TextScreen& screen) {
    std::vector<std::string> rows;
    for (int row : {5, 8, 11, 14}) rows.push_back(screen.text(row, 42, 39));
    return rows;
}
std::vector<std::string> presentFields(const sim::Radio& radio) {
    radio::Status status;
    const sim::StatusFrame frame = radio.statusFrame();
    std::copy(frame.begin(), frame.end(), status.frame.begin());
    radio::decodeStatus(status);
    platform::TextScreen screen;
    shell::ImageOverlay splitMark = shell::makeSplitMark();
    shell::paintFields(screen, status, splitMark);
    return fieldsOf(screen);
}

TEST(RadioFaults, TheNextPassAfterABadByteShowsTheRadioAsItIs) {
    struct Case {
        const char* name;
        sim::Fault fault;
        std::vector<std::string> keys;
        int beeps;  // besides the missing screen image
    };
    using K = sim::FaultKind;
    const std::string UP = platform::key::extended(platform::key::SCAN_UP);
    // Exchanges of the session: 1 the first status read, 2 the "Z" of Up,
    // 3 the next status read, then one more read per Enter.
    const std::vector<Case> cases = {
        {"a frame with a byte too many", {K::NOISE, 1, 1, 'N', 1}, {ENTER, UP, ENTER}, 0},
        {"a frame with a byte too many after a command", {K::NOISE, 3, 1, 'N', 1}, {UP, ENTER, ENTER}, 0},
        {"a doubled acknowledgement", {K::EXTRA_ACK, 1}, {UP, ENTER, ENTER}, 0},
        {"a late acknowledgement after a time-out", {K::LATE_ACK, 1}, {UP, ENTER, ENTER}, 1},
        {"a burst of noise between two passes", {K::NOISE, 1, 1, 'N', 20}, {ENTER, UP, ENTER}, 0},
        {"noise after every answer", {K::NOISE, 1, 0, 'N', 5}, {ENTER, UP, UP, ENTER}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::InProcessRadio radio(sim::startingChannels(), {c.fault});
        shell::Settings settings;
        settings.pause = std::chrono::milliseconds(0);
        settings.screenImagePath = "/nonexistent/paragon.bsv";
        test::ProgramHarness app(radio.port, settings);
        // Each key is handed over only after the screen has been checked
        // against the radio as it is at that moment.
        int checked = 0;
        auto check = [&] {
            ++checked;
            EXPECT_EQ(fieldsOf(app.screen), presentFields(radio.radio)) << "before key " << checked;
            for (int row = 1; row <= platform::TextScreen::ROWS; ++row)
                EXPECT_EQ(app.screen.rowText(row).find("ERROR!"), std::string::npos) << "row " << row;
        };
        for (const std::string& key : c.keys) {
            ASSERT_TRUE(app.run());
            check();
            app.keys.add({key});
        }
        ASSERT_TRUE(app.run());
        check();  // the last pass, after the last key
        EXPECT_EQ(checked, static_cast<int>(c.keys.size()) + 1);
        // One status request for each pass: nothing old restarted a read.
        EXPECT_EQ(radio.line.statusRequests(), static_cast<int>(c.keys.size()) + 1);
        EXPECT_EQ(app.speaker.beeps, 1 + c.beeps);
    }
}

}  // namespace
}  // namespace paragon
