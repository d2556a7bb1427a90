// terminal.h - the real terminal: the presenter of the text screen, the
// keyboard and the bell, all through ncursesw. Every curses call of the
// program sits in terminal.cpp.
//
// The presenter shows the TextScreen grid each time the program is about to
// wait, sending only the cells that changed. Code page 437 is mapped to
// Unicode (cp437.h) so no byte can reach the terminal as a control code;
// without a UTF-8 locale the line-drawing set and ASCII stand in. The 16 PC
// colours are mapped to terminal colours: 16-colour terminals show the bright
// foregrounds as colours 8..15, others as bold. The attribute's top bit
// (blink on the PC) is shown as a bright background where the terminal has
// 16 colours, because the window colours use it for their light backgrounds
// (backgrounds 8..15) and blinking text is hard to read; elsewhere the plain
// background is shown. A terminal smaller than 80 x 25 shows a request to
// enlarge it instead, until it is resized.
//
// The PC's border (overscan) colour has no counterpart on a terminal, so
// setting it is left out; a terminal's margin is the terminal's own.
//
// Keys are decoded by ncurses (terminfo, plus the sequences of the common
// terminals) and turned into the KEY_IN form (keymap.h); keys typed while the
// program is busy wait in the type-ahead, in order. The keypad is left in its
// numeric mode, so its digits type digits. The terminal runs in cbreak mode,
// so Ctrl-C is SIGINT (the normal way out, signals.h) and Ctrl-Z suspends;
// after resuming or a resize the whole screen is drawn again. Ctrl-S, Ctrl-Q,
// Ctrl-\ and Ctrl-V are keys, as on the PC, not terminal controls.
//
// The program draws on the terminal's normal screen, not the alternate one.
// The cursor is hidden, as the PC program runs with it off, except where the
// screen says it is shown: at a line entry, where the operator types. The destructor
// restores the terminal's modes and leaves the last picture on it, with the
// cursor below it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "devices.h"
#include "screen.h"
#include "signals.h"

struct screen;  // the curses terminal handle (SCREEN)

namespace paragon::platform {

class Terminal : public Keyboard, public Speaker {
public:
    // Takes the terminal on standard input and output. Throws EndProgram
    // with a message when they are not a terminal curses can drive.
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

    // How the colours are shown: 16 (bright colours), 8 (bold for bright
    // foregrounds) or 0 (no colour: bold and reverse video).
    int colourDepth() const { return colourDepth_; }
    bool unicode() const { return unicode_; }

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct CursorLook {
        bool visible = false;
        int row = 1;
        int col = 1;
        bool operator==(const CursorLook&) const = default;
    };
    bool waitUntil(std::optional<TimePoint> deadline);
    void takeTypedKeys();
    void keysAsOnThePc();
    void setUpColours();
    void followTerminalSize();
    void drawCell(int row, int col, Cell cell);
    void showEnlargeRequest();
    void showCursor(const CursorLook& cursor);
    void leaveTerminal();

    TextScreen& screen_;
    const SignalWatch& signals_;
    ::screen* curses_ = nullptr;
    bool unicode_ = false;
    int colourDepth_ = 0;
    // 8 colours: the colour pair of each foreground/background combination,
    // made when it is first shown (0: none yet), because such terminals
    // often have fewer pairs (64, one of them the default) than there are
    // combinations with bold.
    std::array<short, 64> pairOf8_{};
    short nextPair8_ = 1;
    std::deque<std::string> typed_;
    // What the terminal shows now, to send only the cells that changed.
    std::array<Cell, TextScreen::ROWS * TextScreen::COLS> shown_{};
    std::uint64_t shownChangeCount_ = 0;
    CursorLook shownCursor_{};
    bool repaintAll_ = true;
    bool showingRequest_ = false;
    int requestRows_ = 0;
    int requestCols_ = 0;
};

// The standard pause on a real terminal: shows the screen, then sleeps
// (no busy count), watching the termination signals. Keys typed meanwhile
// stay in the type-ahead.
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
    std::chrono::steady_clock::time_point steadyNow() override { return std::chrono::steady_clock::now(); }
};

}  // namespace paragon::platform
