// program_harness.cpp - see program_harness.h.
#include "support/program_harness.h"

#include <utility>

#include "platform/failure.h"

namespace paragon::test {

// Runs a program on a second thread and passes a turn between it and the test, using one mutex and
// one condition variable. run() gives the turn away and sleeps until it is back. The program
// returns it from waitForKeys when the keys run out, or from programThread when it ends. The
// destructor takes the same route with closing_ set, then joins.
ProgramHarness::ProgramHarness(platform::Port& port, const shell::Settings& settings, platform::TraceSink* trace) {
    shell::Devices devices{keyboard_, port, clock, speaker, pauser, files, trace};
    program_ = std::make_unique<shell::Program>(screen, devices, settings);
}

ProgramHarness::~ProgramHarness() {
    if (!started_) return;
    {
        std::unique_lock lock(mutex_);
        closing_ = true;
        turn_ = Turn::PROGRAM;
        // Keys still queued are consumed first; the next wait without keys sees closing_ and
        // throws.
        turnChanged_.notify_all();
        turnChanged_.wait(lock, [this] { return finished_; });
    }
    thread_.join();
}

bool ProgramHarness::run() {
    std::unique_lock lock(mutex_);
    if (finished_) return false;
    turn_ = Turn::PROGRAM;
    if (!started_) {
        started_ = true;
        thread_ = std::thread([this] { programThread(); });
    } else {
        turnChanged_.notify_all();
    }
    turnChanged_.wait(lock, [this] { return turn_ == Turn::TEST; });
    // The exchange empties escaped_, so the exception is thrown once and a later run() returns
    // false.
    if (escaped_) std::rethrow_exception(std::exchange(escaped_, nullptr));
    return !finished_;
}

void ProgramHarness::programThread() {
    std::exception_ptr escaped;
    try {
        program_->run();
    } catch (const platform::EndProgram&) {
    } catch (const ScriptExhausted&) {
        // Only the destructor ends it this way.
    } catch (...) {
        escaped = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    escaped_ = escaped;
    finished_ = true;
    turn_ = Turn::TEST;
    turnChanged_.notify_all();
}

void ProgramHarness::waitForKeys() {
    std::unique_lock lock(mutex_);
    // A loop, because run() may be called again with no keys added; the turn then goes straight
    // back.
    while (keys.left() == 0) {
        if (closing_) throw ScriptExhausted{};
        turn_ = Turn::TEST;
        turnChanged_.notify_all();
        turnChanged_.wait(lock, [this] { return turn_ == Turn::PROGRAM; });
    }
}

bool ProgramHarness::HandOffKeyboard::waitForKey(std::chrono::milliseconds timeout) {
    // Past this call the program holds the turn, so keys is used without the mutex.
    harness_.waitForKeys();
    return harness_.keys.waitForKey(timeout);
}

std::string ProgramHarness::HandOffKeyboard::readKey() {
    harness_.waitForKeys();
    return harness_.keys.readKey();
}

}  // namespace paragon::test
