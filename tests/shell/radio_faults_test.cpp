// A whole program instance against the simulated radio with its faults: a
// wrong or doubled acknowledgement at every command of a memory load, a
// silent radio at every exchange, garbled and short status frames. After
// each the program still answers keys, X still ends it, the memory table is
// as it was, and the file saved after the load is a complete table file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "memory/table.h"
#include "platform/failure.h"
#include "platform/files.h"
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
    settings.drives.directory = {drive.path().string(), drive.path().string(), drive.path().string(), drive.path().string()};
    test::ProgramHarness program(radio.port, settings);
    program.state().table = operatorsTable();
    test::ScriptedKeyboard& keys = program.keys;

    for (const auto& k : SESSION) {
        if (k.size() > 1 && k[0] != '\0') keys.addText(k);
        else keys.add({k});
    }
    Outcome out;
    // Whatever the faults did, the operator can still leave: Esc closes what
    // was left open, Enter ends an entry, X ends the program.
    for (int round = 0; round < 6 && !out.endedByX; ++round) {
        if (round > 0) keys.add({ESC, ESC, ESC, ENTER, "x"});
        out.endedByX = !program.run();
    }
    out.table = program.state().table;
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

}  // namespace
}  // namespace paragon
