// requests.h - what each protocol request does with the radio: a get
// answered from a decoded status, a set carried out through the radio
// operations (radio/operations.h), the rest answered from what the radio is.
//
// A request is judged before the line is asked for: a bad or missing
// argument, a command the radio has nothing for, an unknown command are
// answered at once, and only a set with good arguments needs the line.
// Frequencies go to the 10 Hz stored-frequency entry; the passband goes to
// the nearest crystal filter (-1 keeps the filter, 0 gives the mode's
// normal one); the VFO names VFOA (or 1), VFOB, MEM and currVFO; split
// 0 or 1 with any VFO name for the transmit VFO, which is always the other
// one on this radio.
#pragma once

#include "platform/failure.h"
#include "protocol.h"
#include "radio/link.h"
#include "radio/status.h"

namespace paragon::net {

enum class Need {
    NOTHING,  // answered without the radio
    STATUS,   // answered from a status that shows the radio's state
    LINE,     // sends commands: needs the line to itself
};
Need needOf(const Request& request);

// The answer to a request that needs NOTHING or STATUS, from this status.
Reply answer(const Request& request, const radio::Status& status, int clientTimeoutMs);

// Carries out a request that needs the LINE; on return the status is the
// fresh one that confirms it. Failures of the radio are thrown (errorOf).
Reply perform(const Request& request, radio::Link& link, radio::Status& status);

// A radio failure as the protocol's error.
Error errorOf(const platform::Failure& failure);

}  // namespace paragon::net
