// terminal.cpp - the presenter, keyboard and bell on a real terminal
// through ncursesw; see terminal.h. The only file that includes curses.h.
#include "terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "ascii_case.h"
#include "cp437.h"
#include "failure.h"
#include "keymap.h"

namespace {
// The grid's size, taken before curses.h, whose LINES and COLS are the
// terminal's size.
constexpr int GRID_ROWS = paragon::platform::TextScreen::ROWS;
constexpr int GRID_COLS = paragon::platform::TextScreen::COLS;
}  // namespace

// Last, because its macros (clear, erase, refresh, move, timeout, and the
// capability names of term.h) would break ordinary names above.
#include <curses.h>
#include <term.h>

namespace paragon::platform {

static_assert(curses_key::DOWN == KEY_DOWN && curses_key::UP == KEY_UP && curses_key::LEFT == KEY_LEFT &&
                  curses_key::RIGHT == KEY_RIGHT && curses_key::HOME == KEY_HOME &&
                  curses_key::BACKSPACE == KEY_BACKSPACE && curses_key::F0 == KEY_F0 && curses_key::DC == KEY_DC &&
                  curses_key::IC == KEY_IC && curses_key::SF == KEY_SF && curses_key::SR == KEY_SR &&
                  curses_key::NPAGE == KEY_NPAGE && curses_key::PPAGE == KEY_PPAGE && curses_key::ENTER == KEY_ENTER &&
                  curses_key::A1 == KEY_A1 && curses_key::A3 == KEY_A3 && curses_key::C1 == KEY_C1 &&
                  curses_key::C3 == KEY_C3 && curses_key::BTAB == KEY_BTAB && curses_key::END == KEY_END &&
                  curses_key::FIND == KEY_FIND && curses_key::SELECT == KEY_SELECT && curses_key::SDC == KEY_SDC &&
                  curses_key::SEND == KEY_SEND && curses_key::SHOME == KEY_SHOME && curses_key::SIC == KEY_SIC &&
                  curses_key::SLEFT == KEY_SLEFT && curses_key::SNEXT == KEY_SNEXT &&
                  curses_key::SPREVIOUS == KEY_SPREVIOUS && curses_key::SRIGHT == KEY_SRIGHT &&
                  curses_key::MAX == KEY_MAX,
              "keymap.h must carry the curses key codes");

namespace {

bool usable(const char* capability) {
    return capability != nullptr && capability != reinterpret_cast<char*>(-1) && *capability != '\0';
}

// Blanks a string capability of the terminal's description in place (the
// library keeps it where tigetstr points), so the library no longer sends it.
void blankCapability(const char* name) {
    char* text = tigetstr(name);
    if (usable(text)) text[0] = '\0';
}

// Whether the locale the environment names (LC_ALL, else LC_CTYPE, else
// LANG) is a UTF-8 one.
bool localeNamesUtf8() {
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = std::getenv(variable);
        if (name != nullptr && *name != '\0') break;
    }
    if (name == nullptr) return false;
    const std::string lower = asciiLower(name);
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

}  // namespace

PicturePlace picturePlace(int terminalRows, int terminalCols) {
    return PicturePlace{std::max(0, (terminalRows - GRID_ROWS) / 2), std::max(0, (terminalCols - GRID_COLS) / 2)};
}

TerminalCell parkedCursor(int terminalRows, int terminalCols) {
    return TerminalCell{std::max(0, terminalRows - 1), std::max(0, terminalCols - 1)};
}

Terminal::Terminal(TextScreen& screen, const SignalWatch& signals, Palette palette)
    : screen_(screen), signals_(signals), palette_(palette) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
        throw EndProgram{1, "the program runs in a terminal: standard input and output must be one"};

    // Only the character set follows the user's locale: numbers are read and
    // written with a decimal point whatever the locale says. A UTF-8 locale
    // that is named but not installed (common over ssh) still means a UTF-8
    // terminal: the built-in C.UTF-8 then serves.
    if (std::setlocale(LC_CTYPE, "") == nullptr && localeNamesUtf8()) std::setlocale(LC_CTYPE, "C.UTF-8");
    unicode_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    // Ask first, with an error return, so an unknown TERM ends the program
    // through its normal path instead of inside the library.
    const char* type = std::getenv("TERM");
    int error = 0;
    if (type == nullptr || *type == '\0' || setupterm(nullptr, STDOUT_FILENO, &error) != OK)
        throw EndProgram{1, std::string("cannot drive the terminal type \"") + (type ? type : "") +
                                "\" (TERM): no terminfo description"};
    const bool placesCursor = usable(tigetstr("cup"));
    del_curterm(cur_term);
    if (!placesCursor)
        throw EndProgram{1, std::string("the terminal type \"") + type + "\" (TERM) cannot place the cursor"};

