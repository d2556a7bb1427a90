// tmux.h - a real terminal for end-to-end tests: a detached tmux server of
// its own (one socket per session, no user configuration) running one
// command in an 80 x 25 pane, with keys sent and the screen read back.
#pragma once

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace paragon::test {

inline std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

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

class Tmux {
public:
    // Starts `command` (run by sh) in a new session with the given TERM.
    explicit Tmux(const std::string& command, const std::string& term = "xterm-256color", int cols = 80,
                  int rows = 25) {
        static std::atomic<int> counter{0};
        socket_ = "paragon-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        std::string start = tmux() + " -f /dev/null new-session -d -x " + std::to_string(cols) + " -y " +
                            std::to_string(rows) + " " +
                            shellQuote("export TERM=" + term + " LANG=C.UTF-8 LC_ALL=C.UTF-8; " + command +
                                       "; echo \"EXITED $?\"; sleep 30");
        std::system((start + " >/dev/null 2>&1").c_str());
        std::system((tmux() + " set-option -g remain-on-exit on >/dev/null 2>&1").c_str());
    }
    ~Tmux() { std::system((tmux() + " kill-server >/dev/null 2>&1").c_str()); }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // Keys by tmux name: "F1", "Up", "Escape", "Enter", "BSpace", or text with literal=true.
    void keys(const std::string& names) { std::system((tmux() + " send-keys " + names + " >/dev/null 2>&1").c_str()); }
    void type(const std::string& text) {
        std::system((tmux() + " send-keys -l " + shellQuote(text) + " >/dev/null 2>&1").c_str());
    }
    void resize(int cols, int rows) {
        std::system((tmux() + " resize-window -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
                     " >/dev/null 2>&1").c_str());
    }

    std::string screen() { return runCapture(tmux() + " capture-pane -p"); }
    std::string screenWithColours() { return runCapture(tmux() + " capture-pane -p -e"); }

    // Row r (1-based) of the pane, as UTF-8 text without its line end.
    std::string row(int r) {
        std::istringstream in(screen());
        std::string line;
        for (int i = 1; std::getline(in, line); ++i)
            if (i == r) return line;
        return "";
    }

    bool waitFor(const std::function<bool(const std::string&)>& ok,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (ok(screen())) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    bool waitForText(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return waitFor([&](const std::string& s) { return s.find(text) != std::string::npos; }, limit);
    }

private:
    std::string tmux() const { return "tmux -L " + socket_; }
    std::string socket_;
};

}  // namespace paragon::test
