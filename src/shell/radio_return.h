// radio_return.h - puts the radio back where an operation found it.
//
// A one-shot `memory read` steps the radio through its channels and leaves
// it on channel 00; a program following the frequency would see the radio
// jump. Given the status read before, this returns the radio to the memory
// channel it was on, or to the VFO it was on with that VFO's frequency,
// mode and filter (radio::putBack, radio/operations.h: each step confirmed
// by the status, so a radio that does not follow is a Failure), and notes
// both ends in the wire trace.
#pragma once

#include <string_view>

#include "platform/trace.h"
#include "radio/link.h"
#include "radio/status.h"

namespace paragon::shell {

// what: the operation, for the trace ("memory read").
void putRadioBack(radio::Link& link, radio::Status& status, const radio::Status& before, platform::TraceSink* trace,
                  std::string_view what);

}  // namespace paragon::shell