    curses_ = newterm(nullptr, stdout, stdin);
    if (curses_ == nullptr) throw EndProgram{1, std::string("cannot take the terminal \"") + type + "\""};
    try {
        // Back to the normal screen at once, and never to the alternate one
        // again (not on resuming after Ctrl-Z, not at the end): the last
        // picture must stay when the program ends, as it does on the PC.
        wrefresh(stdscr);
        char* leaveAlternate = tigetstr("rmcup");
        if (usable(leaveAlternate)) {
            putp(leaveAlternate);
            std::fflush(stdout);
        }
        blankCapability("smcup");
        blankCapability("rmcup");
        clearok(curscr, TRUE);
        // Nor into the application keypad mode: there the keypad sends
        // ESC O p .. ESC O y instead of its digits, which channel numbers are
        // typed with. The arrows then send their normal-mode sequences,
        // which commonKeySequences() teaches the decoder.
        blankCapability("smkx");
        blankCapability("rmkx");

        cbreak();  // not raw: Ctrl-C is SIGINT, Ctrl-Z suspends
        noecho();
        nonl();  // Enter arrives as CR
        keysAsOnThePc();
        intrflush(stdscr, FALSE);
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);
        set_escdelay(25);  // a lone Esc is Esc after 25 ms
        scrollok(stdscr, FALSE);
        leaveok(stdscr, TRUE);
        // vt100 and its kind have no way to hide it: it is parked instead.
        cursorHides_ = curs_set(0) != ERR;
        for (const KeySequence& s : commonKeySequences())
            if (key_defined(s.bytes.c_str()) == 0) define_key(s.bytes.c_str(), s.code);
        setUpColours();
    } catch (...) {
        leaveTerminal();
        throw;
    }
}

void Terminal::keysAsOnThePc() {
    // The other control keys are keys, as on the PC: Ctrl-S and Ctrl-Q must
    // not stop and start the output (an accidental Ctrl-S would freeze the
    // screen), Ctrl-\ must not kill the program without restoring the
    // terminal, and Ctrl-V must not swallow the next key. The library keeps
    // this as the program's mode, also after Ctrl-Z, and puts the shell's
    // mode back on leaving.
    termios mode{};
    if (::tcgetattr(STDIN_FILENO, &mode) != 0) return;
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON);
    mode.c_cc[VQUIT] = _POSIX_VDISABLE;
    mode.c_cc[VLNEXT] = _POSIX_VDISABLE;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0) def_prog_mode();
}

Terminal::~Terminal() {
    try {
        present();  // the picture the program ended with
    } catch (...) {
    }
    leaveTerminal();
}

void Terminal::setUpColours() {
    const bool noColour = noColourAsked(std::getenv("NO_COLOR"));
    colourMode_ = ColourMode::MONOCHROME;
    if (noColour || !has_colors() || start_color() != OK) return;
    // Every pair names both its colours, so the default colours are never
    // used; but with them known the library, on leaving, no longer clears
    // the bottom row to put the default colours back, which would wipe the
    // last row of the picture.
    use_default_colors();
    // Direct colour: the terminfo RGB capability, a flag or a number of bits.
    const bool direct = tigetflag("RGB") > 0 || tigetnum("RGB") > 0;
    const char* type = std::getenv("TERM");
    const bool linuxConsole = type != nullptr && std::strncmp(type, "linux", 5) == 0;
    colourMode_ = colourModeFor(COLORS, COLOR_PAIRS, direct, noColour, linuxConsole);
    // Light grey on black first: the pair that stands in when an 8-colour
    // terminal runs out of pairs.
    if (colourMode_ != ColourMode::MONOCHROME) drawnLook(0x07);
}

const Terminal::Drawn& Terminal::drawnLook(std::uint8_t attr) {
    Drawn& drawn = drawn_[attr];
    if (drawn.known) return drawn;
    const CellLook look = cellLook(attr, colourMode_, palette_);
    drawn.known = true;
    drawn.blank = look.blank;
    attr_t attrs = A_NORMAL;
    if (look.bold) attrs |= A_BOLD;
    if (look.dim) attrs |= A_DIM;
    if (look.reverse) attrs |= A_REVERSE;
    drawn.attrs = static_cast<unsigned>(attrs);
    if (colourMode_ != ColourMode::MONOCHROME) {
        drawn.pair = pairFor(look.fg, look.bg);
        // Out of pairs (all 64 combinations on one screen of an 8-colour
        // terminal, say): light grey on black, made first, keeps the text
        // readable.
        if (drawn.pair == 0) drawn = Drawn{true, 1, A_NORMAL, false};
    }
    return drawn;
}

