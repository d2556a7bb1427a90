// process_state.h - another process's state as /proc tells it, for tests
// that signal a process they did not start themselves (a simulated radio or
// a program run by a shell) and must know the signal has taken effect: that
// it has stopped, or that it has ended and so closed its descriptors.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>

#include "support/waiting.h"

namespace paragon::test {

// The state letter of /proc/PID/stat ('S', 'R', 'T' stopped, 'Z' zombie...);
// '\0' when there is no such process.
inline char processState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return '\0';
    // The command name in parentheses may hold anything; the state follows
    // the last closing one.
    const auto close = stat.rfind(") ");
    return close == std::string::npos || close + 2 >= stat.size() ? '\0' : stat[close + 2];
}

// Whether the process reaches the state within the limit.
inline bool waitForProcess(pid_t pid, bool (*reached)(char), std::chrono::milliseconds limit) {
    return waitUntil([&] { return reached(processState(pid)); }, limit, std::chrono::milliseconds(10));
}

// Gone, or a zombie its parent has not reaped yet: either way its
// descriptors are closed.
inline bool processEnds(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return waitForProcess(
        pid, [](char state) { return state == '\0' || state == 'Z'; }, limit);
}

inline bool processStops(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return waitForProcess(
        pid, [](char state) { return state == 'T'; }, limit);
}

}  // namespace paragon::test
