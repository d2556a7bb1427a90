// audio_capture.cpp - see audio_capture.h.
#include "audio_capture.h"

#include <alsa/asoundlib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "failure.h"

namespace paragon::platform {

namespace {

std::string openFailureText(const std::string& name, int error) {
    const std::string device = "audio device '" + name + "'";
    switch (-error) {
    case ENOENT:
    case ENODEV:
    case ENXIO: return device + ": no such capture device (paragon audio-devices lists them)";
    case EBUSY:
    case EAGAIN: return device + " is busy: another program has it open (paragon audio-devices shows which)";
    case EACCES:
    case EPERM: return device + ": not permitted: join the group audio (sudo adduser $USER audio), then log in again";
    default: return device + ": " + snd_strerror(error);
    }
}

class AlsaCapture : public CaptureDevice {
public:
    explicit AlsaCapture(const std::string& name) : name_(name) {
        silenceAlsaOnce();
        int e = snd_pcm_open(&pcm_, name.c_str(), SND_PCM_STREAM_CAPTURE, 0);
        if (e < 0) throw Failure(DEVICE_UNAVAILABLE, openFailureText(name, e));
        // 60 ms of buffer: three blocks, room for the thread to be late
        // by two without a loss, little for the delay.
        e = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, CAPTURE_RATE, 1, 60000);
        if (e < 0) {
            snd_pcm_close(pcm_);
            throw Failure(DEVICE_UNAVAILABLE, "audio device '" + name + "' cannot capture 16-bit mono at " +
                                                  std::to_string(CAPTURE_RATE) + " Hz (" + snd_strerror(e) +
                                                  "): name it as plughw:CARD=...,DEV=... so ALSA converts");
        }
        snd_pcm_start(pcm_);
    }
    ~AlsaCapture() override { snd_pcm_close(pcm_); }

    void read(std::span<std::int16_t> block) override {
        std::size_t done = 0;
        while (done < block.size()) {
            snd_pcm_sframes_t n = snd_pcm_readi(pcm_, block.data() + done, block.size() - done);
            if (n == -EPIPE || n == -ESTRPIPE || n == -EINTR) {
                // An overrun (the thread was late) loses samples, not the device.
                if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) == 0) {
                    snd_pcm_start(pcm_);
                    continue;
                }
            }
            if (n < 0)
                throw Failure(DEVICE_IO_ERROR,
                              "audio device '" + name_ + "' failed: " + snd_strerror(static_cast<int>(n)));
            done += static_cast<std::size_t>(n);
        }
    }

private:
    std::string name_;
    snd_pcm_t* pcm_ = nullptr;
};

}  // namespace

namespace {
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void silenceAlsaOnce() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(quietAlsa); });
}

std::unique_ptr<CaptureDevice> openAlsaCapture(const std::string& name) { return std::make_unique<AlsaCapture>(name); }

// What the thread and its owner share: the owner may leave before a thread
// stuck in the device does.
struct CaptureThread::Shared {
    std::string device;
    CaptureOpener opener;
    CaptureSink* sink;  // null once the owner has gone
    std::chrono::milliseconds reopenPeriod;
    std::mutex mutex;  // held around every call of the sink
    std::condition_variable changed;
    bool stopping = false;
    bool finished = false;

    // Calls the sink unless the owner has gone; false then.
    template <typename Call>
    bool tell(Call call) {
        std::lock_guard lock(mutex);
        if (stopping) return false;
        call(*sink);
        return true;
    }
    // Sleeps the period, or less when the owner stops; false then.
    bool rest(std::chrono::milliseconds period) {
        std::unique_lock lock(mutex);
        return !changed.wait_for(lock, period, [&] { return stopping; });
    }
    bool running() {
        std::lock_guard lock(mutex);
        return !stopping;
    }

    void run() {
        std::vector<std::int16_t> samples(CAPTURE_BLOCK);
        std::string lastMessage = "-";  // nothing told yet
        auto report = [&](bool up, const std::string& message) {
            if (message == lastMessage) return true;
            lastMessage = message;
            return tell([&](CaptureSink& s) { s.state(up, message); });
        };
        while (running()) {
            try {
                std::unique_ptr<CaptureDevice> dev = opener(device);
                if (!report(true, "")) break;
                const auto start = std::chrono::steady_clock::now();
                long long taken = 0;
                while (running()) {
                    dev->read(samples);
                    taken += CAPTURE_BLOCK;
                    const auto now = std::chrono::steady_clock::now();
                    const auto heard = std::chrono::microseconds(taken * 1'000'000 / CAPTURE_RATE);
                    if (heard - (now - start) > CAPTURE_AHEAD_LIMIT)
                        throw Failure(DEVICE_IO_ERROR, "audio device '" + device +
                                                           "' delivers samples faster than real time: no live "
                                                           "source behind it");
                    const auto takenAt = std::chrono::system_clock::now() -
                                         std::chrono::microseconds(CAPTURE_BLOCK * 1'000'000LL / CAPTURE_RATE);
                    if (!tell([&](CaptureSink& s) { s.block(samples, takenAt); })) break;
                }
            } catch (const Failure& f) {
                if (!report(false, f.what())) break;
                if (!rest(reopenPeriod)) break;
            }
        }
        std::lock_guard lock(mutex);
        finished = true;
        changed.notify_all();
    }
};

CaptureThread::CaptureThread(std::string device, CaptureOpener opener, CaptureSink& sink,
                             std::chrono::milliseconds reopenPeriod)
    : shared_(std::make_shared<Shared>()) {
    shared_->device = std::move(device);
    shared_->opener = std::move(opener);
    shared_->sink = &sink;
    shared_->reopenPeriod = reopenPeriod;
    std::thread([shared = shared_] { shared->run(); }).detach();
}

CaptureThread::~CaptureThread() {
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->sink = nullptr;
    shared_->changed.notify_all();
    shared_->changed.wait_for(lock, STOP_WAIT, [&] { return shared_->finished; });
}

}  // namespace paragon::platform