short Terminal::pairFor(int fg, int bg) {
    for (int i = 0; i < pairsMade_; ++i)
        if (pairColours_[i].fg == fg && pairColours_[i].bg == bg) return static_cast<short>(i + 1);
    // Pair 0 is the terminal's default colours, so the pairs count from 1.
    const int pair = pairsMade_ + 1;
    if (pairsMade_ >= static_cast<int>(pairColours_.size()) || pair >= COLOR_PAIRS ||
        init_extended_pair(pair, fg, bg) != OK)
        return 0;
    pairColours_[pairsMade_++] = PairColours{fg, bg};
    return static_cast<short>(pair);
}

void Terminal::leaveTerminal() {
    if (curses_ == nullptr) return;
    const int height = getmaxy(stdscr);
    const int below = picturePlace(height, getmaxx(stdscr)).top + GRID_ROWS;
    curs_set(1);
    endwin();  // modes back as the shell had them, cursor visible, at the lower left
    // The cursor goes under the picture, so the shell's prompt does not
    // overwrite it: the row below it where the terminal has one, else one
    // new line, which moves the picture up a row.
    char* moveCursor = tigetstr("cup");
    if (height > below && usable(moveCursor))
        putp(tiparm(moveCursor, below, 0));
    else
        std::fputs("\n", stdout);
    std::fflush(stdout);
    delscreen(curses_);
    curses_ = nullptr;
}

void Terminal::followTerminalSize() {
    const bool resized = signals_.takeResized();
    const bool resumed = signals_.takeResumed();
    if (!resized && !resumed) return;
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    // After a resize or Ctrl-Z the terminal may show anything: all again.
    clearok(curscr, TRUE);
    repaintAll_ = true;
}

void Terminal::present() {
    if (curses_ == nullptr) return;
    followTerminalSize();
    const int rows = getmaxy(stdscr);
    const int cols = getmaxx(stdscr);
    if (rows < GRID_ROWS || cols < GRID_COLS) {
        showEnlargeRequest();
        return;
    }
    if (showingRequest_) {
        showingRequest_ = false;
        werase(stdscr);
        repaintAll_ = true;
    }
    const PicturePlace place = picturePlace(rows, cols);
    if (!(place == shownPlace_)) repaintAll_ = true;
    const CursorLook cursor{screen_.cursorVisible(), screen_.cursorRow(), screen_.cursorCol()};
    if (!repaintAll_ && screen_.changeCount() == shownChangeCount_ && cursor == shownCursor_) return;
    if (repaintAll_) drawMargin(place);
    for (int row = 1; row <= GRID_ROWS; ++row) {
        for (int col = 1; col <= GRID_COLS; ++col) {
            Cell now = screen_.cell(row, col);
            Cell& shown = shown_[(row - 1) * GRID_COLS + (col - 1)];
            if (repaintAll_ || !(now == shown)) {
                drawCell(place.top + row - 1, place.left + col - 1, now);
                shown = now;
            }
        }
    }
    shownChangeCount_ = screen_.changeCount();
    shownPlace_ = place;
    showCursor(cursor, place);
    repaintAll_ = false;
    wrefresh(stdscr);
}

void Terminal::drawMargin(PicturePlace place) {
    // Black blanks around the picture, as the PC's border is set to black;
    // without colours, the terminal's own background.
    const int rows = getmaxy(stdscr);
    const int cols = getmaxx(stdscr);
    const Cell blank{' ', 0x00};
    for (int row = 0; row < rows; ++row) {
        const bool pictureRow = row >= place.top && row < place.top + GRID_ROWS;
        for (int col = 0; col < cols; ++col) {
            if (pictureRow && col == place.left) col += GRID_COLS;
            if (col < cols) drawCell(row, col, blank);
        }
    }
}

void Terminal::showCursor(const CursorLook& cursor, PicturePlace place) {
    // Hidden at the main screen and in menus; shown where the operator
    // types. One that cannot be hidden rests where it covers nothing.
    if (cursor.visible) {
        leaveok(stdscr, FALSE);
        wmove(stdscr, place.top + cursor.row - 1, place.left + cursor.col - 1);
    } else if (!cursorHides_) {
        const TerminalCell parked = parkedCursor(getmaxy(stdscr), getmaxx(stdscr));
        leaveok(stdscr, FALSE);
        wmove(stdscr, parked.row, parked.col);
    } else {
        leaveok(stdscr, TRUE);
    }
    if (cursorHides_ && (repaintAll_ || cursor.visible != shownCursor_.visible)) curs_set(cursor.visible ? 1 : 0);
    shownCursor_ = cursor;
}

