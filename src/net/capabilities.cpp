// capabilities.cpp - the \dump_state and \dump_caps texts; see capabilities.h.
#include "capabilities.h"

#include <cstdio>
#include <string_view>

#include "paragon_version.h"

namespace paragon::net {

namespace {

std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// A frequency range line: start, end, modes, low and high power (none
// known), VFOs (A, B and memory), antennas. Seven fields, always.
std::string rangeLine() { return "100000.000000 29999990.000000 " + hex(MODE_BITS) + " -1 -1 0x10000003 0x0"; }

}  // namespace

std::string versionNumber() {
    const std::string_view text(VERSION_TEXT);
    return std::string(text.substr(0, text.find(' ')));
}

std::vector<std::string> dumpStateLines(int clientTimeoutMs) {
    return {
        "1",  // protocol version
        "2",  // rig model: the network client reads and ignores it
        "0",  // ITU region
        rangeLine(),
        "0 0 0 0 0 0 0",  // receive
        rangeLine(),
        "0 0 0 0 0 0 0",  // transmit
        hex(MODE_BITS) + " 10",
        "0 0",  // tuning steps
        // Filters; the first entry that holds a mode is its normal passband.
        "0xc 2400",
        "0x12 500",
        "0x21 6000",
        "0x3f 6000",
        "0x3f 2400",
        "0x3f 1800",
        "0x3f 500",
        "0x3f 250",
        "0 0",
        "0",
        "0",
        "0",
        "0",  // max RIT, max XIT, max IF shift, announces
        "",   // preamplifiers: none
        "",   // attenuators: none
        "0x0",
        "0x0",
        "0x0",
        "0x0",
        "0x0",
        "0x0",  // functions, levels, parameters
        "vfo_ops=" + hex(VFO_OP_BITS),
        "ptt_type=0",
        // The client selects a VFO with V before it reads or sets the other.
        "targetable_vfo=0",
        "has_set_vfo=1",
        "has_get_vfo=1",
        "has_set_freq=1",
        "has_get_freq=1",
        "has_set_conf=0",
        "has_get_conf=0",
        "has_get_ant=0",
        "has_set_ant=0",
        "has_power2mW=0",
        "has_mW2power=0",
        "timeout=" + std::to_string(clientTimeoutMs),
        "rig_model=2",
        "rigctld_version=paragon " + versionNumber(),
        "done",
    };
}

std::vector<std::string> dumpCapsLines() {
    return {
        "Caps dump for model:\t2",
        "Model name:\tPARAGON",
        "Mfg name:\tPARAGON",
        "Backend version:\t" + versionNumber(),
        "Rig type:\tTransceiver",
        "PTT type:\tNone",
        "Port type:\tNetwork link",
        "Targetable VFO:\tNone",
        "Modes:\tAM CW USB LSB RTTY FM PKTUSB PKTLSB PKTFM",
        "VFO Ops:\tCPY XCHG UP DOWN BAND_UP BAND_DOWN",
        "Can set Frequency:\tY",
        "Can get Frequency:\tY",
        "Can set Mode:\tY",
        "Can get Mode:\tY",
        "Can set VFO:\tY",
        "Can get VFO:\tY",
        "Can set PTT:\tN",
        "Can get PTT:\tY",
        "Can set Split VFO:\tY",
        "Can get Split VFO:\tY",
        "Can set Split Freq:\tN",
        "Can get Split Freq:\tN",
        "Can set Split Mode:\tN",
        "Can get Split Mode:\tN",
        "Can set Memory:\tY",
        "Can get Memory:\tY",
        "Can do VFO op:\tY",
        "Can set Power Stat:\tN",
        "Can get Power Stat:\tY",
        "Can send Morse:\tN",
        "Can get Info:\tY",
    };
}

std::string infoText() { return "PARAGON HF transceiver, paragon " + versionNumber(); }

}  // namespace paragon::net
