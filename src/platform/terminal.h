// terminal.h - the real terminal: the presenter of the text screen, the
// keyboard and the bell, all through ncursesw. Every curses call of the
// program sits in terminal.cpp.
//
// The presenter shows the TextScreen grid each time the program is about to
// wait, sending only the cells that changed. Code page 437 is mapped to
// Unicode (cp437.h) so no byte can reach the terminal as a control code;
// without a UTF-8 locale the line-drawing set and ASCII stand in.
//
// Colours are cellLook's (cell_colours.h), in the palette the program was
// given, for the terminal's colour mode.
//
// In a terminal larger than 80 x 25 the picture is centred (picturePlace)
// with the margin in black; a terminal smaller than 80 x 25 shows a request
// to enlarge it instead, until it is resized. The PC's border (overscan)
// colour has no counterpart on a terminal; the black margin stands for it.
//
// Keys are decoded by ncurses (terminfo, plus the sequences of the common
// terminals) and turned into the KEY_IN form (keymap.h); keys typed while the
// program is busy wait in the type-ahead, in order. The keypad is left in its
// numeric mode, so its digits type digits. The terminal runs in cbreak mode,
// so Ctrl-C is SIGINT (the normal way out, signals.h) and Ctrl-Z suspends;
// after resuming or a resize the whole screen is drawn again (and centred
// anew). Ctrl-S, Ctrl-Q, Ctrl-\ and Ctrl-V are keys, as on the PC, not
// terminal controls.
//
// The program draws on the terminal's normal screen, not the alternate one.
// The cursor is hidden, as the PC program runs with it off, except where the
// screen says it is shown: at a line entry, where the operator types. A
// terminal that cannot hide it (vt100) gets it parked on its own last cell
// (parkedCursor), where it covers nothing. The destructor restores the
// terminal's modes and leaves the last picture on it, with the cursor below
// it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "cell_colours.h"
#include "devices.h"
#include "screen.h"
#include "signals.h"

struct screen;  // the curses terminal handle (SCREEN)

namespace paragon::platform {

// ------------------------------------------------------------ the pure part
// What the presenter decides without a terminal, so tests can ask it.

// Where the 80 x 25 picture stands in a terminal of this size: the rows and
// columns of margin above and left of it (0-based), centred, the odd row or
// column going below and right. 0 where the terminal is not larger.
struct PicturePlace {
    int top = 0;
    int left = 0;
    bool operator==(const PicturePlace&) const = default;
};
PicturePlace picturePlace(int terminalRows, int terminalCols);

// Where a cursor that cannot be hidden rests while the screen says it is
// off (0-based terminal cell): the terminal's bottom-right cell. In a larger
// terminal that is margin; at exactly 80 x 25 it is the picture's cell
// (25, 80), which every screen leaves blank: the main screen image's bottom
// line ends before it, the main screen's notice row is row 24, and the
// memory screens write nothing on row 25.
struct TerminalCell {
    int row = 0;
    int col = 0;
    bool operator==(const TerminalCell&) const = default;
};
TerminalCell parkedCursor(int terminalRows, int terminalCols);

// ------------------------------------------------------------ the terminal

class Terminal : public Keyboard, public Speaker {
public:
    // Takes the terminal on standard input and output, to show the screen
    // in the palette given. Throws EndProgram with a message when they are
    // not a terminal curses can drive.
    Terminal(TextScreen& screen, const SignalWatch& signals, Palette palette = Palette::LEGIBLE);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Shows what changed on the screen since the last call.
    void present();

    bool keyWaiting() override;
    bool waitForKey(std::chrono::milliseconds limit) override;
    std::string readKey() override;
    void beep() override;

    ColourMode colourMode() const { return colourMode_; }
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
    struct Drawn;
    void setUpColours();
    void followTerminalSize();
    const Drawn& drawnLook(std::uint8_t attr);
    short pairFor(int fg, int bg);
    void drawCell(int row, int col, Cell cell);
    void drawMargin(PicturePlace place);
    void showEnlargeRequest();
    void showCursor(const CursorLook& cursor, PicturePlace place);
    void leaveTerminal();

    TextScreen& screen_;
    const SignalWatch& signals_;
    ::screen* curses_ = nullptr;
    bool unicode_ = false;
    Palette palette_;
    ColourMode colourMode_ = ColourMode::MONOCHROME;
    bool cursorHides_ = true;
    // How each of the 256 attributes is drawn, worked out when it is first
    // shown. The colour pairs are made then too, one per foreground and
    // background the terminal is sent, because 8-colour terminals often
    // have fewer pairs (64, one of them the default) than there are
    // attributes.
    struct Drawn {
        bool known = false;
        short pair = 0;
        unsigned attrs = 0;  // the curses attributes (attr_t)
        bool blank = false;
    };
    std::array<Drawn, 256> drawn_{};
    struct PairColours {
        int fg;
        int bg;
    };
    std::array<PairColours, 256> pairColours_{};  // pair n is pairColours_[n - 1]
    int pairsMade_ = 0;
    PicturePlace shownPlace_{};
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
    std::chrono::system_clock::time_point wallNow() override { return std::chrono::system_clock::now(); }
};

}  // namespace paragon::platform
