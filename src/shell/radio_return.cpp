// radio_return.cpp - see radio_return.h.
#include "radio_return.h"

#include <string>

#include "radio/operations.h"
#include "radio/status_report.h"

namespace paragon::shell {

void putRadioBack(radio::Link& link, radio::Status& status, const radio::Status& before, platform::TraceSink* trace,
                  std::string_view what) {
    const std::string prefix = std::string(what) + ": ";
    if (trace) trace->note(prefix + "putting the radio back as it was: " + radio::statusLine(before));
    if (before.inMemoryMode()) {
        if (before.channel) radio::selectChannel(link, status, *before.channel);
    } else if (before.selection == radio::Selection::VFO_A || before.selection == radio::Selection::VFO_B) {
        radio::selectVfo(link, status, before.selection);
        if (status.frequencyHz != before.frequencyHz) radio::setFrequency(link, status, before.frequencyHz);
        if (before.mode && status.mode != before.mode) radio::setMode(link, status, *before.mode, std::nullopt);
        if (status.filter != before.filter) radio::setFilter(link, status, before.filter);
    }
    if (trace) trace->note(prefix + "the radio is back: " + radio::statusLine(status));
}

}  // namespace paragon::shell
