// program_harness.h - a whole program instance built from the fakes, for the
// tests that drive the program as the operator does (scripted keys in, the
// commands on the port and the cells of the screen out) and for the guide's
// pictures (tools/snapshot).
//
// Principles of operation: the program runs through its own run(), from
// start-up on, and is never stepped from outside. It runs on a thread of its
// own, but only ever one side runs at a time: run() hands the program the
// turn and waits; when the scripted keys are used up, the program's next
// wait for a key hands the turn back and parks there, so the test can look
// at the screen and the state, add keys, and call run() again to go on from
// the same wait. The destructor ends a parked program by throwing
// test::ScriptExhausted from that wait (no trap of the program catches it),
// so its stack unwinds and every device it holds is given back.
#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/devices.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "shell/program.h"
#include "support/fakes.h"

namespace paragon::test {

class ProgramHarness {
public:
    // A program on the given port (the fakes' ScriptedPort, the simulated
    // radio's InProcessRadio port or a test's own), which must outlive it,
    // as must the wire trace if one is given.
    ProgramHarness(platform::Port& port, const shell::Settings& settings, platform::TraceSink* trace = nullptr);
    ~ProgramHarness();
    ProgramHarness(const ProgramHarness&) = delete;
    ProgramHarness& operator=(const ProgramHarness&) = delete;

    // Runs the program until it waits for a key with none left: true; false
    // once it has ended (X, or any other EndProgram). Whatever else escapes
    // the program is thrown here.
    bool run();

    shell::State& state() { return program_->state(); }

    ScriptedKeyboard keys;  // what the operator types
    FixedClock clock;
    CountingSpeaker speaker;
    CountingPauser pauser;
    platform::DiskFiles files;
    platform::TextScreen screen;

private:
    // The program's keyboard: the scripted keys, and the turn handed back
    // whenever they are used up.
    class HandOffKeyboard : public platform::Keyboard {
    public:
        explicit HandOffKeyboard(ProgramHarness& harness) : harness_(harness) {}
        bool keyWaiting() override { return harness_.keys.keyWaiting(); }
        bool waitForKey(std::chrono::milliseconds timeout) override;
        std::string readKey() override;

    private:
        ProgramHarness& harness_;
    };

    enum class Turn { TEST, PROGRAM };
    void waitForKeys();  // on the program's thread
    void programThread();

    HandOffKeyboard keyboard_{*this};
    std::unique_ptr<shell::Program> program_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable turnChanged_;
    Turn turn_ = Turn::TEST;
    bool started_ = false;
    bool finished_ = false;
    bool closing_ = false;
    std::exception_ptr escaped_;
};

}  // namespace paragon::test
