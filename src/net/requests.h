// requests.h - what each protocol request asks of the radio: its words
// judged once into a typed task (a get answered from a decoded status, a
// set as an operation of the one vocabulary, radio/vocabulary.h, or an
// answer that needs no radio), and a get answered from a status.
//
// A request is judged before the line is asked for: a bad or missing
// argument, a command the radio has nothing for, an unknown command are
// answered at once, and only a set with good arguments needs the line.
// A line that holds an unknown command was not read as its sender meant
// it, so nothing on it is sent to the radio: its sets are refused
// ("rejected") along with the unknown command's own "not implemented",
// while its gets are answered as usual.
//
// Frequencies go to the 10 Hz stored-frequency entry; the passband goes to
// the nearest crystal filter (-1 keeps the filter, 0 gives the mode's
// normal one); the VFO names VFOA (or 1), VFOB (or 2), MEM and currVFO;
// split 0 or 1 with any VFO name for the transmit VFO, which is always the
// other one on this radio.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "protocol.h"
#include "radio/status.h"
#include "radio/vocabulary.h"

namespace paragon::net {

enum class Need {
    NOTHING,  // answered without the radio
    STATUS,   // answered from a status that shows the radio's state
    LINE,     // sends commands: needs the line to itself
};

struct Task {
    Request request;  // as parsed: the reply's form and header
    Need need = Need::NOTHING;
    Error refusal = Error::OK;                  // not OK: answered with this error at once
    std::optional<radio::Operation> operation;  // what a LINE task does
    // get_vfo_info: the VFO asked about (NONE: the one in use).
    radio::Selection vfo = radio::Selection::NONE;
};

// The tasks of one line (without its line end), in order.
std::vector<Task> judgeLine(std::string_view line);

// The answer to a task that needs NOTHING or STATUS, from this status.
Reply answer(const Task& task, const radio::Status& status, int clientTimeoutMs);

}  // namespace paragon::net
