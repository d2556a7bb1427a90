// line_meter.cpp - a byte counter on the serial line between the program
// and the simulated radio, for the line-efficiency benchmark.
//
//   line_meter RADIO_DEVICE COUNT_FILE
//
// Opens a pseudo-terminal of its own and prints its path: the program is
// started with --port on that path. Every byte the program sends is passed
// on to RADIO_DEVICE (the simulated radio's pty) and every byte the radio
// sends is passed back, unchanged and at once. On SIGUSR1 the totals so far
// are written to COUNT_FILE as "request to_radio from_radio", request
// counting the SIGUSR1s. Nothing else is done between the bytes (writing
// the file after every byte costs a millisecond an exchange, which the line
// efficiency would then show as the program's), and it adds no pacing of
// its own: the radio's pacing is what the benchmark measures. Runs until it
// is terminated.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int wakeWrite = -1;
void onRequest(int) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(wakeWrite, &b, 1);
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "line_meter: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void makeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) fail("tcgetattr");
    cfmakeraw(&t);
    if (tcsetattr(fd, TCSANOW, &t) != 0) fail("tcsetattr");
}

void writeAll(int fd, const char* data, ssize_t n) {
    while (n > 0) {
        ssize_t w = write(fd, data, static_cast<std::size_t>(n));
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            fail("write");
        }
        data += w;
        n -= w;
    }
}

void writeCounts(const char* path, unsigned long long request, unsigned long long toRadio,
                 unsigned long long fromRadio) {
    const std::string tmp = std::string(path) + ".new";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) fail("cannot write " + tmp);
    std::fprintf(f, "%llu %llu %llu\n", request, toRadio, fromRadio);
    std::fclose(f);
    if (std::rename(tmp.c_str(), path) != 0) fail("rename");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: line_meter RADIO_DEVICE COUNT_FILE\n");
        return 2;
    }
    int radio = open(argv[1], O_RDWR | O_NOCTTY);
    if (radio < 0) fail(std::string("cannot open ") + argv[1]);
    makeRaw(radio);

    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) fail("posix_openpt");
    const char* slavePath = ptsname(master);
    if (!slavePath) fail("ptsname");
    // Held open so that the program closing and opening the port again never
    // leaves the master hung up; raw from the start, like a serial line.
    int slave = open(slavePath, O_RDWR | O_NOCTTY);
    if (slave < 0) fail("open slave");
    makeRaw(slave);

    int wake[2];
    if (pipe(wake) != 0) fail("pipe");
    wakeWrite = wake[1];
    struct sigaction sa {};
    sa.sa_handler = onRequest;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIGUSR1, &sa, nullptr) != 0) fail("sigaction");

    unsigned long long toRadio = 0, fromRadio = 0, requests = 0;
    writeCounts(argv[2], requests, toRadio, fromRadio);
    std::printf("%s\n", slavePath);
    std::fflush(stdout);

    char buf[4096];
    for (;;) {
        pollfd fds[3] = {{master, POLLIN, 0}, {radio, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            fail("poll");
        }
        if (fds[0].revents & POLLIN) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) {
                writeAll(radio, buf, n);
                toRadio += static_cast<unsigned long long>(n);
            }
        }
        if (fds[1].revents & POLLIN) {
            ssize_t n = read(radio, buf, sizeof buf);
            if (n > 0) {
                writeAll(master, buf, n);
                fromRadio += static_cast<unsigned long long>(n);
            }
        }
        if (fds[2].revents & POLLIN) {
            char b[64];
            ssize_t n = read(wake[0], b, sizeof b);
            if (n > 0) writeCounts(argv[2], requests += static_cast<unsigned long long>(n), toRadio, fromRadio);
        }
        if ((fds[1].revents & (POLLHUP | POLLERR)) && !(fds[1].revents & POLLIN)) {
            std::fprintf(stderr, "line_meter: the radio's line hung up\n");
            return 1;
        }
    }
}
