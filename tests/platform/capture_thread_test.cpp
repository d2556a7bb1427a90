// The capture thread over fake devices: a device that cannot be opened is
// told by its name and tried again until it opens; one that fails
// mid-stream, or delivers faster than real time, is told and reopened.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio_capture.h"
#include "platform/failure.h"

namespace paragon::platform {
namespace {

using namespace std::chrono_literals;

// Records what the thread tells; waits for it with a bound.
struct RecordingSink : CaptureSink {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> states;  // "up" or the message
    int blocks = 0;
    std::int16_t lastFirst = 0;

    void block(std::span<const std::int16_t> samples, std::chrono::system_clock::time_point) override {
        std::lock_guard lock(mutex);
        ++blocks;
        lastFirst = samples[0];
        changed.notify_all();
    }
    void state(bool running, const std::string& message) override {
        std::lock_guard lock(mutex);
        states.push_back(running ? "up" : message);
        changed.notify_all();
    }
    template <typename Ready>
    bool waitFor(Ready ready) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, ready);
    }
};

// Delivers a block every 20 ms (or at once when fast), failing after
// failAfter blocks; each block's first sample is its device's number.
struct FakeDevice : CaptureDevice {
    int number, failAfter;
    bool fast;
    int reads = 0;
    FakeDevice(int n, int f, bool fastDevice) : number(n), failAfter(f), fast(fastDevice) {}
    void read(std::span<std::int16_t> block) override {
        if (reads++ == failAfter) throw Failure(DEVICE_IO_ERROR, "audio device 'card' failed: No such device");
        if (!fast) std::this_thread::sleep_for(20ms);
        block[0] = static_cast<std::int16_t>(number);
    }
};

TEST(CaptureThread, AMissingDeviceIsToldByItsNameAndTakenWhenItComes) {
    RecordingSink sink;
    std::atomic<int> opens{0};
    {
        CaptureThread thread(
            "card",
            [&](const std::string& name) -> std::unique_ptr<CaptureDevice> {
                if (opens++ < 2) throw Failure(DEVICE_UNAVAILABLE, "audio device '" + name + "': no such device");
                return std::make_unique<FakeDevice>(1, -1, false);
            },
            sink, 10ms);
        ASSERT_TRUE(sink.waitFor([&] { return sink.blocks >= 3; }));
    }
    std::lock_guard lock(sink.mutex);
    // Told once, though tried twice; then running.
    EXPECT_EQ(sink.states, (std::vector<std::string>{"audio device 'card': no such device", "up"}));
}

TEST(CaptureThread, ADeviceLostMidStreamIsToldAndReopened) {
    RecordingSink sink;
    std::atomic<int> opens{0};
    const int blocksBefore = sink.blocks;
    {
        CaptureThread thread(
            "card", [&](const std::string&) { return std::make_unique<FakeDevice>(++opens, 2, false); }, sink, 10ms);
        ASSERT_TRUE(sink.waitFor([&] { return sink.lastFirst == 2; }));
    }
    std::lock_guard lock(sink.mutex);
    ASSERT_GE(sink.states.size(), 3u);
    EXPECT_EQ(sink.states[0], "up");
    EXPECT_EQ(sink.states[1], "audio device 'card' failed: No such device");
    EXPECT_EQ(sink.states[2], "up");
    EXPECT_GE(sink.blocks - blocksBefore, 3);
}

TEST(CaptureThread, ADeviceFasterThanRealTimeIsNoLiveSource) {
    RecordingSink sink;
    const auto start = std::chrono::steady_clock::now();
    {
        CaptureThread thread(
            "fifo", [&](const std::string&) { return std::make_unique<FakeDevice>(1, -1, true); }, sink, 10ms);
        ASSERT_TRUE(sink.waitFor([&] { return sink.states.size() >= 2; }));
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::lock_guard lock(sink.mutex);
    EXPECT_EQ(sink.states[1], "audio device 'fifo' delivers samples faster than real time: no live source behind it");
    // No more than real time allows, plus the half second it may run ahead
    // and a block or two: on a busy machine the time that passed counts.
    EXPECT_LE(sink.blocks, static_cast<int>((elapsed + CAPTURE_AHEAD_LIMIT) / 20ms) + 4) << sink.blocks;
}

TEST(CaptureThread, ADeviceThatNeverAnswersDoesNotHoldTheProgramsEnd) {
    RecordingSink sink;
    // Stands for an open that waits for a FIFO's writer; the thread may
    // outlive the test's frame, so it shares the gate.
    auto gate = std::make_shared<std::mutex>();
    auto entered = std::make_shared<std::atomic<bool>>(false);
    gate->lock();
    std::chrono::steady_clock::time_point before;
    {
        CaptureThread thread(
            "stuck",
            [gate, entered](const std::string&) -> std::unique_ptr<CaptureDevice> {
                *entered = true;
                std::lock_guard wait(*gate);
                return nullptr;
            },
            sink, 10ms);
        for (int i = 0; i < 1000 && !*entered; ++i) std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(*entered);
        before = std::chrono::steady_clock::now();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    gate->unlock();
    std::lock_guard lock(sink.mutex);
    EXPECT_TRUE(sink.states.empty());
}

}  // namespace
}  // namespace paragon::platform
