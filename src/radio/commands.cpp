// commands.cpp - the command sequences shared by several callers: keying in
// a typed frequency and bringing the auxiliary display to a selection; see
// commands.h.
#include "commands.h"

#include <cstddef>
#include <string>

namespace paragon::radio {

namespace {

// The radio's front panel takes at most seven keys for a frequency
// ("14.2500"); anything typed beyond them is dropped.
constexpr std::size_t MAX_FREQUENCY_KEYS = 7;

void send(Link& link, char command) { link.sendCommand(std::string_view(&command, 1)); }

}  // namespace

void sendFrequencyText(Link& link, const Status& status, std::string_view typed) {
    if (typed.empty()) return;
    typed = typed.substr(0, MAX_FREQUENCY_KEYS);
    // On a memory channel the radio takes digits as a channel number until
    // it is cleared.
    if (status.inMemoryMode()) send(link, cmd::CLEAR);
    send(link, cmd::FREQUENCY);
    // Characters other than the point go out as typed: the radio, not this
    // program, judges what it was given.
    for (char c : typed) send(link, c == '.' ? cmd::DECIMAL_POINT : c);
    send(link, cmd::FREQUENCY);
}

void selectAuxDisplay(Link& link, Status& status, AuxDisplay wanted) {
    // Each "B" moves the radio's auxiliary display one place along tag,
    // date, time, tag (the order of AuxDisplay). A selection not known yet
    // (no status read so far) takes two presses, as for every selection
    // other than the wanted one and the one just before it.
    int presses = 2;
    if (status.auxDisplay) {
        const int from = static_cast<int>(*status.auxDisplay);
        const int to = static_cast<int>(wanted);
        presses = (to - from + AUX_DISPLAY_COUNT) % AUX_DISPLAY_COUNT;
    }
    for (int i = 0; i < presses; ++i) send(link, cmd::AUX_DISPLAY);
    // Recorded at once, so that a further choice before the next status read
    // starts from what was just selected.
    status.auxDisplay = wanted;
}

}  // namespace paragon::radio
