// memory_fixture.h - what the memory tests share: one program instance's
// pieces over fakes (scripted keys, a port that acknowledges everything, a
// pause that notes where it falls among the commands, a keyboard that keeps
// a copy of the screen at every key it hands out), a temporary directory as
// drive A..D, and the memory context over them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "memory/store.h"
#include "memory/table.h"
#include "memory_screens/popup.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "radio/link.h"
#include "radio/status.h"
#include "support/fakes.h"
#include "support/status_values.h"
#include "support/temp_dir.h"
#include "ui/popups.h"
#include "ui/windows.h"

namespace paragon::test {

namespace key = platform::key;
inline const std::string ENTER(1, key::ENTER);
inline const std::string ESC(1, key::ESC);

inline constexpr const char* PAUSE = "<pause>";

// Each pause is noted as the number of commands written before it, so a test
// sees the commands and the pauses as one sequence.
class PlacingPauser : public platform::Pauser {
public:
    explicit PlacingPauser(const ScriptedPort& port) : port_(port) {}
    void pause(std::chrono::milliseconds) override { at.push_back(port_.commands().size()); }
    std::vector<std::size_t> at;

private:
    const ScriptedPort& port_;
};

// Runs a test's check at every pause: what stands on the screen while the
// operator is given time to read it.
struct WatchingPauser : platform::Pauser {
    std::function<void()> onPause = [] {};
    void pause(std::chrono::milliseconds) override { onPause(); }
};

// Keeps a copy of the screen each time a key is taken: what the operator saw
// when pressing it.
class WatchingKeyboard : public platform::Keyboard {
public:
    explicit WatchingKeyboard(const platform::TextScreen& screen) : screen_(screen) {}
    bool keyWaiting() override { return keys.keyWaiting(); }
    bool waitForKey(std::chrono::milliseconds limit) override { return keys.waitForKey(limit); }
    std::string readKey() override {
        seen.push_back(screen_);
        return keys.readKey();
    }
    ScriptedKeyboard keys;
    std::vector<platform::TextScreen> seen;

private:
    const platform::TextScreen& screen_;
};

// Keys split into single characters, for typed text; "|" stands for Enter
// and "^" for Esc.
inline std::vector<std::string> typed(std::string_view text) {
    std::vector<std::string> out;
    for (char c : text) out.push_back(c == '|' ? ENTER : c == '^' ? ESC : std::string(1, c));
    return out;
}

// A channel as the radio reports it: 14.25000 MHz, USB, 2.4 kHz, tag "NET".
inline memory::MemoryChannel radioChannel() { return {" 1 4", " 2 5 0 0 0", "NET    ", "USB", "2.4"}; }

struct MemoryFixture : ::testing::Test {
    platform::TextScreen screen;
    WatchingKeyboard keyboard{screen};
    ScriptedPort port;
    PlacingPauser pauser{port};
    radio::Link link{port, screen, pauser, std::chrono::milliseconds(0)};
    radio::Status status;
    std::unique_ptr<ui::WindowStack> windows = std::make_unique<ui::WindowStack>();
    ui::PopupContext ui{screen, keyboard, *windows, link, status};
    FixedClock storeClock;
    memory::MemoryStore store{storeClock};  // the program's one table
    const memory::MemoryTable& table = store.table();
    platform::DiskFiles disk;
    test::TempDir temp{"memory"};
    std::filesystem::path dir = temp.path();
    memory::DriveMap drives;
    memory::MemoryContext ctx{ui, store, disk, drives, ""};

    MemoryFixture() {
        test::setSelection(status, "A");
        for (auto& d : drives.directory) d = dir.string();
    }

    // Runs fn with the keys; true when it returned, false when it still
    // wanted a key once they were used up.
    template <class Fn>
    bool runWithKeys(const std::vector<std::string>& keys, Fn fn) {
        keyboard.keys.add(keys);
        try {
            fn();
            return true;
        } catch (const ScriptExhausted&) {
            return false;
        }
    }

    // The commands written, with PAUSE where each pause fell.
    std::vector<std::string> sequence() const {
        std::vector<std::string> cmds = port.commands();
        std::vector<std::string> out;
        std::size_t p = 0;
        for (std::size_t i = 0; i <= cmds.size(); ++i) {
            while (p < pauser.at.size() && pauser.at[p] == i) {
                out.push_back(PAUSE);
                ++p;
            }
            if (i < cmds.size()) out.push_back(cmds[i]);
        }
        return out;
    }

    static std::string bytesOf(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
};

// The text of a row of a screen, blanks at the end dropped.
inline std::string trimmedRow(const platform::TextScreen& s, int row) {
    std::string text = s.rowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace paragon::test
