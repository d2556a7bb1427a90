// radio_return.h - puts the radio back where an operation found it.
//
// A one-shot `memory read` steps the radio through its channels and leaves
// it on channel 00; a program following the frequency would see the radio
// jump. Given the status read before, this returns the radio to the memory
// channel it was on, or to the VFO it was on with that VFO's frequency,
// mode and filter. The radio keeps a VFO's settings through memory
// operation, so usually selecting the VFO is all it takes; whatever the
// status then shows otherwise is set again, each step confirmed by the
// status (radio/operations.h), so a radio that does not follow is a Failure.
// Both ends are noted in the wire trace.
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
