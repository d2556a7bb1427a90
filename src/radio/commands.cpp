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

struct ModeKeys {
    Mode mode;
    std::string_view menu;  // one command per character
    std::string_view load;
};
constexpr ModeKeys MODE_KEYS[] = {
    {Mode::TUNE, "Q", ""}, {Mode::CW, "P", "P"}, {Mode::USB, "O", "O"},     {Mode::LSB, "N", "N"},
    {Mode::AM, "M", "M"},  {Mode::FM, "L", "L"}, {Mode::RTTY, "XP", "PXP"},
};

struct FilterKey {
    Filter filter;
    char command;
};
constexpr FilterKey FILTER_KEYS[] = {
    {Filter::KHZ_6_0, cmd::FILTER_6_0},   {Filter::KHZ_2_4, cmd::FILTER_2_4},   {Filter::KHZ_1_8, cmd::FILTER_1_8},
    {Filter::KHZ_0_50, cmd::FILTER_0_50}, {Filter::KHZ_0_25, cmd::FILTER_0_25},
};

}  // namespace

std::string_view modeKeys(Mode mode) {
    for (const auto& entry : MODE_KEYS)
        if (entry.mode == mode) return entry.menu;
    return {};
}

std::string_view modeLoadKeys(Mode mode) {
    for (const auto& entry : MODE_KEYS)
        if (entry.mode == mode) return entry.load;
    return {};
}

char filterKey(Filter filter) {
    for (const auto& entry : FILTER_KEYS)
        if (entry.filter == filter) return entry.command;
    return cmd::FILTER_0_25;
}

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
    deriveTexts(status);
}

}  // namespace paragon::radio