// row and col: the terminal's cell, 0-based.
void Terminal::drawCell(int row, int col, Cell cell) {
    const Drawn& look = drawnLook(cell.attr);
    const std::uint8_t ch = look.blank ? ' ' : cell.ch;
    const attr_t attrs = static_cast<attr_t>(look.attrs);
    if (unicode_) {
        wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(ch)), L'\0'};
        cchar_t glyph;
        setcchar(&glyph, text, attrs, look.pair, nullptr);
        mvwadd_wch(stdscr, row, col, &glyph);
    } else {
        const char lineKey = cp437ToLineDrawing(ch);
        const chtype glyph =
            lineKey != 0 ? NCURSES_ACS(lineKey) : static_cast<chtype>(static_cast<unsigned char>(cp437ToAscii(ch)));
        mvwaddch(stdscr, row, col, glyph | attrs | COLOR_PAIR(look.pair));
    }
}

void Terminal::showEnlargeRequest() {
    const int rows = getmaxy(stdscr);
    const int cols = getmaxx(stdscr);
    if (showingRequest_ && rows == requestRows_ && cols == requestCols_) return;
    const std::string request = "Please enlarge the terminal to " + std::to_string(GRID_COLS) + " x " +
                                std::to_string(GRID_ROWS) + " (now " + std::to_string(cols) + " x " +
                                std::to_string(rows) + ")";
    werase(stdscr);
    mvwaddnstr(stdscr, 0, 0, request.c_str(), cols);
    wrefresh(stdscr);
    showingRequest_ = true;
    requestRows_ = rows;
    requestCols_ = cols;
    repaintAll_ = true;  // the grid comes back whole once the terminal is large enough
}

void Terminal::takeTypedKeys() {
    if (curses_ == nullptr) return;
    for (;;) {
        wint_t ch = 0;
        const int kind = wget_wch(stdscr, &ch);
        if (kind == ERR) return;
        std::string typed;
        if (kind == KEY_CODE_YES) {
            const int code = static_cast<int>(ch);
            if (code > KEY_MAX) {
                const char* name = keyname(code);
                if (name != nullptr) typed = keyFromExtendedName(name);
            } else {
                // KEY_RESIZE gives nothing: the resize is followed through SIGWINCH.
                typed = keyFromCode(code);
            }
        } else {
            typed = keyFromCharacter(static_cast<char32_t>(ch));
        }
        if (!typed.empty()) typed_.push_back(std::move(typed));
    }
}

bool Terminal::keyWaiting() {
    signals_.check();
    takeTypedKeys();
    return !typed_.empty();
}

bool Terminal::waitForKey(std::chrono::milliseconds limit) {
    present();
    return waitUntil(std::chrono::steady_clock::now() + limit);
}

std::string Terminal::readKey() {
    present();
    waitUntil(std::nullopt);
    std::string key = std::move(typed_.front());
    typed_.pop_front();
    return key;
}

bool Terminal::waitUntil(std::optional<TimePoint> deadline) {
    for (;;) {
        signals_.check();
        takeTypedKeys();
        if (!typed_.empty()) return true;
        int timeoutMs = -1;
        if (deadline) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            timeoutMs = static_cast<int>(std::min<long long>(left.count(), INT_MAX));
        }
        switch (signals_.waitForScreenOrReadable(STDIN_FILENO, timeoutMs, WaitPlace::BETWEEN_EXCHANGES)) {
        case SignalWatch::Wake::SCREEN_EVENT: present(); break;
        case SignalWatch::Wake::TIMED_OUT: takeTypedKeys(); return !typed_.empty();
        case SignalWatch::Wake::READABLE: {
            takeTypedKeys();
            if (!typed_.empty()) return true;
            // Readable and yet no key: when the terminal has hung up, every
            // further wait would return at once. There is nobody left to
            // type, so the program ends as on SIGHUP.
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (::poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)))
                throw EndProgram{128 + SIGHUP, ""};
            break;
        }
        }
    }
}

void Terminal::beep() {
    if (curses_ != nullptr) ::beep();
}

TerminalPauser::TerminalPauser(Terminal& terminal, const SignalWatch& signals)
    : terminal_(terminal), signals_(signals) {}

void TerminalPauser::pause(std::chrono::milliseconds length) {
    const auto deadline = std::chrono::steady_clock::now() + length;
    for (;;) {
        terminal_.present();
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            signals_.check();
            return;
        }
        // Only the signals are watched: keys typed now stay where they are.
        if (signals_.waitForScreenOrReadable(-1, static_cast<int>(std::min<long long>(left.count(), INT_MAX)),
                                             WaitPlace::MID_EXCHANGE) == SignalWatch::Wake::TIMED_OUT)
            return;
    }
}

TimeOfDay SystemClock::now() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return TimeOfDay{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)};
}

}  // namespace paragon::platform
