// host.h - the simulated radio serving the radio's end of a pseudo-terminal
// line, paced like the real serial line or as fast as the pty goes.
//
// Pacing: at 1200 baud with 8 data bits, no parity and 1 stop bit a byte
// takes 10 bit times, 8.33 ms. Paced, the radio takes each byte from the
// line only once its line time has passed after the byte before (so a
// command frame is heard no earlier than its two line times after it was
// written), and sends each reply byte when its own line time has passed:
// an acknowledgement arrives 25 ms after the command was written, a status
// frame 0.32 s after its request, as on the real cable. A reaction time
// (0 unless asked for) may be put between the end of a command and the
// start of its reply; with 0 the line time alone sets the pace, so a
// measurement can compare against that floor.
//
// Hold: a USB serial adapter without low latency passes received bytes to
// the host only when its latency timer runs out, typically 16 ms after the
// first byte it holds. With a hold, each reply byte that reaches the end of
// the line while nothing is held starts a batch; the batch, with every byte
// that arrives in it, is written to the pty when the hold is over. A lone
// acknowledgement thus comes one hold late, a status frame in batches of two
// bytes (at 1200 baud) with the last one a hold late at most.
#pragma once

#include <chrono>
#include <functional>

#include "line.h"
#include "platform/pty_line.h"

namespace paragon::sim {

inline constexpr std::chrono::microseconds LINE_BYTE_TIME{8333};

struct Pacing {
    std::chrono::microseconds byteTime{0};  // 0: not paced
    std::chrono::microseconds reaction{0};
    std::chrono::microseconds hold{0};  // 0: every byte passed on at once
};

// Serves the radio on the line until onWake returns false. onWake is called
// whenever wakeFd (-1 for none) becomes readable: signals, for a program
// that ends, saves or switches the radio off and on.
void serveLine(const platform::PtyLine& pty, RadioLine& radio, Pacing pacing, int wakeFd,
               const std::function<bool()>& onWake);

}  // namespace paragon::sim
