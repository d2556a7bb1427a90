// web_messages.cpp - the page's messages read and the program's written,
// through nlohmann's JSON library; see web_messages.h.
#include "web_messages.h"

#include <nlohmann/json.hpp>

#include "radio/status_fields.h"

#include <cmath>

#include "platform/calendar.h"

namespace paragon::net::web {

namespace {

using nlohmann::json;

constexpr std::uint64_t LARGEST_ID = 9007199254740992ULL;  // 2^53: a script's numbers are exact up to it

struct Bad {
    std::string message;
};

const json& member(const json& object, const char* name) {
    static const json missing;
    auto it = object.find(name);
    if (it == object.end()) throw Bad{std::string("no \"") + name + "\""};
    return *it;
}

std::int64_t integer(const json& object, const char* name, std::int64_t lowest, std::int64_t highest) {
    const json& v = member(object, name);
    std::int64_t n = 0;
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(highest)) throw Bad{std::string("\"") + name + "\" is out of range"};
            n = static_cast<std::int64_t>(u);
        } else {
            n = v.get<std::int64_t>();
        }
    } else if (v.is_number_float()) {
        // A script may send 14200000.0; only whole numbers are taken.
        const double d = v.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < static_cast<double>(lowest) ||
            d > static_cast<double>(highest))
            throw Bad{std::string("\"") + name + "\" is not a whole number in range"};
        n = static_cast<std::int64_t>(d);
    } else {
        throw Bad{std::string("\"") + name + "\" is not a number"};
    }
    if (n < lowest || n > highest) throw Bad{std::string("\"") + name + "\" is out of range"};
    return n;
}

std::string text(const json& object, const char* name) {
    const json& v = member(object, name);
    if (!v.is_string()) throw Bad{std::string("\"") + name + "\" is not a text"};
    return v.get<std::string>();
}

bool flag(const json& object, const char* name) {
    const json& v = member(object, name);
    if (!v.is_boolean()) throw Bad{std::string("\"") + name + "\" is not true or false"};
    return v.get<bool>();
}

std::uint64_t idIn(const json& object) {
    return static_cast<std::uint64_t>(integer(object, "id", 1, static_cast<std::int64_t>(LARGEST_ID)));
}

// True for up.
bool direction(const json& object) {
    const std::string d = text(object, "direction");
    if (d == "up") return true;
    if (d == "down") return false;
    throw Bad{"\"direction\" is not \"up\" or \"down\""};
}

