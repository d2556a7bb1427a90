// background_program.h - a program the end-to-end tests run beside them (a
// simulated radio, `paragon serve`): started with its arguments and its
// environment, nothing on its standard input, its standard output and error
// in a log file the test reads, and ended by a signal whose outcome the
// test can judge. Whatever way the test ends, the program does not outlive
// it.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/program_log.h"
#include "support/temp_dir.h"
#include "support/waiting.h"

namespace paragon::test {

// Variables set for the program (none: taken out of its environment).
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

class BackgroundProgram {
public:
    // args[0] is the program's path; the directory "" is the test's own.
    BackgroundProgram(std::vector<std::string> args, std::string log, const Environment& env = {},
                      const std::string& directory = "")
        : log_(std::move(log)) {
        pid_ = ::fork();
        if (pid_ == 0) {
            for (const auto& [name, value] : env) {
                if (value)
                    ::setenv(name.c_str(), value->c_str(), 1);
                else
                    ::unsetenv(name.c_str());
            }
            if (!directory.empty() && ::chdir(directory.c_str()) != 0) std::_Exit(126);
            if (std::freopen("/dev/null", "r", stdin) == nullptr) std::_Exit(126);
            if (std::freopen(log_.c_str(), "w", stdout) == nullptr) std::_Exit(126);
            ::dup2(::fileno(stdout), 2);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            std::_Exit(127);
        }
    }
    ~BackgroundProgram() {
        if (pid_ <= 0) return;
        end(SIGTERM);
        if (pid_ > 0) {  // it did not end in time
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    const std::string& log() const { return log_; }
    std::string logText() const { return readFile(log_); }
    pid_t pid() const { return pid_; }

    // Whether the log holds the text `times` times within the limit.
    bool logged(const std::string& text, int times = 1,
                std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        return waitUntil([&] { return occurrences(logText(), text) >= times; }, limit);
    }
    // The ports reported within the limit: the rigctl server's, and the
    // browser remote's as well when `web`; what was reported (0 for the
    // rest) when the limit passed first.
    ReportedPorts ports(bool web = false, std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        ReportedPorts p;
        waitUntil(
            [&] {
                p = reportedPorts(logText());
                return p.rig != 0 && (!web || p.web != 0);
            },
            limit);
        return p;
    }

    // Sends the signal and waits up to the limit for the end: the exit
    // status, 128 and the signal's number for an end by a signal; none when
    // it had ended already (the signal did not end it) or did not end in
    // time.
    std::optional<int> end(int signal = SIGTERM, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        if (pid_ <= 0) return std::nullopt;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return std::nullopt;
        }
        ::kill(pid_, signal);
        const bool ended =
            waitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit, std::chrono::milliseconds(10));
        if (!ended) return std::nullopt;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    std::string log_;
    pid_t pid_ = -1;
};

}  // namespace paragon::test
