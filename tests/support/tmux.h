// tmux.h - a real terminal for the tests: a detached tmux server of its own
// (one socket per session, no user configuration) running one command in a
// pane, with keys sent and the screen read back. The end-to-end tests run
// the programs in it; the terminal tests run their own driver in it.
#pragma once

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include "support/waiting.h"

namespace paragon::test {

inline std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

// What the command writes on its standard output.
inline std::string runCapture(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    ::pclose(p);
    return out;
}

// Characters col..col+len-1 (1-based) of a UTF-8 line, counted as cells.
inline std::string cells(const std::string& line, int col, int len) {
    std::string out;
    int cell = 0;
    for (std::size_t i = 0; i < line.size();) {
        unsigned char b = static_cast<unsigned char>(line[i]);
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
        ++cell;
        if (cell >= col && cell < col + len) out += line.substr(i, n);
        i += n;
    }
    while (static_cast<int>(out.size()) < len && cell < col + len - 1) {
        out += ' ';
        ++cell;
    }
    return out;
}

inline bool tmuxAvailable() { return runCapture("tmux -V 2>/dev/null").rfind("tmux", 0) == 0; }

class Tmux {
public:
    struct Pane {
        std::string command;      // run by sh as the pane's own process
        bool underShell = false;  // typed into an interactive bash instead, for job control
        int cols = 80;
        int rows = 25;
    };
    // The session is called "t", for arguments that name a target.
    explicit Tmux(const Pane& pane) {
        static std::atomic<int> counter{0};
        socket_ = "paragon-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const std::string session = "-f /dev/null new-session -d -s t -x " + std::to_string(pane.cols) + " -y " +
                                    std::to_string(pane.rows) + " ";
        if (!pane.underShell) {
            tmux(session + shellQuote(pane.command));
            return;
        }
        tmux(session + shellQuote("env PS1='$ ' bash --norc --noprofile -i"));
        tmux("send-keys -t t -l " + shellQuote(pane.command) + " \\; send-keys -t t Enter");
    }
    // Runs `command` with the given TERM and a UTF-8 locale; when it ends the
    // pane shows "EXITED <status>" and stays readable.
    explicit Tmux(const std::string& command, const std::string& term = "xterm-256color", int cols = 80, int rows = 25)
        : Tmux(Pane{
              "export TERM=" + term + " LANG=C.UTF-8 LC_ALL=C.UTF-8; " + command + "; echo \"EXITED $?\"; sleep 30",
              false, cols, rows}) {
        tmux("set-option -g remain-on-exit on");
    }
    ~Tmux() { tmux("kill-server"); }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // Any tmux command on this server; what it printed, errors included.
    // TMUX is unset so that tests run from inside tmux reach their own server.
    std::string tmux(const std::string& arguments) const {
        return runCapture("env -u TMUX tmux -L " + socket_ + " " + arguments + " 2>&1");
    }

    // Keys by tmux name: "F1", "Up", "Escape", "Enter", "BSpace"; type() sends text literally.
    void keys(const std::string& names) const { tmux("send-keys -t t " + names); }
    void type(const std::string& text) const { tmux("send-keys -t t -l " + shellQuote(text)); }
    void resize(int cols, int rows) const {
        tmux("resize-window -t t -x " + std::to_string(cols) + " -y " + std::to_string(rows));
    }

    std::string screen() const { return tmux("capture-pane -p -t t"); }
    std::string screenWithColours() const { return tmux("capture-pane -p -e -t t"); }
    // The pane with the rows that scrolled off its top.
    std::string screenWithHistory() const { return tmux("capture-pane -p -S - -t t"); }
    // A format variable of the pane ("alternate_on", "cursor_flag"...), with its line end.
    std::string format(const std::string& name) const { return tmux("display-message -p -t t '#{" + name + "}'"); }

    // Row r (1-based) of the pane, as UTF-8 text without its line end.
    std::string row(int r) const {
        std::istringstream in(screen());
        std::string line;
        for (int i = 1; std::getline(in, line); ++i)
            if (i == r) return line;
        return "";
    }

    // Polls the screen until ok passes it; false when the limit passed first.
    bool waitFor(const std::function<bool(const std::string&)>& ok,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        return waitUntil([&] { return ok(screen()); }, limit, std::chrono::milliseconds(20));
    }
    bool waitForText(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        return waitFor([&](const std::string& s) { return s.find(text) != std::string::npos; }, limit);
    }

private:
    std::string socket_;
};

}  // namespace paragon::test
