// operations.cpp - frequency, mode, filter, VFO, split and channel for other
// programs and scripts; see operations.h.
#include "operations.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "commands.h"
#include "platform/ascii_case.h"
#include "platform/failure.h"
#include "status_report.h"

namespace paragon::radio {

namespace {

struct VfoKeys {
    VfoOperation op;
    std::string_view commands;
};
// Band down starts with a clear, as the auxiliary functions send it.
constexpr VfoKeys VFO_KEYS[] = {
    {VfoOperation::COPY_A_TO_B, "E"}, {VfoOperation::EXCHANGE, "F"}, {VfoOperation::UP, "["},
    {VfoOperation::DOWN, "]"},        {VfoOperation::BAND_UP, "XZ"}, {VfoOperation::BAND_DOWN, "=XY"},
};

void send(Link& link, char command) { link.sendCommand(std::string_view(&command, 1)); }
// Each character is a command of its own, with its own carriage return and acknowledgement: "XZ"
// goes out as X, acknowledgement, Z, acknowledgement.
void sendAll(Link& link, std::string_view commands) {
    for (char c : commands) send(link, c);
}

// A wrong acknowledgement does not stop sendCommand, so comparing the status read afterwards is
// how an operation finds out that a command had no effect. By then the caller's status already
// holds what the radio shows.
[[noreturn]] void notShown(const std::string& wanted, const std::string& shown) {
    throw platform::Failure(platform::DEVICE_FAULT, "the radio did not take " + wanted + ": its status shows " + shown);
}

// Works in units of 10 Hz, so the last five digits are the fraction. Padding to six keeps a digit
// before the point: 100000 Hz gives "10000", then "010000", then "0.10000 MHz".
std::string megahertz(std::int64_t hertz) {
    std::string digits = std::to_string(hertz / 10);
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
    return digits.substr(0, digits.size() - 5) + "." + digits.substr(digits.size() - 5) + " MHz";
}

std::string selectionText(Selection s) {
    switch (s) {
    case Selection::VFO_A: return "VFO A";
    case Selection::VFO_B: return "VFO B";
    case Selection::MEMORY: return "memory operation";
    case Selection::NONE: break;
    }
    return "nothing";
}

// Reads only when no frame has been decoded yet; a status that is already known is used as it
// stands, however old.
void ensureKnown(Link& link, Status& status) {
    if (!status.known()) readCompleteStatus(link, status);
}

// The stored-frequency form ("@", the two MHz digits, the point, the five
// digits to 10 Hz), closed with "@" as the front panel's entry is: a radio
// takes the entry only at the closing key (or at the next command, which
// only the memory load relies on), never at a status request. On a memory
// channel the radio is cleared first: it takes digits as a channel number
// until then, and a frequency keyed in after the clear is what brings it
// back to a VFO (memory tune only ever enters memory operation). Which VFO
// takes it is the radio's to say. Ends with a fresh status.
void keyInFrequency(Link& link, Status& status, std::int64_t hertz) {
    std::string digits = std::to_string(hertz / STEP_HZ);
    digits.insert(0, 7 - digits.size(), '0');
    if (status.inMemoryMode()) send(link, cmd::CLEAR);
    send(link, cmd::FREQUENCY);
    send(link, digits[0]);
    send(link, digits[1]);
    send(link, cmd::DECIMAL_POINT);
    for (int i = 2; i < 7; ++i) send(link, digits[i]);
    send(link, cmd::FREQUENCY);
    readCompleteStatus(link, status);
}

// From memory operation to a VFO, keying in `hertz`; then the other VFO
// if the radio put the frequency on the one not wanted. Ends with a fresh
// status, which the caller judges.
void leaveMemoryFor(Link& link, Status& status, Selection wanted, std::int64_t hertz) {
    keyInFrequency(link, status, hertz);
    if (!status.inMemoryMode() && status.selection != wanted) {
        send(link, cmd::CHANGE_VFO);
        readCompleteStatus(link, status);
    }
}

}  // namespace

std::string frequencyProblem(std::int64_t hertz) {
    if (hertz < LOWEST_HZ || hertz > HIGHEST_HZ)
        return "frequency " + megahertzText(hertz) + " MHz is outside 0.1 to 29.99999 MHz";
    if (hertz % STEP_HZ != 0) return "frequency " + megahertzText(hertz) + " MHz is not on the 10 Hz steps";
    return "";
}

Filter nearestFilter(int hertz) {
    Filter best = Filter::KHZ_6_0;
    int bestDistance = -1;
    // FILTERS runs from the widest down, so on a tie the wider stays.
    for (const auto& f : FILTERS) {
        const int distance = std::abs(f.hertz - hertz);
        if (bestDistance < 0 || distance < bestDistance) {
            best = f.filter;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<Selection> selectionFromName(std::string_view name) {
    const std::string n = platform::asciiUpper(name);
    if (n == "VFOA" || n == "A" || n == "MAIN") return Selection::VFO_A;
    if (n == "VFOB" || n == "B" || n == "SUB") return Selection::VFO_B;
    if (n == "MEM" || n == "MEMORY") return Selection::MEMORY;
    if (n == "CURRVFO" || n == "CURRENT") return Selection::NONE;
    return std::nullopt;
}

void setFrequency(Link& link, Status& status, std::int64_t hertz) {
    const std::int64_t wanted = hertz;
    if (const std::string problem = frequencyProblem(hertz); !problem.empty())
        throw platform::Failure(platform::ILLEGAL_FUNCTION_CALL, problem);
    ensureKnown(link, status);
    keyInFrequency(link, status, wanted);
    if (status.frequencyHz != wanted) notShown(megahertz(wanted), megahertz(status.frequencyHz));
}

void setMode(Link& link, Status& status, Mode mode, std::optional<Filter> filter) {
    sendAll(link, modeKeys(mode));
    if (filter) send(link, filterKey(*filter));
    readCompleteStatus(link, status);
    if (status.mode != mode) notShown("mode " + std::string(modeText(mode)), "mode " + status.ST_MODE);
    // Without a requested filter, whatever filter the radio shows is accepted.
    if (filter && status.filter != *filter)
        notShown("filter " + std::string(filterText(*filter)), "filter " + status.ST_FILTER);
}

void setFilter(Link& link, Status& status, Filter filter) {
    send(link, filterKey(filter));
    readCompleteStatus(link, status);
    if (status.filter != filter) notShown("filter " + std::string(filterText(filter)), "filter " + status.ST_FILTER);
}

void selectVfo(Link& link, Status& status, Selection wanted) {
    ensureKnown(link, status);
    if (wanted == Selection::NONE) {
        readCompleteStatus(link, status);
        return;
    }
    // Memory tune enters memory operation; "F" changes between the VFOs.
    // Back from a channel, its frequency is keyed in, so that the radio
    // goes on sounding where it was.
    if (wanted == Selection::MEMORY) {
        if (!status.inMemoryMode()) send(link, cmd::MEMORY_TUNE);
        readCompleteStatus(link, status);
    } else if (status.inMemoryMode()) {
        leaveMemoryFor(link, status, wanted, status.frequencyHz);
    } else {
        if (status.selection != wanted) send(link, cmd::CHANGE_VFO);
        readCompleteStatus(link, status);
    }
    if (status.selection != wanted) notShown(selectionText(wanted), selectionText(status.selection));
}

void putBack(Link& link, Status& status, const Status& before) {
    ensureKnown(link, status);
    if (before.inMemoryMode()) {
        if (before.channel) selectChannel(link, status, *before.channel);
        return;
    }
    if (before.selection != Selection::VFO_A && before.selection != Selection::VFO_B) return;
    if (status.inMemoryMode())
        leaveMemoryFor(link, status, before.selection, before.frequencyHz);
    else
        selectVfo(link, status, before.selection);
    if (status.selection != before.selection)
        notShown(selectionText(before.selection), selectionText(status.selection));
    if (status.frequencyHz != before.frequencyHz) setFrequency(link, status, before.frequencyHz);
    if (before.mode && status.mode != before.mode) setMode(link, status, *before.mode, std::nullopt);
    if (status.filter != before.filter) setFilter(link, status, before.filter);
}

void setSplit(Link& link, Status& status, bool on) {
    // Comes before the refusal because that depends on the selection; an unknown status is
    // therefore read first.
    ensureKnown(link, status);
    if (status.inMemoryMode())
        throw platform::Failure(platform::ILLEGAL_FUNCTION_CALL,
                                "split works between the VFOs; the radio is in memory operation");
    // The same command serves both directions, so it is sent only when the state has to change.
    if (status.split != on) send(link, cmd::SPLIT);
    readCompleteStatus(link, status);
    if (status.split != on) notShown(on ? "split on" : "split off", status.split ? "split on" : "split off");
}

void selectChannel(Link& link, Status& status, int channel) {
    if (channel < 0 || channel >= MEMORY_CHANNELS)
        throw platform::Failure(platform::ILLEGAL_FUNCTION_CALL,
                                "the radio's channels are 0 to 63, not " + std::to_string(channel));
    ensureKnown(link, status);
    if (!status.inMemoryMode()) send(link, cmd::MEMORY_TUNE);
    // Always two digits, each its own command: channel 7 is sent as 0 then 7.
    send(link, static_cast<char>('0' + channel / 10));
    send(link, static_cast<char>('0' + channel % 10));
    readCompleteStatus(link, status);
    // A channel byte that is no valid number leaves status.channel empty, which differs from every
    // channel and so is reported too.
    if (!status.inMemoryMode() || status.channel != channel)
        notShown("channel " + std::to_string(channel),
                 status.inMemoryMode() ? "channel " + status.ST_MEMCH : selectionText(status.selection));
}

void tune(Link& link, Status& status, bool up, int times) {
    ensureKnown(link, status);
    const auto hz = status.frequencyHz;
    const auto channel = status.channel;
    for (int i = 0; i < times; ++i) send(link, up ? cmd::TUNE_UP : cmd::TUNE_DOWN);
    readCompleteStatus(link, status);
    if (status.frequencyHz == hz && status.channel == channel)
        throw platform::Failure(platform::DEVICE_FAULT,
                                "the radio did not take the tuning: its status shows the same frequency");
}

void stepBand(Link& link, Status& status, bool up) {
    ensureKnown(link, status);
    const auto hz = status.frequencyHz;
    send(link, up ? cmd::STEP_UP : cmd::STEP_DOWN);
    readCompleteStatus(link, status);
    if (status.frequencyHz == hz)
        throw platform::Failure(platform::DEVICE_FAULT,
                                "the radio did not take the step: its status shows the same frequency");
}

// No decision here depends on the earlier status, so it is not read first. The result is not
// compared with anything; the caller finds it in the status.
void vfoOperation(Link& link, Status& status, VfoOperation op) {
    for (const auto& entry : VFO_KEYS)
        if (entry.op == op) sendAll(link, entry.commands);
    readCompleteStatus(link, status);
}

}  // namespace paragon::radio
