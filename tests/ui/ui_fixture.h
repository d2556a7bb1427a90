// ui_fixture.h - what the window and pop-up tests share: a screen filled
// with a pattern that tells every cell apart, scripted keys, a radio port
// that acknowledges everything, and the pop-up context over them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "radio/link.h"
#include "radio/status.h"
#include "support/fakes.h"
#include "support/status_values.h"
#include "ui/fields.h"
#include "ui/line_entry.h"
#include "ui/menu.h"
#include "ui/popups.h"
#include "ui/windows.h"

namespace paragon::test {

namespace key = platform::key;

inline const std::string ESC(1, key::ESC);
inline const std::string ENTER(1, key::ENTER);
inline const std::string BACKSPACE(1, key::BACKSPACE);
inline const std::string UP = key::extended(key::SCAN_UP);
inline const std::string DOWN = key::extended(key::SCAN_DOWN);
inline const std::string LEFT = key::extended(key::SCAN_LEFT);
inline const std::string RIGHT = key::extended(key::SCAN_RIGHT);

// Every cell different from its neighbours in character and attribute.
inline void fillPattern(platform::TextScreen& screen) {
    for (int r = 1; r <= platform::TextScreen::ROWS; ++r)
        for (int c = 1; c <= platform::TextScreen::COLS; ++c)
            screen.setCell(r, c,
                           platform::Cell{static_cast<std::uint8_t>(33 + (r * 7 + c) % 90),
                                          static_cast<std::uint8_t>((r * 3 + c) % 256)});
}

// Keys split into single characters, for typed text.
inline std::vector<std::string> chars(std::string_view text) {
    std::vector<std::string> out;
    for (char c : text) out.emplace_back(1, c);
    return out;
}

// Key lists joined: chars("14") + std::vector{ENTER}.
inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct UiFixture : ::testing::Test {
    platform::TextScreen screen;
    ScriptedKeyboard keyboard;
    ScriptedPort port;
    CountingPauser pauser;
    radio::Link link{port, screen, pauser, std::chrono::milliseconds(0)};
    radio::Status status;
    std::unique_ptr<ui::WindowStack> windows = std::make_unique<ui::WindowStack>();
    ui::PopupContext ctx{screen, keyboard, *windows, link, status};

    UiFixture() { test::setSelection(status, "A"); }

    // Runs fn with the keys; true when it returned, false when it was still
    // waiting for a key once they were used up (its window still shown).
    template <class Fn>
    bool runWithKeys(std::vector<std::string> keys, Fn fn) {
        keyboard.add(std::move(keys));
        try {
            fn();
            return true;
        } catch (const ScriptExhausted&) {
            return false;
        }
    }

    // The item whose arrow marker (205 16) shows in a menu window, 0 if none.
    int markedItem(int top, int itemCount, int markerCol) const {
        int found = 0;
        for (int i = 1; i <= itemCount; ++i) {
            if (screen.cell(top + i, markerCol).ch == 205 && screen.cell(top + i, markerCol + 1).ch == 16) {
                EXPECT_EQ(found, 0) << "two markers";
                found = i;
            }
        }
        return found;
    }
};

}  // namespace paragon::test