radio::Operation operation(const json& object) {
    const std::string op = text(object, "op");
    if (op == "frequency") return radio::SetFrequency{integer(object, "hz", 0, 1'000'000'000)};
    if (op == "tune") return radio::Tune{direction(object), static_cast<int>(integer(object, "times", 1, 100))};
    if (op == "step") return radio::Step{direction(object)};
    if (op == "mode") {
        const std::string name = text(object, "mode");
        const auto mode = radio::modeFromText(name);
        if (!mode) throw Bad{"\"mode\" is not one of TUNE, CW, USB, LSB, AM, FM, RTTY"};
        return radio::SetMode{*mode, std::nullopt};
    }
    if (op == "filter") {
        const auto filter = radio::filterFromText(text(object, "filter"));
        if (!filter) throw Bad{"\"filter\" is not one of 6.0, 2.4, 1.8, .50, .25"};
        return radio::SetFilter{*filter};
    }
    if (op == "vfo") {
        const std::string v = text(object, "vfo");
        if (v == "A") return radio::SelectVfo{radio::Selection::VFO_A};
        if (v == "B") return radio::SelectVfo{radio::Selection::VFO_B};
        if (v == "MEM") return radio::SelectVfo{radio::Selection::MEMORY};
        throw Bad{"\"vfo\" is not A, B or MEM"};
    }
    if (op == "copy") return radio::VfoFunction{radio::VfoOperation::COPY_A_TO_B};
    if (op == "exchange") return radio::VfoFunction{radio::VfoOperation::EXCHANGE};
    if (op == "split") return radio::SetSplit{flag(object, "on")};
    if (op == "channel") return radio::SelectChannel{static_cast<int>(integer(object, "channel", 0, 63))};
    throw Bad{"unknown \"op\": " + op.substr(0, 40)};
}

FromPage fromPage(const json& object) {
    if (!object.is_object()) throw Bad{"not a JSON object"};
    const std::string type = text(object, "type");
    if (type == "hello")
        return Hello{static_cast<std::uint64_t>(integer(object, "rev", 0, static_cast<std::int64_t>(LARGEST_ID)))};
    if (type == "command") {
        const std::uint64_t id = idIn(object);
        return Command{id, operation(object)};
    }
    if (type == "memory-read") return MemoryRead{idIn(object)};
    if (type == "memory-load") return MemoryLoad{idIn(object)};
    if (type == "memory-csv") return MemoryCsv{idIn(object)};
    if (type == "listen") {
        const std::string codec = text(object, "codec");
        if (codec == "opus") return Listen{Codec::OPUS};
        if (codec == "mulaw") return Listen{Codec::MULAW};
        if (codec == "none") return Listen{Codec::NONE};
        throw Bad{"\"codec\" is not opus, mulaw or none"};
    }
    if (type == "memory-upload") {
        const std::uint64_t id = idIn(object);
        return MemoryUpload{id, text(object, "csv")};
    }
    if (type == "memory-edit") {
        MemoryEdit e;
        e.id = idIn(object);
        e.channel = static_cast<int>(integer(object, "channel", 0, 63));
        e.frequency = text(object, "frequency");
        e.mode = text(object, "mode");
        e.filter = text(object, "filter");
        e.tag = text(object, "tag");
        return e;
    }
    throw Bad{"unknown \"type\": " + type.substr(0, 40)};
}

std::string_view selectionName(radio::Selection s) {
    switch (s) {
    case radio::Selection::VFO_A: return "A";
    case radio::Selection::VFO_B: return "B";
    case radio::Selection::MEMORY: return "MEM";
    case radio::Selection::NONE: break;
    }
    return "";
}

std::string_view linkName(LinkState l) {
    switch (l) {
    case LinkState::OK: return "ok";
    case LinkState::SILENT: return "silent";
    case LinkState::GONE: return "gone";
    case LinkState::UNKNOWN: break;
    }
    return "unknown";
}

std::string_view lineName(LineState l) {
    switch (l) {
    case LineState::OPERATOR: return "operator";
    case LineState::TRANSFER: return "transfer";
    case LineState::FREE: break;
    }
    return "free";
}

// What the page shows of a status, and what a push compares.
json statusJson(const radio::Status& s) {
    json j = {{"selection", selectionName(s.selection)},
              {"hz", s.frequencyHz},
              {"mode", s.ST_MODE},
              {"filter", s.ST_FILTER},
              {"split", s.split},
              {"tag", s.ST_ALPHA_TAG},
              {"offset", radio::offsetField(s)}};
    j["channel"] = s.inMemoryMode() && s.channel ? json(*s.channel) : json(nullptr);
    return j;
}

// "14.20000" from the spaced digit forms (" 1 4", " 2 0 0 0 0").
std::string frequencyOf(const memory::MemoryChannel& ch) {
    std::string mhz, fraction;
    for (char c : ch.mhzText)
        if (c != ' ') mhz += c;
    for (char c : ch.fractionText)
        if (c != ' ') fraction += c;
    while (mhz.size() > 1 && mhz.front() == '0') mhz.erase(0, 1);
    if (mhz.empty() && fraction.empty()) return "";
    return (mhz.empty() ? "0" : mhz) + "." + fraction;
}

std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

std::variant<FromPage, BadMessage> parseFromPage(std::string_view textIn) {
    const json parsed = json::parse(textIn.begin(), textIn.end(), nullptr, false);
    if (parsed.is_discarded()) return BadMessage{"not JSON"};
    try {
        return fromPage(parsed);
    } catch (const Bad& bad) {
        return BadMessage{bad.message};
    } catch (const json::exception&) {
        return BadMessage{"a member of the wrong kind"};
    }
}

std::optional<std::uint64_t> idOf(const FromPage& message) {
    return std::visit(
        [](const auto& m) -> std::optional<std::uint64_t> {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, Hello> || std::is_same_v<M, Listen>)
                return std::nullopt;
            else
                return m.id;
        },
        message);
}

bool PageState::operator==(const PageState& other) const {
    if (time != other.time || link != other.link || line != other.line || clients != other.clients ||
        browsers != other.browsers || transfer != other.transfer || audio != other.audio ||
        status.has_value() != other.status.has_value())
        return false;
    return !status || statusJson(*status) == statusJson(*other.status);
}

std::string formatState(const PageState& state, std::uint64_t rev) {
    json j = {{"type", "state"},
              {"rev", rev},
              {"time", state.time},
              {"link", linkName(state.link)},
              {"line", lineName(state.line)},
              {"clients", state.clients},
              {"browsers", state.browsers}};
    j["status"] = state.status ? statusJson(*state.status) : json(nullptr);
    if (state.transfer) {
        j["transfer"] = {{"kind", state.transfer->kind == TransferKind::READ ? "read" : "load"},
                         {"id", state.transfer->id},
                         {"done", state.transfer->done},
                         {"total", state.transfer->total}};
    } else {
        j["transfer"] = nullptr;
    }
    j["audio"] =
        state.audio ? json{{"running", state.audio->running}, {"message", state.audio->message}} : json(nullptr);
    return dump(j);
}

std::string_view refusalName(Refusal refusal) {
    switch (refusal) {
    case Refusal::BUSY: return "busy";
    case Refusal::NOT_TAKEN: return "not-taken";
    case Refusal::SILENT: return "silent";
    case Refusal::GONE: return "gone";
    case Refusal::INVALID: return "invalid";
    case Refusal::UNPAIRED: return "unpaired";
    }
    return "invalid";
}

Refusal refusalOf(radio::Refusal refusal) {
    switch (refusal) {
    case radio::Refusal::BUSY: return Refusal::BUSY;
    case radio::Refusal::NOT_TAKEN: return Refusal::NOT_TAKEN;
    case radio::Refusal::SILENT: return Refusal::SILENT;
    case radio::Refusal::GONE: return Refusal::GONE;
    case radio::Refusal::INVALID: return Refusal::INVALID;
    }
    return Refusal::NOT_TAKEN;
}

std::string formatSent(std::uint64_t id) { return dump({{"type", "reply"}, {"id", id}, {"result", "sent"}}); }

std::string formatDone(std::uint64_t id, std::uint64_t rev) {
    return dump({{"type", "reply"}, {"id", id}, {"result", "done"}, {"rev", rev}});
}

std::string formatCsvDone(std::uint64_t id, std::string_view csv) {
    return dump({{"type", "reply"}, {"id", id}, {"result", "done"}, {"csv", std::string(csv)}});
}

std::string formatRefused(std::uint64_t id, Refusal reason, std::string_view message) {
    return dump({{"type", "reply"},
                 {"id", id},
                 {"result", "refused"},
                 {"reason", refusalName(reason)},
                 {"message", std::string(message)}});
}

std::string formatMemory(const memory::MemoryTable& table, const std::vector<int>& changed, std::uint64_t rev,
                         const std::optional<memory::RadioMark>& radio) {
    json channels = json::array();
    for (int n = 0; n < memory::CHANNELS; ++n) {
        if (table.isEmpty(n)) {
            channels.push_back(nullptr);
            continue;
        }
        const memory::MemoryChannel& ch = table.channel(n);
        channels.push_back(
            {{"frequency", frequencyOf(ch)}, {"mode", ch.modeText}, {"filter", ch.filterText}, {"tag", ch.alphaTag}});
    }
    json mark = nullptr;
    if (radio)
        mark = {{"how", radio->kind == memory::RadioMark::Kind::READ ? "read" : "loaded"},
                {"at", platform::utcText(radio->at)}};
    return dump({{"type", "memory"}, {"rev", rev}, {"channels", channels}, {"changed", changed}, {"radio", mark}});
}

std::string formatError(std::string_view message) {
    return dump({{"type", "error"}, {"message", std::string(message)}});
}

}  // namespace paragon::net::web
