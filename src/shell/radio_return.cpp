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
    radio::putBack(link, status, before);
    if (trace) trace->note(prefix + "the radio is back: " + radio::statusLine(status));
}

}  // namespace paragon::shell
