// pcm_fifo.cpp - see pcm_fifo.h.
#include "pcm_fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "failure.h"

namespace paragon::platform {

struct PcmFifoWriter::Shared {
    std::string path;
    int rate = 0;
    Generator generator;
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    std::thread thread;

    void run() {
        std::vector<std::int16_t> chunk(static_cast<std::size_t>(rate * CHUNK.count() / 1000));
        int fd = -1;
        auto due = std::chrono::steady_clock::now();
        std::unique_lock lock(mutex);
        while (!changed.wait_until(lock, due, [&] { return stopping; })) {
            due += CHUNK;
            lock.unlock();
            if (fd < 0) {
                // ENXIO while nobody reads: this chunk is not wanted.
                fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::fcntl(fd, F_SETPIPE_SZ, 4096);
            }
            if (fd >= 0) {
                generator(chunk, std::chrono::system_clock::now());
                const ssize_t n = ::write(fd, chunk.data(), chunk.size() * sizeof(std::int16_t));
                if (n < 0 && errno != EAGAIN) {
                    ::close(fd);
                    fd = -1;
                }
            }
            // Late by more than a chunk (a stopped process): start afresh
            // rather than write a burst to catch up.
            if (std::chrono::steady_clock::now() > due + CHUNK) due = std::chrono::steady_clock::now();
            lock.lock();
        }
        if (fd >= 0) ::close(fd);
    }
};

PcmFifoWriter::PcmFifoWriter(std::string path, int rate, Generator generator) : shared_(std::make_shared<Shared>()) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode))
        throw Failure(BAD_FILE_NAME, path + " is no FIFO (make one with mkfifo " + path + ")");
    // A reader that goes away must end a write with EPIPE, not the process.
    ::signal(SIGPIPE, SIG_IGN);
    shared_->path = std::move(path);
    shared_->rate = rate;
    shared_->generator = std::move(generator);
    shared_->thread = std::thread([s = shared_.get()] { s->run(); });
}

PcmFifoWriter::~PcmFifoWriter() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->changed.notify_all();
    shared_->thread.join();
}

}  // namespace paragon::platform
