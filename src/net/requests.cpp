// requests.cpp - protocol requests against the radio; see requests.h.
#include "requests.h"

#include <cctype>
#include <optional>
#include <string>

#include "capabilities.h"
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

std::string upper(std::string_view word) {
    std::string out(word);
    // toupper is undefined for negative values, which a plain char can hold for bytes above 127,
    // so the character goes through unsigned char first.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The VFO functions by the protocol's names; the ones this radio has not
// (TOGGLE, FROM_VFO, TO_VFO, MCL, LEFT, RIGHT, TUNE) are not available.
std::optional<VfoOperation> vfoOp(std::string_view word) {
    const std::string n = upper(word);
    if (n == "CPY") return VfoOperation::COPY_A_TO_B;
    if (n == "XCHG") return VfoOperation::EXCHANGE;
    if (n == "UP") return VfoOperation::UP;
    if (n == "DOWN") return VfoOperation::DOWN;
    if (n == "BAND_UP") return VfoOperation::BAND_UP;
    if (n == "BAND_DOWN") return VfoOperation::BAND_DOWN;
    return std::nullopt;
}
// Tells a real function this radio has not, answered "not available", from a word that is no
// function at all, answered "invalid argument".
bool knownVfoOp(std::string_view word) {
    const std::string n = upper(word);
    for (const char* other : {"TOGGLE", "FROM_VFO", "TO_VFO", "MCL", "LEFT", "RIGHT", "TUNE"})
        if (n == other) return true;
    return false;
}

// The filter a passband asks for; none keeps the filter the radio has. An
// empty optional inside: the passband is not one the protocol allows.
struct Passband {
    // The default, valid with no filter, means that the filter stays as it is.
    bool valid = true;
    std::optional<radio::Filter> filter;
};
// checkSet reads only valid and perform only filter. With "M USB 0" the mode's normal filter is
// chosen, with 2400 the nearest one, with -1 or no passband none; -5 or 2000000 is invalid.
Passband passband(const Request& r, radio::Mode mode) {
    if (r.args.size() < 2) return {};
    auto hz = parseHertz(r.args[1]);
    if (!hz || *hz < -1 || *hz > 1'000'000) return {false, std::nullopt};
    if (*hz == -1) return {};
    if (*hz == 0) return {true, radio::normalFilter(mode)};
    return {true, radio::nearestFilter(static_cast<int>(*hz))};
}

// The arguments of a set, checked before the line is asked for.
Error checkSet(const Request& r) {
    // a[0] is read without a test, so the caller must have compared the argument count with
    // minArgs first, as needOf and answer do.
    const auto& a = r.args;
    switch (r.info->command) {
    case Command::SET_FREQ: {
        auto hz = parseHertz(a[0]);
        if (!hz) return Error::INVALID_ARGUMENT;
        // The limits are tested on the rounded frequency, so a request slightly outside that
        // rounds onto a limit is accepted.
        const auto tuned = radio::nearestStep(*hz);
        return tuned >= radio::LOWEST_HZ && tuned <= radio::HIGHEST_HZ ? Error::OK : Error::INVALID_ARGUMENT;
    }
    case Command::SET_MODE: {
        auto mode = radio::modeFromName(a[0]);
        if (!mode || *mode == radio::Mode::TUNE) return Error::INVALID_ARGUMENT;
        return passband(r, *mode).valid ? Error::OK : Error::INVALID_ARGUMENT;
    }
    case Command::SET_VFO: return vfoArgument(a[0]) ? Error::OK : Error::INVALID_ARGUMENT;
    case Command::SET_SPLIT: {
        auto on = parseInteger(a[0]);
        if (!on || (*on != 0 && *on != 1)) return Error::INVALID_ARGUMENT;
        // The transmit VFO is checked only for being a known name; perform uses the on or off
        // argument alone.
        if (a.size() > 1 && !vfoArgument(a[1])) return Error::INVALID_ARGUMENT;
        return Error::OK;
    }
    case Command::SET_PTT: {
        auto ptt = parseInteger(a[0]);
        if (!ptt || *ptt < 0 || *ptt > 3) return Error::INVALID_ARGUMENT;
        // Receiving is what the radio does anyway; keying it is not ours.
        return *ptt == 0 ? Error::OK : Error::NOT_AVAILABLE;
    }
    case Command::SET_MEM: {
        auto ch = parseInteger(a[0]);
        return ch && *ch >= 0 && *ch < radio::MEMORY_CHANNELS ? Error::OK : Error::INVALID_ARGUMENT;
    }
    case Command::VFO_OP:
        if (vfoOp(a[0])) return Error::OK;
        return knownVfoOp(a[0]) ? Error::NOT_AVAILABLE : Error::INVALID_ARGUMENT;
    // Sets marked UNAVAILABLE pass here, whatever their arguments, and are refused later by the
    // switch in answer.
    default: return Error::OK;
    }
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

// Decides whether a request goes to answer or to perform. One with too few or bad arguments needs
// NOTHING, so it goes to answer, which repeats the checks and names the error without occupying
// the line.
Need needOf(const Request& r) {
    if (!r.info || static_cast<int>(r.args.size()) < r.info->minArgs) return Need::NOTHING;
    switch (r.info->command) {
    case Command::GET_FREQ:
    case Command::GET_MODE:
    case Command::GET_VFO:
    case Command::GET_SPLIT:
    case Command::GET_MEM:
    case Command::GET_VFO_INFO: return Need::STATUS;
    case Command::SET_FREQ:
    case Command::SET_MODE:
    case Command::SET_VFO:
    case Command::SET_SPLIT:
    case Command::SET_MEM:
    case Command::VFO_OP: return checkSet(r) == Error::OK ? Need::LINE : Need::NOTHING;
    default: return Need::NOTHING;
    }
}

// The order of the checks matters: info must be there before minArgs is read, and the count must
// be right before checkSet looks at the arguments.
Reply answer(const Request& r, const radio::Status& s, int clientTimeoutMs) {
    if (!r.info) return failed(Error::NOT_IMPLEMENTED);
    if (static_cast<int>(r.args.size()) < r.info->minArgs) return failed(Error::INVALID_ARGUMENT);
    if (r.info->kind == ReplyKind::SET) {
        if (Error e = checkSet(r); e != Error::OK) return failed(e);
    }
    Reply reply;
    auto value = [&](const char* key, std::string v) { reply.values.emplace_back(key, std::move(v)); };
    auto lines = [&](const std::vector<std::string>& all) {
        // With an empty key formatReply writes the line as it is, even in the extended form, where
        // other values get "Key: " in front.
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
    // When the status shows no channel, the answer is channel 0.
    case Command::GET_MEM: value("Channel", std::to_string(s.channel.value_or(0))); break;
    case Command::GET_INFO: value("Info", infoText()); break;
    case Command::GET_POWERSTAT: value("Power Status", "1"); break;
    case Command::GET_VFO_INFO: {
        // The status frame shows the VFO in use only; the other one cannot be
        // read without selecting it.
        auto wanted = r.args.empty() ? std::optional<Selection>(Selection::NONE) : vfoArgument(r.args[0]);
        // NONE stands for the VFO in use and always matches. With VFO A selected, "1" is answered,
        // "VFOB" is not targetable, and an unknown word is an invalid argument.
        if (!wanted) return failed(Error::INVALID_ARGUMENT);
        if (*wanted != Selection::NONE && *wanted != s.selection) return failed(Error::NOT_TARGETABLE);
        value("Freq", std::to_string(s.frequencyHz));
        value("Mode", modeOf(s));
        value("Width", width(s));
        value("Split", s.split ? "1" : "0");
        value("SatMode", "0");
        break;
    }
    case Command::CHK_VFO: value("ChkVFO", "0"); break;
    case Command::DUMP_STATE: lines(dumpStateLines(clientTimeoutMs)); break;
    case Command::DUMP_CAPS: lines(dumpCapsLines()); break;
    case Command::SET_PTT:
    case Command::QUIT: break;
    case Command::UNAVAILABLE: return failed(Error::NOT_AVAILABLE);
    default: return failed(Error::INTERNAL);  // a set that needs the line
    }
    return reply;
}

// Call this only when needOf returned LINE: the arguments are dereferenced without a test because
// checkSet has already accepted them. The radio operations work on s directly, and what they throw
// passes through to the caller, who can turn it into a reply with errorOf.
Reply perform(const Request& r, radio::Link& link, radio::Status& s) {
    const auto& a = r.args;
    switch (r.info->command) {
    case Command::SET_FREQ: radio::setFrequency(link, s, *parseHertz(a[0])); break;
    case Command::SET_MODE: {
        radio::Mode mode = *radio::modeFromName(a[0]);
        // The passband is worked out again for its filter; an empty one tells setMode to keep the
        // present filter.
        radio::setMode(link, s, mode, passband(r, mode).filter);
        break;
    }
    case Command::SET_VFO: radio::selectVfo(link, s, *vfoArgument(a[0])); break;
    case Command::SET_SPLIT: radio::setSplit(link, s, *parseInteger(a[0]) == 1); break;
    // The cast loses nothing, as checkSet has limited the channel to 0 up to MEMORY_CHANNELS - 1.
    case Command::SET_MEM: radio::selectChannel(link, s, static_cast<int>(*parseInteger(a[0]))); break;
    case Command::VFO_OP: radio::vfoOperation(link, s, *vfoOp(a[0])); break;
    default: return answer(r, s, 0);
    }
    return {};
}

// Groups the platform's failure numbers: a timeout is sent as "RPRT -5", a device or buffer
// failure as "RPRT -6", and a number not listed becomes INTERNAL, "RPRT -7".
Error errorOf(const platform::Failure& failure) {
    switch (failure.number()) {
    case platform::ILLEGAL_FUNCTION_CALL: return Error::INVALID_ARGUMENT;
    case platform::DEVICE_TIMEOUT: return Error::TIMEOUT;
    case platform::DEVICE_IO_ERROR:
    case platform::DEVICE_UNAVAILABLE:
    case platform::BUFFER_OVERFLOW: return Error::IO;
    case platform::DEVICE_FAULT: return Error::REJECTED;
    default: return Error::INTERNAL;
    }
}

}  // namespace paragon::net
