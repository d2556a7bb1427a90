// fakes.h - the test doubles of the platform devices: scripted keys, a port
// that answers like an always-willing radio and logs every byte, a fixed
// clock, a counting bell and a zero pause.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices.h"
#include "platform/trace.h"

namespace paragon::test {

// Thrown by ScriptedKeyboard when a test's keys are used up: it ends the
// program instance under test (it is not a Failure, so no trap catches it).
struct ScriptExhausted {};

class ScriptedKeyboard : public platform::Keyboard {
public:
    ScriptedKeyboard() = default;
    explicit ScriptedKeyboard(std::vector<std::string> keys) { add(std::move(keys)); }
    void add(std::vector<std::string> keys);
    void addText(std::string_view text);  // one key per character

    bool keyWaiting() override { return !keys_.empty(); }
    bool waitForKey(std::chrono::milliseconds) override;
    std::string readKey() override;

    int waits = 0;  // calls of waitForKey
    std::size_t left() const { return keys_.size(); }

private:
    std::deque<std::string> keys_;
};

// Answers every command frame (text + CR) with the acknowledgement "A" (or
// the next byte of an acks queue set by the test) and the status request with
// the frame set by the test. Logs everything written and read.
class ScriptedPort : public platform::Port {
public:
    void write(std::string_view bytes) override;
    std::uint8_t readByte() override;  // Failure(DEVICE_TIMEOUT) when nothing is pending
    void discardInput() override { pending_.clear(); }

    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(36, 0);
    std::deque<char> acks;  // next acknowledgements to give instead of "A"
    // Given once, after the next status request and before its frame: an old
    // answer that reaches the line only once the request has gone out.
    std::string beforeNextFrame;
    // Bytes the line delivers unasked, after whatever is pending.
    void inject(std::string_view bytes) { pending_.insert(pending_.end(), bytes.begin(), bytes.end()); }

    std::string written;                        // every byte written, in order
    std::string read;                           // every byte taken by readByte, in order
    std::vector<std::string> commands() const;  // the written texts, split at each CR

private:
    std::string partial_;
    std::deque<char> pending_;
};

class FixedClock : public platform::Clock {
public:
    platform::TimeOfDay time{};
    platform::TimeOfDay now() override { return time; }
    std::chrono::steady_clock::time_point steady{};
    std::chrono::steady_clock::time_point steadyNow() override { return steady; }
    std::chrono::system_clock::time_point wall{};
    std::chrono::system_clock::time_point wallNow() override { return wall; }
};

class CountingSpeaker : public platform::Speaker {
public:
    int beeps = 0;
    void beep() override { ++beeps; }
};

class CountingPauser : public platform::Pauser {
public:
    int pauses = 0;
    std::chrono::milliseconds total{0};
    void pause(std::chrono::milliseconds length) override {
        ++pauses;
        total += length;
    }
};

// A wire trace kept in memory, on a clock the test moves.
class MemoryTrace : public platform::TraceLog {
public:
    std::int64_t now = 0;
    std::vector<std::string> lines;  // each with its line end
    std::int64_t elapsedMs() override { return now; }
    void append(std::string_view line) noexcept override { lines.emplace_back(line); }
};

// A 36-byte status frame from readable values (tests of decode and paint).
struct FrameFields {
    std::string digits = "1420050";  // bytes 1..7 as decimal digit characters
    std::uint8_t mode = 0x04;
    std::uint8_t filterOffset = 0x40;
    std::uint8_t selection = 0x08;
    std::uint8_t memch = 0x00;
    std::array<std::uint8_t, 5> ofsa{};
    std::array<std::uint8_t, 5> ofsb{};
    std::string tag = "       ";
};
std::vector<std::uint8_t> makeFrame(const FrameFields& fields);

}  // namespace paragon::test
