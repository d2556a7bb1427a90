// What the network server sees of the full screen: the client count and a
// client's status read are painted at the main screen at once, and left
// for the next pass while a pop-up is open; the second digit of a memory
// channel holds the line.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/files.h"
#include "shell/main_screen.h"
#include "shell/program.h"
#include "support/fakes.h"

namespace paragon {
namespace {

using platform::key::function;

// Scripted keys that run the test's hook as each key is taken, where the
// server's callbacks would come: in the wait for that key.
class HookedKeyboard : public test::ScriptedKeyboard {
public:
    std::function<void(int)> onKey;  // with the number of the key, from 1
    std::string readKey() override {
        if (left() > 0 && onKey) onKey(++taken_);
        return ScriptedKeyboard::readKey();
    }

private:
    int taken_ = 0;
};

struct Viewed {
    HookedKeyboard keys;
    test::ScriptedPort port;
    test::FixedClock clock;
    test::CountingSpeaker speaker;
    test::CountingPauser pauser;
    platform::DiskFiles files;
    platform::TextScreen screen;
    shell::Settings settings;
    std::unique_ptr<shell::Program> program;

    explicit Viewed(std::uint8_t selection = 0x08) {
        test::FrameFields fields;
        fields.selection = selection;
        port.frame = test::makeFrame(fields);
        settings.screenImagePath = "/nonexistent/paragon.bsv";
        program = std::make_unique<shell::Program>(screen, shell::Devices{keys, port, clock, speaker, pauser, files},
                                                   settings);
    }
    void run() {
        try {
            program->run();
        } catch (const test::ScriptExhausted&) {
        }
    }
    std::string cells(int row, int col, int n) const {
        std::string out;
        for (int c = col; c < col + n; ++c) out += static_cast<char>(screen.cell(row, c).ch);
        return out;
    }
};

TEST(NetworkView, TheClientCountShowsAtTheMainScreenAndWaitsForThePassInAPopUp) {
    Viewed v;
    std::vector<std::string> seen;
    std::vector<bool> painted;
    v.keys.add({std::string(1, platform::key::ENTER), function(2), std::string(1, platform::key::ESC),
                std::string(1, platform::key::ENTER)});
    v.keys.onKey = [&](int n) {
        auto& p = *v.program;
        if (n == 1) {
            // The picture's own cell where the field goes.
            v.screen.setCell(ui::CLIENTS_FIELD.row, ui::CLIENTS_FIELD.col, platform::Cell{'P', 0x07});
            painted.push_back(p.showClientCount(2));
        } else if (n == 3) {
            // In the mode menu: a client leaves.
            painted.push_back(p.showClientCount(0));
        }
        seen.push_back(v.cells(ui::CLIENTS_FIELD.row, ui::CLIENTS_FIELD.col, ui::CLIENTS_FIELD.width));
    };
    v.run();
    EXPECT_EQ(painted, (std::vector<bool>{true, false}));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "NETWORK CLIENTS 2 ");
    EXPECT_EQ(seen[2], "NETWORK CLIENTS 2 ") << "left alone while the pop-up is open";
    EXPECT_EQ(seen[3].substr(0, 1), "P") << "the pass after the pop-up gives the picture back";
}

TEST(NetworkView, AClientsStatusReadRepaintsOnlyAtTheMainScreen) {
    Viewed v;
    std::vector<bool> painted;
    std::vector<std::string> frequency;
    v.keys.add({std::string(1, platform::key::ENTER), function(2), std::string(1, platform::key::ESC)});
    v.keys.onKey = [&](int n) {
        auto& state = v.program->state();
        test::FrameFields fields;
        if (n == 2) return;  // F2 itself, at the main screen
        fields.digits = n == 1 ? "0707400" : "0353000";
        v.port.frame = test::makeFrame(fields);
        radio::readCompleteStatus(state.link, state.status);  // as the server would
        painted.push_back(v.program->showNewStatus());
        frequency.push_back(v.cells(5, 42, 16));
    };
    v.run();
    EXPECT_EQ(painted, (std::vector<bool>{true, false}));
    EXPECT_EQ(frequency[0], "   7 . 0 7 4 0 0");
    EXPECT_EQ(frequency[1], "   7 . 0 7 4 0 0") << "the mode menu is open: the fields wait";
}

TEST(NetworkView, TheSecondDigitOfAMemoryChannelHoldsTheLine) {
    Viewed v(0x01);  // memory mode
    std::vector<bool> held;
    v.keys.add({"4", "2", std::string(1, platform::key::ENTER)});
    v.keys.onKey = [&](int) { held.push_back(v.program->state().link.held()); };
    v.run();
    EXPECT_EQ(held, (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace paragon
