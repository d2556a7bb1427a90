// capabilities.h - what the radio can do, told the way the protocol's
// clients ask for it: the \dump_state block (protocol 1) that the network
// client of the digital-mode programs reads at open, and the \dump_caps
// text whose "Can ...:" lines the logging programs look for.
//
// The radio tunes 0.1 to 30 MHz in 10 Hz steps in AM, CW, USB, LSB, RTTY
// and FM with five crystal filters; it has VFO A, VFO B and memory
// operation, the VFO functions A=B, exchange, up, down and band up and
// down, and nothing the program could key, level or switch beyond that.
#pragma once

#include <string>
#include <vector>

namespace paragon::net {

// The protocol's numbers for the radio's modes and VFO functions.
inline constexpr unsigned MODE_BITS = 0x3f;     // AM CW USB LSB RTTY FM
inline constexpr unsigned VFO_OP_BITS = 0x1e3;  // CPY XCHG UP DOWN BAND_UP BAND_DOWN

// One item a line, ending with "done"; clientTimeoutMs is what the client
// is told to wait for a reply.
std::vector<std::string> dumpStateLines(int clientTimeoutMs);
std::vector<std::string> dumpCapsLines();

// The program's version number ("2.2"), as the build configures it.
std::string versionNumber();

// The one-line answer of \get_info.
std::string infoText();

}  // namespace paragon::net
