// terminal.h - the real terminal: the presenter of the text screen, the
// keyboard and the bell, all through ncursesw. Every curses call of the
// program sits in terminal.cpp.
//
// The presenter shows the TextScreen grid each time the program is about to
// wait, sending only the cells that changed. Code page 437 is mapped to
// Unicode (cp437.h) so no byte can reach the terminal as a control code; the
// 16 PC colours are mapped to terminal colours. Keys are decoded by ncurses
// (terminfo) and turned into the KEY_IN form (keymap.h). The destructor
// restores the terminal and leaves the last picture on it.
#pragma once

#include <chrono>
#include <string>

#include "devices.h"
#include "screen.h"
#include "signals.h"

namespace paragon::platform {

class Terminal : public Keyboard, public Speaker {
public:
    Terminal(TextScreen& screen, const SignalWatch& signals);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Shows what changed on the screen since the last call.
    void present();

    bool keyWaiting() override;
    bool waitForKey(std::chrono::milliseconds limit) override;
    std::string readKey() override;
    void beep() override;
};

// The standard pause on a real terminal: shows the screen, then sleeps
// (no busy count), watching the termination signals.
class TerminalPauser : public Pauser {
public:
    TerminalPauser(Terminal& terminal, const SignalWatch& signals);
    void pause(std::chrono::milliseconds length) override;

private:
    Terminal& terminal_;
    const SignalWatch& signals_;
};

class SystemClock : public Clock {
public:
    TimeOfDay now() override;  // local time of day
};

}  // namespace paragon::platform
