// serial.cpp - the radio port over termios; see serial.h.
#include "serial.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "failure.h"

namespace paragon::platform {

namespace {

std::string errorText(int err) { return std::strerror(err); }

// A pseudo-terminal, and some USB adapters, have no modem lines or no error
// counters; the driver then answers with one of these, which only says so.
bool notSupported(int err) { return err == ENOTTY || err == EINVAL; }

}  // namespace

SerialPort::SerialPort(SerialOptions options, const SignalWatch& signals, std::function<void()> beforeWait)
    : options_(std::move(options)),
      signals_(signals),
      beforeWait_(std::move(beforeWait)),
      lowLatency_(options_.driver ? *options_.driver : linuxSerialDriver()) {
    openDevice();
}

SerialPort::~SerialPort() { closeDevice(true); }

// --- opening ---------------------------------------------------------------

void SerialPort::openDevice() {
    const std::string& device = options_.device;
    // Non-blocking, so that an open never waits for a carrier, and so that
    // every wait afterwards is a poll that a signal can end.
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        if (err == EBUSY) openFailed(-1, device + ": busy: another program is using it");
        if (err == EACCES)
            openFailed(
                -1, device + ": " + errorText(err) + " (the user needs to be in the device's group, usually dialout)");
        openFailed(-1, device + ": " + errorText(err));
    }
    // Another copy of this program, or any program that locks the port the
    // same way, holds it: two programs talking to the radio at once would
    // each take the other's replies.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        if (err == EWOULDBLOCK) openFailed(fd, device + ": busy: another program is using it");
        openFailed(fd, device + ": cannot lock it: " + errorText(err));
    }
    if (::tcgetattr(fd, &original_) != 0) {
        int err = errno;
        openFailed(fd, device + ": " + (err == ENOTTY ? std::string("not a serial port") : errorText(err)));
    }
    // Programs that do not lock are kept out by the driver from now on.
    if (::ioctl(fd, TIOCEXCL) != 0 && !notSupported(errno)) openFailed(fd, device + ": " + errorText(errno));
    fd_ = fd;
    try {
        setModemLines();
        applySettings();
        setModemLines();
        traceNote(lowLatency_.engage(fd_, device));
    } catch (...) {
        closeDevice(true);
        throw;
    }
    received_.reset();
    // Only overruns from now on count.
    forgetOverruns();
}

void SerialPort::openFailed(int fd, const std::string& reason) {
    if (fd >= 0) ::close(fd);
    throw Failure(DEVICE_UNAVAILABLE, reason);
}

void SerialPort::setModemLines() {
    int dtr = TIOCM_DTR;
    int rts = TIOCM_RTS;
    if (::ioctl(fd_, TIOCMBIS, &dtr) != 0 && !notSupported(errno))
        throw Failure(DEVICE_UNAVAILABLE, options_.device + ": cannot raise DTR: " + errorText(errno));
    if (::ioctl(fd_, TIOCMBIC, &rts) != 0 && !notSupported(errno))
        throw Failure(DEVICE_UNAVAILABLE, options_.device + ": cannot drop RTS: " + errorText(errno));
}

void SerialPort::applySettings() {
    termios t = original_;
    // Raw bytes both ways; the only input processing left is the marking of
    // bad bytes (INPCK + PARMRK; breaks neither ignored nor a signal), and no
    // flow control of any kind: the radio has no handshake.
    t.c_iflag = INPCK | PARMRK;
    t.c_oflag = 0;
    t.c_lflag = 0;
    // 8 data bits, no parity, 1 stop bit, receiver on, modem status lines
    // ignored, and DTR dropped when the port is closed.
    t.c_cflag = CS8 | CREAD | CLOCAL | HUPCL;
    // A read returns as soon as one byte is there (a read of nothing then
    // means the device hung up); the descriptor is non-blocking anyway.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B1200);
    cfsetospeed(&t, B1200);
    if (::tcsetattr(fd_, TCSANOW, &t) != 0)
        throw Failure(DEVICE_UNAVAILABLE, options_.device + ": cannot set 1200 baud, 8N1: " + errorText(errno));
    // tcsetattr succeeds when any part was taken; check the parts that matter.
    termios now{};
    if (::tcgetattr(fd_, &now) != 0 || cfgetospeed(&now) != B1200 || (now.c_cflag & CSIZE) != CS8 ||
        (now.c_cflag & (PARENB | CSTOPB)) != 0)
        throw Failure(DEVICE_UNAVAILABLE, options_.device + ": the device does not take 1200 baud, 8N1");
}

// --- closing ---------------------------------------------------------------

