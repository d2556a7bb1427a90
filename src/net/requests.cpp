// requests.cpp - protocol requests against the radio; see requests.h.
#include "requests.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "capabilities.h"
#include "platform/ascii_case.h"
#include "radio/operations.h"

namespace paragon::net {

namespace {

using radio::Selection;
using radio::VfoOperation;

// Shared by checkSet, answer and perform, so a VFO word means the same when it is checked and when
// it is carried out.
std::optional<Selection> vfoArgument(std::string_view word) {
    // Some clients number the VFOs.
    if (word == "1") return Selection::VFO_A;
    if (word == "2") return Selection::VFO_B;
    return radio::selectionFromName(word);
}

// The VFO functions by the protocol's names; the ones this radio has not
// (TOGGLE, FROM_VFO, TO_VFO, MCL, LEFT, RIGHT, TUNE) are not available.
std::optional<VfoOperation> vfoOp(std::string_view word) {
    const std::string n = platform::asciiUpper(word);
    if (n == "CPY") return VfoOperation::COPY_A_TO_B;
    if (n == "XCHG") return VfoOperation::EXCHANGE;
    if (n == "UP") return VfoOperation::UP;
    if (n == "DOWN") return VfoOperation::DOWN;
    if (n == "BAND_UP") return VfoOperation::BAND_UP;
    if (n == "BAND_DOWN") return VfoOperation::BAND_DOWN;
    return std::nullopt;
}
bool knownVfoOp(std::string_view word) {
    const std::string n = platform::asciiUpper(word);
    for (const char* other : {"TOGGLE", "FROM_VFO", "TO_VFO", "MCL", "LEFT", "RIGHT", "TUNE"})
        if (n == other) return true;
    return false;
}

// The filter a passband word asks for: none keeps the filter the radio
// has; not valid when it is not a passband the protocol allows.
struct Passband {
    bool valid = false;
    std::optional<radio::Filter> filter;
};
Passband passband(std::string_view word, radio::Mode mode) {
    auto hz = parseHertz(word);
    if (!hz || *hz < -1 || *hz > 1'000'000) return {};
    if (*hz == -1) return {true, std::nullopt};
    if (*hz == 0) return {true, radio::normalFilter(mode)};
    return {true, radio::nearestFilter(static_cast<int>(*hz))};
}

// A set's words into its operation; the error when they are not good ones.
std::variant<radio::Operation, Error> judgeSet(const Request& r) {
    const auto& a = r.args;
    switch (r.info->command) {
    case Command::SET_FREQ: {
        auto hz = parseHertz(a[0]);
        if (!hz) return Error::INVALID_ARGUMENT;
        if (!radio::tunable(*hz)) return Error::INVALID_ARGUMENT;
        return radio::SetFrequency{*hz};
    }
    case Command::SET_MODE: {
        auto mode = radio::modeFromName(a[0]);
        if (!mode || *mode == radio::Mode::TUNE) return Error::INVALID_ARGUMENT;
        if (a.size() < 2) return radio::SetMode{*mode, std::nullopt};
        const Passband band = passband(a[1], *mode);
        if (!band.valid) return Error::INVALID_ARGUMENT;
        return radio::SetMode{*mode, band.filter};
    }
    case Command::SET_VFO: {
        auto vfo = vfoArgument(a[0]);
        if (!vfo) return Error::INVALID_ARGUMENT;
        return radio::SelectVfo{*vfo};
    }
    case Command::SET_SPLIT: {
        auto on = parseInteger(a[0]);
        if (!on || (*on != 0 && *on != 1)) return Error::INVALID_ARGUMENT;
        if (a.size() > 1 && !vfoArgument(a[1])) return Error::INVALID_ARGUMENT;
        return radio::SetSplit{*on == 1};
    }
    case Command::SET_MEM: {
        auto ch = parseInteger(a[0]);
        if (!ch || *ch < 0 || *ch >= radio::MEMORY_CHANNELS) return Error::INVALID_ARGUMENT;
        return radio::SelectChannel{static_cast<int>(*ch)};
    }
    case Command::VFO_OP:
        if (auto op = vfoOp(a[0])) return radio::VfoFunction{*op};
        return knownVfoOp(a[0]) ? Error::NOT_AVAILABLE : Error::INVALID_ARGUMENT;
    default: return Error::INTERNAL;
    }
}

Task judge(Request request) {
    Task t;
    t.request = std::move(request);
    const Request& r = t.request;
    if (!r.info) {
        t.refusal = Error::NOT_IMPLEMENTED;
        return t;
    }
    if (static_cast<int>(r.args.size()) < r.info->minArgs) {
        t.refusal = Error::INVALID_ARGUMENT;
        return t;
    }
    switch (r.info->command) {
    case Command::UNAVAILABLE: t.refusal = Error::NOT_AVAILABLE; break;
    case Command::GET_FREQ:
    case Command::GET_MODE:
    case Command::GET_VFO:
    case Command::GET_SPLIT:
    case Command::GET_MEM: t.need = Need::STATUS; break;
    case Command::GET_VFO_INFO:
        if (!r.args.empty()) {
            auto vfo = vfoArgument(r.args[0]);
            if (!vfo) {
                t.refusal = Error::INVALID_ARGUMENT;
                break;
            }
            t.vfo = *vfo;
        }
        t.need = Need::STATUS;
        break;
    case Command::SET_PTT: {
        auto ptt = parseInteger(r.args[0]);
        // Receiving is what the radio does anyway; keying it is not ours.
        if (!ptt || *ptt < 0 || *ptt > 3)
            t.refusal = Error::INVALID_ARGUMENT;
        else if (*ptt != 0)
            t.refusal = Error::NOT_AVAILABLE;
        break;
    }
    case Command::SET_FREQ:
    case Command::SET_MODE:
    case Command::SET_VFO:
    case Command::SET_SPLIT:
    case Command::SET_MEM:
    case Command::VFO_OP: {
        auto judged = judgeSet(r);
        if (const Error* e = std::get_if<Error>(&judged)) {
            t.refusal = *e;
        } else {
            t.operation = std::get<radio::Operation>(judged);
            t.need = Need::LINE;
        }
        break;
    }
    default: break;  // answered from what the radio is
    }
    return t;
}

std::string vfoName(Selection s) {
    switch (s) {
    case Selection::VFO_B: return "VFOB";
    case Selection::MEMORY: return "MEM";
    default: return "VFOA";
    }
}

// The transmit VFO: the other one while split, else the one in use.
std::string txVfo(const radio::Status& s) {
    // While split, any selection other than VFO B, memory included, reports VFOB as the transmit
    // side.
    if (s.split) return s.selection == Selection::VFO_B ? "VFOA" : "VFOB";
    return s.selection == Selection::VFO_B ? "VFOB" : "VFOA";
}

// A status without a mode is reported as USB, so the Mode value is filled in either way.
std::string modeOf(const radio::Status& s) { return s.mode ? std::string(radio::modeName(*s.mode)) : "USB"; }
std::string width(const radio::Status& s) { return std::to_string(radio::filterHertz(s.filter)); }

}  // namespace

std::vector<Task> judgeLine(std::string_view line) {
    std::vector<Task> tasks;
    for (Request& r : parseLine(line)) tasks.push_back(judge(std::move(r)));
    if (!tasks.empty() && !tasks.back().request.info) {
        for (Task& t : tasks) {
            if (t.need != Need::LINE) continue;
            t.need = Need::NOTHING;
            t.operation.reset();
            t.refusal = Error::REJECTED;
        }
    }
    return tasks;
}

Reply answer(const Task& t, const radio::Status& s, int clientTimeoutMs) {
    if (t.refusal != Error::OK) return failed(t.refusal);
    const Request& r = t.request;
    Reply reply;
    auto value = [&](const char* key, std::string v) { reply.values.emplace_back(key, std::move(v)); };
    auto lines = [&](const std::vector<std::string>& all) {
        for (const auto& line : all) reply.values.emplace_back("", line);
    };
    switch (r.info->command) {
    case Command::GET_FREQ: value("Frequency", std::to_string(s.frequencyHz)); break;
    case Command::GET_MODE:
        value("Mode", modeOf(s));
        value("Passband", width(s));
        break;
    case Command::GET_VFO: value("VFO", vfoName(s.selection)); break;
    case Command::GET_SPLIT:
        value("Split", s.split ? "1" : "0");
        value("TX VFO", txVfo(s));
        break;
    case Command::GET_PTT: value("PTT", "0"); break;
    case Command::GET_MEM: value("Channel", std::to_string(s.channel.value_or(0))); break;
    case Command::GET_INFO: value("Info", infoText()); break;
    case Command::GET_POWERSTAT: value("Power Status", "1"); break;
    case Command::GET_VFO_INFO:
        // The status frame shows the VFO in use only; the other one cannot be
        // read without selecting it.
        if (t.vfo != Selection::NONE && t.vfo != s.selection) return failed(Error::NOT_TARGETABLE);
        value("Freq", std::to_string(s.frequencyHz));
        value("Mode", modeOf(s));
        value("Width", width(s));
        value("Split", s.split ? "1" : "0");
        value("SatMode", "0");
        break;
    case Command::CHK_VFO: value("ChkVFO", "0"); break;
    case Command::DUMP_STATE: lines(dumpStateLines(clientTimeoutMs)); break;
    case Command::DUMP_CAPS: lines(dumpCapsLines()); break;
    case Command::SET_PTT:
    case Command::QUIT: break;
    default: return failed(Error::INTERNAL);  // a set, which needs the line
    }
    return reply;
}

}  // namespace paragon::net
