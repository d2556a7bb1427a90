// operations.h - the radio driven in the terms other programs and scripts
// use: a frequency in hertz, a mode by name, a passband, a VFO, split, a
// memory channel. Shared by the network server and the one-shot commands.
//
// Each operation checks its value before anything is sent (a Failure
// ILLEGAL_FUNCTION_CALL, nothing on the line), sends the same command
// sequences the pop-ups send, then makes one fresh complete status read and
// checks that the radio shows the result. So there are three outcomes, and
// only the first is "done":
// - a return: the radio shows the result; the decoded status is its state
//   after the operation, and a caller can answer from it;
// - a Failure DEVICE_FAULT ("the radio did not take ...: its status shows
//   ..."): the commands were sent and acknowledged, but the radio shows
//   something else (it ignored them, or a keyed entry was never closed);
// - any other Failure (no reply, the port gone, a value refused): sent
//   partly or not at all; the status is not to be trusted until read again.
// A wrong acknowledgement on the way decides none of this: it goes to the
// link's report (link.h: the screen, or the log of whoever sent the
// command), and the read-back tells whether the radio took the command.
//
// Decisions (memory mode or a VFO, split on or off) are taken from the
// decoded status the caller hands in, which should be fresh: an operation
// that needs to know where the radio stands reads it first when it is not
// known.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link.h"
#include "status.h"

namespace paragon::radio {

// What the radio can be tuned to: 0.10000 to 29.99999 MHz in 10 Hz steps.
inline constexpr std::int64_t LOWEST_HZ = 100'000;
inline constexpr std::int64_t HIGHEST_HZ = 29'999'990;
inline constexpr std::int64_t STEP_HZ = 10;

// Why the radio cannot hold a frequency in hertz ("frequency 14.250005 MHz
// is not on the 10 Hz steps"); "" when it can. The one judgement of a
// frequency for every front end and the memory table: a frequency off the
// steps is refused, never rounded to one the caller did not ask for.
std::string frequencyProblem(std::int64_t hertz);
inline bool tunable(std::int64_t hertz) { return frequencyProblem(hertz).empty(); }

// A mode by another program's name, and the name back: modeFromName and
// modeName (modes.h).

// The crystal filter nearest a passband in hertz (a tie goes to the wider).
Filter nearestFilter(int hertz);

// A VFO or memory operation by name: VFOA or A, VFOB or B, MEM; the
// selection in use (currVFO) gives Selection::NONE.
std::optional<Selection> selectionFromName(std::string_view name);

void setFrequency(Link& link, Status& status, std::int64_t hertz);
// The mode, then the filter if one is given.
void setMode(Link& link, Status& status, Mode mode, std::optional<Filter> filter);
void setFilter(Link& link, Status& status, Filter filter);
// VFO A or B, or memory operation on the selected channel; NONE keeps what
// is in use and only reads the status. From memory operation a VFO is
// reached the one way the radio has: a clear and the channel's frequency
// keyed in, then "F" if the radio put it on the other VFO.
void selectVfo(Link& link, Status& status, Selection wanted);
// Back where `before` (a status read before an operation that moved the
// radio, as a read of all channels does) shows it was: the memory channel,
// or the VFO with its frequency (keyed in, when coming from memory
// operation), mode and filter, each step confirmed by the status.
void putBack(Link& link, Status& status, const Status& before);
// Split works between the two VFOs; in memory operation it is refused.
void setSplit(Link& link, Status& status, bool on);
// Memory operation on channel 0..63.
void selectChannel(Link& link, Status& status, int channel);

// The page's arrows, with the read-back the other operations make: tune
// `times` steps of the tuning rate (on a memory channel, the next or
// previous channel), or step the band (100 kHz; 1 MHz with fast tuning on).
// Each fails when the status shows the same frequency (and channel).
void tune(Link& link, Status& status, bool up, int times);
void stepBand(Link& link, Status& status, bool up);

// The VFO functions the radio has.
enum class VfoOperation { COPY_A_TO_B, EXCHANGE, UP, DOWN, BAND_UP, BAND_DOWN };
void vfoOperation(Link& link, Status& status, VfoOperation op);

}  // namespace paragon::radio