void SerialPort::closeDevice(bool restore) noexcept {
    if (fd_ < 0) return;
    // Also on a device that has gone: a passing fault may have looked like
    // an unplugged adapter, and then the driver still holds the setting.
    traceNote(lowLatency_.restore());
    if (restore) {
        letOutputFinish();
        // DTR drops at the close as the radio expects, even where the original
        // settings had no HUPCL.
        int dtr = TIOCM_DTR;
        ::ioctl(fd_, TIOCMBIC, &dtr);
        ::tcsetattr(fd_, TCSANOW, &original_);
        ::ioctl(fd_, TIOCNXCL);
    }
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

// A command still on its way out would reach the radio garbled if the
// original speed came back under it. A stuck device must not hold the
// program at its end, so the wait is short: a command frame takes 17 ms.
void SerialPort::letOutputFinish() noexcept {
    using namespace std::chrono_literals;
    const auto limit = std::chrono::steady_clock::now() + 250ms;
    int queued = 0;
    while (::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0 && std::chrono::steady_clock::now() < limit)
        ::usleep(5000);
    // The last byte leaves the transmitter after the queue is empty.
    ::usleep(10000);
}

void SerialPort::ensureOpen() {
    if (fd_ < 0) openDevice();
}

void SerialPort::vanished(const std::string& reason) {
    closeDevice(false);
    received_.reset();
    throw Failure(DEVICE_IO_ERROR, options_.device + " has gone (" + reason + ")");
}

void SerialPort::traceNote(const std::string& text) noexcept {
    if (!options_.trace || text.empty()) return;
    try {
        options_.trace->note(text);
    } catch (...) {
        // A trace must not cost the port; the note is lost.
    }
}

// What the flush would drop unseen, read first for the trace.
void SerialPort::traceDropped() {
    takeAvailable();
    const std::string dropped = received_.drain();
    if (dropped.empty()) return;
    traceNote(options_.device + ": dropped " + std::to_string(dropped.size()) +
              (dropped.size() == 1 ? " byte" : " bytes") +
              " that came unasked since the last exchange: " + hexBytes(dropped));
}

// --- writing ---------------------------------------------------------------

void SerialPort::write(std::string_view bytes) {
    signals_.check();
    ensureOpen();
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitWritable();
            continue;
        }
        vanished(n < 0 ? errorText(errno) : "it takes no bytes");
    }
}

// The transmitter's buffer is full: wait for room in the shared wait, which
// watches the termination signals and serves the hook (the servers answer
// their clients meanwhile, and use no line: the wait stands mid-exchange).
void SerialPort::waitWritable() {
    if (beforeWait_) beforeWait_();
    const auto deadline = std::chrono::steady_clock::now() + writeLimitOf(options_);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !signals_.waitWritable(fd_, static_cast<int>(left.count()), WaitPlace::MID_EXCHANGE))
            throw Failure(DEVICE_TIMEOUT, "the radio port takes no bytes");
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 0) < 0) {
            if (errno == EINTR) continue;
            throw Failure(DEVICE_IO_ERROR, "waiting for the radio port failed: " + errorText(errno));
        }
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) vanished("hung up");
        if (p.revents & POLLOUT) return;
    }
}

std::chrono::milliseconds writeLimitOf(const SerialOptions& options) {
    if (options.writeLimit.count() > 0) return options.writeLimit;
    return options.replyTimeout.count() > 0 ? options.replyTimeout : WRITE_LIMIT;
}

int SerialPort::millisecondsLeft(std::chrono::steady_clock::time_point deadline) const {
    if (options_.replyTimeout.count() <= 0) return -1;
    auto rest = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return rest > 0 ? static_cast<int>(rest) : 0;
}

// --- reading ---------------------------------------------------------------

std::uint8_t SerialPort::readByte() {
    signals_.check();
    ensureOpen();
    checkOverrun();
    if (!received_.ready()) takeAvailable();
    if (!received_.ready()) {
        // Nothing there yet: the screen is shown before the program waits.
        if (beforeWait_) beforeWait_();
        const auto deadline = std::chrono::steady_clock::now() + options_.replyTimeout;
        while (!received_.ready()) {
            if (!signals_.waitReadable(fd_, millisecondsLeft(deadline)))
                throw Failure(DEVICE_TIMEOUT, "no reply from the radio");
            if (!takeAvailable()) {
                // Woken with nothing to read: a hang-up without data, or
                // nothing at all (then the wait goes on).
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) vanished("hung up");
            }
        }
    }
    return received_.take();
}

void SerialPort::discardInput() {
    signals_.check();
    ensureOpen();
    if (options_.trace) traceDropped();
    if (::tcflush(fd_, TCIFLUSH) != 0) vanished(errorText(errno));
    received_.reset();
    // Bytes lost from what was just thrown away do not spoil the exchange
    // that begins now.
    forgetOverruns();
}

// Reads what the driver holds into the receive buffer; false when it held
// nothing. A device that has gone leaves through vanished().
bool SerialPort::takeAvailable() {
    char raw[256];
    for (;;) {
        ssize_t n = ::read(fd_, raw, sizeof raw);
        if (n > 0) {
            received_.feed(std::string_view(raw, static_cast<std::size_t>(n)));
            return true;
        }
        if (n == 0) vanished("hung up");
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
        vanished(errorText(errno));
    }
}

// Bytes the driver lost (the UART's own buffer or the driver's ran over):
// reported at the next read, as the radio's serial port always did.
bool SerialPort::readOverruns(unsigned long& sum) {
    if (!countersKnown_) return false;
    serial_icounter_struct counters{};
    if (::ioctl(fd_, TIOCGICOUNT, &counters) != 0) {
        // No counters on this driver; asking again would not change that.
        if (notSupported(errno)) countersKnown_ = false;
        return false;
    }
    sum = static_cast<unsigned long>(counters.overrun) + static_cast<unsigned long>(counters.buf_overrun);
    return true;
}

void SerialPort::forgetOverruns() {
    countersKnown_ = true;
    unsigned long now = 0;
    if (readOverruns(now)) overruns_ = now;
}

void SerialPort::checkOverrun() {
    unsigned long now = 0;
    if (!readOverruns(now) || now == overruns_) return;
    overruns_ = now;
    throw Failure(BUFFER_OVERFLOW, options_.device + ": received bytes were lost (overrun)");
}

}  // namespace paragon::platform
