// program.cpp - start-up, the main error trap and the way out; see program.h.
#include "program.h"

#include <algorithm>
#include <string>

#include "platform/failure.h"
#include "platform/screen_image.h"

namespace paragon::shell {

Program::Program(platform::TextScreen& screen, const Devices& devices, const Settings& settings)
    : screen_(screen), devices_(devices), settings_(settings), state_(screen, devices_, settings_) {}

void Program::startUp() {
    // 1. Clear the screen; no file is open at this point.
    screen_.setColour(7, 0);
    screen_.clear();
    // 2. TAG_CODE is a constant table of the radio layer (radio/commands.h).
    // 3. The radio port was opened by the caller, before the terminal.
    // 4. The memory table, 5. VFO_RATE and 7. the window stack start empty
    //    with the State: no channel, rate 1, no window. The memory table
    //    kept by the last run comes back once the trap is in place.
    // 6. Clear the screen again.
    screen_.clear();
    // 8. A terminal has no border (overscan) colour to set.
}

void Program::run() {
    startUp();
    // 9. From here on every failure goes to the main error trap.
    try {
        // 10. The background picture. A missing or bad image costs a beep.
        platform::loadScreenImage(devices_.files, settings_.screenImagePath, screen_);
    } catch (const platform::Failure& failure) {
        recoverFromFailure(failure, false);
    }
    try {
        // The memory table as the last run read or loaded it, if it kept one.
        state_.memory.restore();
    } catch (const platform::Failure& failure) {
        recoverFromFailure(failure, false);
    }
    // 11. The main loop, for the life of the program.
    mainLoop();
}

void Program::mainLoop() {
    for (;;) {
        try {
            mainPass();
        } catch (const platform::Failure& failure) {
            platform::traceFailure(devices_.trace, "main error trap", failure);
            recoverFromFailure(failure, inTopStatusRead_);
        }
    }
}

void Program::recoverFromFailure(const platform::Failure& failure, bool atTopStatusRead) {
    // One beep; the caller goes on with a new pass. Windows open at the
    // failure stay open, and every other value keeps its state.
    devices_.speaker.beep();
    inTopStatusRead_ = false;
    // A failed status read at the top of a pass means the radio does not
    // answer (time-out, line error, device gone). Asking it again at once
    // would fail again before any key is read, so not even X could end the
    // program; the next pass waits for a key first.
    if (atTopStatusRead) state_.radioSilent = true;
    // The beep alone does not say what went wrong (a port that has gone, a
    // file that cannot be written): the message stays on the notice row
    // until the next key, written straight into the cells so that the
    // cursor and the colour of the teletype output stay as they are.
    std::string text = failureNotice(failure.what(), state_.radioSilent, failure.number() == platform::DEVICE_TIMEOUT);
    if (text.empty()) return;
    const int lead = std::max(0, (platform::TextScreen::COLS - static_cast<int>(text.size())) / 2);
    state_.notice.show(screen_, std::string(static_cast<std::size_t>(lead), ' ') + text, NOTICE_ATTR);
}

void Program::shutDown() {
    // The owners of the port and the terminal close and restore them as the
    // EndProgram unwinds; the last picture stays on the terminal. Of the
    // memory table only what the radio was last read or loaded with is
    // kept (state.h), written when that read or load ended.
    throw platform::EndProgram{};
}

}  // namespace paragon::shell
