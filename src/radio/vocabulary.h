// vocabulary.h - the one vocabulary of radio operations that every front
// end speaks: a typed operation, one perform that carries it out through
// the radio operations (operations.h), and one classification of how it
// can fail.
//
// The rigctl requests, the page's messages and `paragon set` each judge
// their own words into an Operation before anything is sent (a value out
// of range is their own refusal, with their own words), then hand it to
// perform. perform either returns, and the decoded status is the fresh one
// that shows the result, or throws the radio operation's Failure; its
// class (refusalOf) is what a front end maps to its own answer: an RPRT
// code, the page's refusal, an exit status. So a failure means the same
// wherever it was met, and each protocol words it in one place.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "link.h"
#include "operations.h"
#include "platform/failure.h"
#include "status.h"

namespace paragon::radio {

struct SetFrequency {
    std::int64_t hertz;  // taken to the radio's nearest 10 Hz step
};
// The arrows: tune `times` steps of the tuning rate (on a memory channel,
// the next or previous channel), checked by the frequency read back.
struct Tune {
    bool up;
    int times = 1;
};
// 100 kHz up or down (1 MHz with fast tuning on), checked likewise.
struct Step {
    bool up;
};
struct SetMode {
    Mode mode;
    std::optional<Filter> filter;  // none keeps the radio's
};
struct SetFilter {
    Filter filter;
};
// VFO A or B, or memory operation on the selected channel; NONE keeps what
// is in use and only reads the status.
struct SelectVfo {
    Selection selection;
};
// A=B, exchange, up and down, band up and down, as the radio's VFO
// functions send them (no check beyond the status read).
struct VfoFunction {
    VfoOperation operation;
};
struct SetSplit {
    bool on;
};
struct SelectChannel {
    int channel;
};

using Operation =
    std::variant<SetFrequency, Tune, Step, SetMode, SetFilter, SelectVfo, VfoFunction, SetSplit, SelectChannel>;

// Carries the operation out; on return the status shows its result. The
// radio operation's Failure is thrown as it came.
void perform(Link& link, Status& status, const Operation& operation);

// Why an operation was not done, for every front end alike.
enum class Refusal : std::uint8_t {
    BUSY,       // the line was not free for it: the operator's sequence, or its turn did not come in time
    NOT_TAKEN,  // sent, but the radio's status does not show it
    SILENT,     // the radio did not answer
    GONE,       // the port failed: gone, or a line error on it
    INVALID,    // a value the radio cannot take, or cannot take now
};

// The class of a Failure thrown by perform or by a status read.
Refusal refusalOf(const platform::Failure& failure);

}  // namespace paragon::radio
