// main_loop.cpp - the main loop's pass, the wait for a key and the key table
// of the main screen; see program.h.
//
// Each pass paints the status (one complete status read), waits for one key
// with the clock running, and acts on it. Whatever the key did, the next
// pass reads the radio again, so the screen always shows the radio's state
// after the operator's last action. While the loop waits, the radio is not
// asked anything.
#include <algorithm>
#include <chrono>
#include <optional>

#include "main_screen.h"
#include "memory_screens/popup.h"
#include "program.h"
#include "radio/commands.h"
#include "ui/popups.h"

namespace paragon::shell {

namespace key = platform::key;

void Program::mainPass() {
    paintTop();
    std::string pressed = waitForKey();
    // After a silent radio, the key decides: X ends, anything else is acted
    // on and the pass after it asks the radio again. Either way the notice
    // has been read: the picture comes back under it before the key acts, so
    // a window the key opens or closes saves and restores the picture.
    state_.radioSilent = false;
    state_.notice.hide(screen_);
    dispatchKey(pressed);
}

void Program::paintTop() {
    paintClientCount(screen_, state_.networkClients, state_.clientsField);
    if (state_.radioSilent) {
        // The notice the failure put up stays; the fields show the last values.
        writeVersion(screen_);
        paintFields(screen_, state_.status, state_.splitMark);
        return;
    }
    inTopStatusRead_ = true;
    paintStatus(screen_, state_.link, state_.status, state_.splitMark);
    inTopStatusRead_ = false;
}

bool Program::showNewStatus() {
    if (!atMainScreen() || state_.radioSilent) return false;
    paintFields(screen_, state_.status, state_.splitMark);
    return true;
}

bool Program::showClientCount(std::size_t clients) {
    state_.networkClients = clients;
    if (!atMainScreen()) return false;
    paintClientCount(screen_, clients, state_.clientsField);
    return true;
}

std::string Program::waitForKey() {
    struct AtMain {
        bool& flag;
        explicit AtMain(bool& f) : flag(f) { flag = true; }
        ~AtMain() { flag = false; }
    } atMain(waitingAtMain_);
    // A key already waiting is taken at once. Otherwise the clock is drawn and
    // the program sleeps until a key comes or the shown minute may have
    // changed, rather than drawing it over and over.
    while (!devices_.keyboard.keyWaiting()) {
        drawClock(screen_, devices_.clock);
        // A client may have come or gone while the pass read the radio.
        if (atMainScreen()) paintClientCount(screen_, state_.networkClients, state_.clientsField);
        int secondsLeft = 60 - std::clamp(devices_.clock.now().second, 0, 59);
        devices_.keyboard.waitForKey(std::chrono::milliseconds(secondsLeft * 1000 + 20));
    }
    return devices_.keyboard.readKey();
}

void Program::repeat(char command, int times) {
    const std::string text(1, command);
    for (int i = 0; i < times; ++i) state_.link.sendCommand(text);
}

void Program::keyDigit(char digit) {
    // On a memory channel the radio waits for the second digit the operator
    // types: nobody else may send between the two.
    std::optional<radio::LineHold> hold;
    if (state_.status.inMemoryMode()) hold.emplace(state_.link);
    state_.link.sendCommand(std::string(1, digit));
    if (!state_.status.inMemoryMode()) return;
    // On a memory channel the radio wants two digits: every other key typed
    // before the second digit is thrown away, without the clock and without
    // a word to the radio.
    for (;;) {
        std::string next = devices_.keyboard.readKey();
        if (next.size() == 1 && next[0] >= '0' && next[0] <= '9') {
            state_.link.sendCommand(next);
            return;
        }
    }
}

// The browser remote's address and token in a window, until any key: what
// a new browser needs to pair. Nothing goes to the radio meanwhile.
void Program::showWebPairing() {
    const std::vector<std::string> lines = settings_.webPairing();
    const ui::WindowLayout layout{.topRow = 8,
                                  .leftColumn = 2,
                                  .height = static_cast<int>(lines.size()) + 4,
                                  .width = 76,
                                  .textAttr = ui::colourAttr(15, 1),
                                  .frameAttr = ui::colourAttr(11, 1)};
    if (!ui::openWindow(screen_, state_.windows, layout)) return;
    for (std::size_t i = 0; i < lines.size(); ++i)
        ui::writeInWindow(screen_, state_.windows, static_cast<int>(i) + 1, 2, lines[i].substr(0, 72));
    ui::writeInWindow(screen_, state_.windows, static_cast<int>(lines.size()) + 2, 2, "ANY KEY CLOSES");
    devices_.keyboard.readKey();
    ui::closeWindow(screen_, state_.windows);
}

void Program::dispatchKey(const std::string& pressed) {
    ui::PopupContext popup{screen_, devices_.keyboard, state_.windows, state_.link, state_.status};

    // The rules are tried in this order; the first that matches acts.
    if (pressed == std::string(1, key::ESC) && state_.windows.windowCount > 0) {
        ui::closeWindow(screen_, state_.windows);
        return;
    }
    if (pressed == std::string(1, key::ENTER)) return;  // a refresh
    if (pressed == "X" || pressed == "x") shutDown();

    if (pressed.size() == 2 && pressed[0] == '\0') {
        switch (static_cast<unsigned char>(pressed[1])) {
        case key::SCAN_F1 + 0: ui::openFrequencyPopup(popup); return;
        case key::SCAN_F1 + 1: ui::openModePopup(popup); return;
        case key::SCAN_F1 + 2: ui::openFilterPopup(popup); return;
        case key::SCAN_F1 + 3: ui::openRatePopup(popup, state_.VFO_RATE); return;
        case key::SCAN_F1 + 4: ui::openAuxDisplayPopup(popup); return;
        case key::SCAN_F1 + 5: ui::openVfoPopup(popup); return;
        case key::SCAN_F1 + 6: {
            memory::MemoryContext mem{
                popup, state_.memory, devices_.files, settings_.drives, settings_.screenImagePath, &devices_.clock};
            memory::openMemoryPopup(mem);
            return;
        }
        case key::SCAN_F1 + 7: ui::openAuxFunctionsPopup(popup); return;
        case key::SCAN_LEFT: repeat(radio::cmd::TUNE_DOWN, state_.VFO_RATE); return;
        case key::SCAN_RIGHT:
            // In memory mode the arrow steps channels, one at a time: the
            // rate goes back to 1 and stays so until F4 sets another.
            if (state_.status.inMemoryMode()) state_.VFO_RATE = 1;
            repeat(radio::cmd::TUNE_UP, state_.VFO_RATE);
            return;
        case key::SCAN_UP: repeat(radio::cmd::STEP_UP, 1); return;
        case key::SCAN_DOWN: repeat(radio::cmd::STEP_DOWN, 1); return;
        default: return;  // F9, F10, Home, PgUp, ...: a refresh
        }
    }
    if (pressed.size() == 1 && pressed[0] >= '0' && pressed[0] <= '9') {
        keyDigit(pressed[0]);
        return;
    }
    if ((pressed == "w" || pressed == "W") && settings_.webPairing) {
        showWebPairing();
        return;
    }
    if (pressed == "v" || pressed == "V") {
        repeat(radio::cmd::VOICE, 1);
        state_.link.standardPause();  // the radio speaks before the next request
        return;
    }
    // Every other key, Esc with no window open included: a refresh.
}

}  // namespace paragon::shell
