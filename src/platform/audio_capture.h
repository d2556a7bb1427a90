// audio_capture.h - the radio's receive audio from a sound card: the
// capture device interface the code above runs against, its ALSA
// implementation, and the thread that keeps it read.
//
// The audio comes in as 16-bit mono samples at CAPTURE_RATE, in blocks of
// CAPTURE_BLOCK (20 ms). ALSA converts whatever the card does to that for
// "default" and "plughw:..." names; a "hw:..." name gets exactly what it
// asks, which many USB codecs refuse for mono, and the message says so.
//
// Why a thread of its own, not the program's wait: the wait is also the
// radio line's, and an exchange holds it for up to the reply time-out (2 s
// by default) while a screen paint, a file or a page's JSON hold it for
// milliseconds more. A 20 ms block must be taken within the card's buffer
// time or samples are lost, and the line's exchanges must not wait for the
// audio either. So a CaptureThread reads the device in blocking reads on
// its own and hands each block to its sink on that thread; the sink
// (encoding, audio/stream.h) hands the encoded frames to the program's wait
// through a queue and a wake-up descriptor (wake_up.h). The line and the
// audio then never wait for each other.
//
// A device that cannot be opened (missing, busy, wrong format) or that
// fails mid-stream (unplugged) is reported to the sink with a message
// naming it; the thread tries it again every REOPEN_PERIOD, so audio comes
// back by itself when the card is plugged in again. A device that delivers
// samples much faster than real time (a file source whose writer is gone:
// it then reads as endless silence) is treated as gone too.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace paragon::platform {

inline constexpr int CAPTURE_RATE = 48000;               // samples a second
inline constexpr int CAPTURE_BLOCK = CAPTURE_RATE / 50;  // 20 ms
inline constexpr std::chrono::milliseconds REOPEN_PERIOD{1000};

// One open capture device.
class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;
    // Fills the block with the next samples, waiting for them. Throws
    // Failure(DEVICE_IO_ERROR) naming the device when it fails or is gone.
    virtual void read(std::span<std::int16_t> block) = 0;
};

// Opens a capture device by its name; throws Failure(DEVICE_UNAVAILABLE)
// with a message naming the device, the cause and the cure.
using CaptureOpener = std::function<std::unique_ptr<CaptureDevice>(const std::string& name)>;
std::unique_ptr<CaptureDevice> openAlsaCapture(const std::string& name);
// ALSA prints its own errors on standard error, where they would land on
// the full screen; every failure of this layer is put into the program's
// own words instead. Called before each use of ALSA.
void silenceAlsaOnce();

// What the capture thread tells its sink, on the capture thread.
class CaptureSink {
public:
    virtual ~CaptureSink() = default;
    // A block of CAPTURE_BLOCK samples, with the wall-clock time its first
    // sample was taken (as far as the device's buffer tells).
    virtual void block(std::span<const std::int16_t> samples, std::chrono::system_clock::time_point takenAt) = 0;
    // The device is open and delivering (message empty), or is not (the
    // message names the device and why); called on each change only.
    virtual void state(bool running, const std::string& message) = 0;
};

// Reads the device in a thread of its own from construction to
// destruction. The destructor ends the thread; the sink is called no more
// once it has returned. A thread stuck in the device (an open that waits
// for a writer, a read that never returns) is left to end with the
// process after STOP_WAIT, never to call the sink again.
class CaptureThread {
public:
    CaptureThread(std::string device, CaptureOpener opener, CaptureSink& sink,
                  std::chrono::milliseconds reopenPeriod = REOPEN_PERIOD);
    ~CaptureThread();
    CaptureThread(const CaptureThread&) = delete;
    CaptureThread& operator=(const CaptureThread&) = delete;

    static constexpr std::chrono::milliseconds STOP_WAIT{300};

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// Blocks read at a steady pace run ahead of the clock by at most this much
// before the device is taken as no live source (see above).
inline constexpr std::chrono::milliseconds CAPTURE_AHEAD_LIMIT{500};

}  // namespace paragon::platform
