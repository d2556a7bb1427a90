// commands.cpp - the command sequences shared by several callers: keying in
// a typed frequency and bringing the auxiliary display to a selection; see
// commands.h.
#include "commands.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace paragon::radio {

namespace {

// The radio's front panel takes at most seven keys for a frequency
// ("14.2500"); anything typed beyond them is dropped.
constexpr std::size_t MAX_FREQUENCY_KEYS = 7;

// Each "B" moves the radio's auxiliary display one place along this cycle.
constexpr std::array<std::string_view, 3> AUX_CYCLE = {" TAG", " DATE", " TIME"};

void send(Link& link, char command) { link.sendCommand(std::string_view(&command, 1)); }

}  // namespace

void sendFrequencyText(Link& link, const Status& status, std::string_view typed) {
    if (typed.empty()) return;
    typed = typed.substr(0, MAX_FREQUENCY_KEYS);
    // On a memory channel the radio takes digits as a channel number until
    // it is cleared.
    if (status.ST_VFO == "MEM") send(link, cmd::CLEAR);
    send(link, cmd::FREQUENCY);
    // Characters other than the point go out as typed: the radio, not this
    // program, judges what it was given.
    for (char c : typed) send(link, c == '.' ? cmd::DECIMAL_POINT : c);
    send(link, cmd::FREQUENCY);
}

void selectAuxDisplay(Link& link, Status& status, std::string_view wanted) {
    auto w = std::find(AUX_CYCLE.begin(), AUX_CYCLE.end(), wanted);
    if (w == AUX_CYCLE.end()) return;  // not a selection the radio has
    auto c = std::find(AUX_CYCLE.begin(), AUX_CYCLE.end(), status.ST_AUXDISP);
    int presses;
    if (c == w) {
        presses = 0;
    } else if (c != AUX_CYCLE.end() && (c - AUX_CYCLE.begin() + 1) % 3 == w - AUX_CYCLE.begin()) {
        presses = 1;
    } else {
        // The selection after the wanted one, or one not known yet (no
        // status read so far): two presses, as for every selection other
        // than the wanted one and the one just before it.
        presses = 2;
    }
    for (int i = 0; i < presses; ++i) send(link, cmd::AUX_DISPLAY);
    // Recorded at once, so that a further choice before the next status read
    // starts from what was just selected.
    status.ST_AUXDISP = std::string(wanted);
}

}  // namespace paragon::radio
