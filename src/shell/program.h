// program.h - one running instance of the radio-control program: start-up,
// the main loop with its one error trap, and the two ways out.
//
// run() performs the start-up sequence and then repeats mainPass() for the
// life of the program. Every Failure thrown below is caught in exactly one
// place, the main error trap of run(): one beep, the failure's message on the
// notice row until the next key, then a new pass, with any pop-up windows
// left open for Esc to close. "X" (and a termination signal) end the program
// by throwing platform::EndProgram, which run() lets pass to its caller,
// where the owners of the port and the terminal restore them.
//
// The radio port is opened by the caller before the instance is made (and
// before the terminal is taken), so a port that cannot be opened ends the
// program before anything is painted.
#pragma once

#include <string>

#include "platform/failure.h"
#include "state.h"

namespace paragon::shell {

class Program {
public:
    Program(platform::TextScreen& screen, const Devices& devices, const Settings& settings);

    void run();       // startUp, then the main loop; leaves only by EndProgram
    void mainLoop();  // the passes, each failure caught by the main error trap
    std::string waitForKey();
    [[noreturn]] void shutDown();

    State& state() { return state_; }

    // For the network server (net/server.h). A status read made for a
    // client that changed the status repaints the status fields, and a new
    // number of clients its field, while the operator is at the main screen
    // with no pop-up open; elsewhere the screen is left alone until the next
    // pass. True when the screen was changed.
    bool showNewStatus();
    bool showClientCount(std::size_t clients);

private:
    bool atMainScreen() const { return waitingAtMain_ && state_.windows.windowCount == 0; }
    void startUp();   // everything before the first pass
    void mainPass();  // paint the status, wait for a key, act on it
    void dispatchKey(const std::string& key);
    void showWebPairing();
    void recoverFromFailure(const platform::Failure& failure, bool atTopStatusRead);
    void paintTop();
    void keyDigit(char digit);
    void repeat(char command, int times);

    platform::TextScreen& screen_;
    Devices devices_;
    Settings settings_;
    State state_;
    bool inTopStatusRead_ = false;
    bool waitingAtMain_ = false;  // in the main pass's wait for a key
};

}  // namespace paragon::shell
