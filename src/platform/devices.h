// devices.h - the small device interfaces everything above the platform
// layer runs against: keyboard, radio port, clock, speaker and pause.
//
// Each has a real implementation in this folder (terminal.h for the
// keyboard, speaker, pause and clock; serial.h for the port) and a fake in
// tests/support, so a test can build a whole
// program instance from scripted keys, a simulated radio behind a logging
// port, a fixed clock, a counting bell and a zero pause.
//
// Any wait in a real implementation first shows the screen (the presenter
// sends what changed) and watches the termination signals, which end the
// program through EndProgram (failure.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace paragon::platform {

// Keys in the KEY_IN form: one character for an ordinary key, or the
// character 0 followed by the PC scan code for a key without a character.
namespace key {
inline constexpr char ESC = 27;
inline constexpr char ENTER = 13;
inline constexpr char BACKSPACE = 8;
inline constexpr unsigned char SCAN_F1 = 59;  // F1..F10 are 59..68
inline constexpr unsigned char SCAN_HOME = 71;
inline constexpr unsigned char SCAN_UP = 72;
inline constexpr unsigned char SCAN_PGUP = 73;
inline constexpr unsigned char SCAN_LEFT = 75;
inline constexpr unsigned char SCAN_RIGHT = 77;
inline constexpr unsigned char SCAN_END = 79;
inline constexpr unsigned char SCAN_DOWN = 80;
inline constexpr unsigned char SCAN_PGDN = 81;
inline constexpr unsigned char SCAN_INS = 82;
inline constexpr unsigned char SCAN_DEL = 83;

inline std::string extended(unsigned char scan) { return std::string{'\0', static_cast<char>(scan)}; }
inline std::string function(int n) { return extended(static_cast<unsigned char>(SCAN_F1 + n - 1)); }
inline bool isExtended(std::string_view k, unsigned char scan) {
    return k.size() == 2 && k[0] == '\0' && static_cast<unsigned char>(k[1]) == scan;
}
}  // namespace key

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // True when a key is in the type-ahead buffer; never waits.
    virtual bool keyWaiting() = 0;
    // Sleeps until a key is waiting or the limit has passed; true when one waits.
    virtual bool waitForKey(std::chrono::milliseconds limit) = 0;
    // Takes the next key (KEY_IN form), waiting for as long as none is there.
    virtual std::string readKey() = 0;
};

// The serial channel to the radio. Bytes arrive into a receive buffer in
// arrival order and stay there until read, or until an exchange begins and
// throws away what came unasked (discardInput).
class Port {
public:
    virtual ~Port() = default;
    virtual void write(std::string_view bytes) = 0;
    // Drops every byte received and not yet read, in the driver and in the
    // port's own buffer, with any line error among them. Called at the start
    // of an exchange: nothing that came before it answers what is asked now.
    virtual void discardInput() = 0;
    // The next received byte. Throws Failure on a line error, an overrun, a
    // vanished device, or when no byte comes within the reply time-out.
    virtual std::uint8_t readByte() = 0;
};

struct TimeOfDay {
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimeOfDay now() = 0;
    // A time that only goes forward, for measuring how long work takes.
    virtual std::chrono::steady_clock::time_point steadyNow() = 0;
    // The date and time, for what is kept beyond the run (when the memory
    // table was read).
    virtual std::chrono::system_clock::time_point wallNow() = 0;
};

class Speaker {
public:
    virtual ~Speaker() = default;
    // One beep (800 Hz, a quarter second on the PC); it sounds while the
    // program goes on.
    virtual void beep() = 0;
};

class Pauser {
public:
    virtual ~Pauser() = default;
    // Waits the given time; no byte is sent or read, no key is looked at.
    virtual void pause(std::chrono::milliseconds length) = 0;
};

}  // namespace paragon::platform
