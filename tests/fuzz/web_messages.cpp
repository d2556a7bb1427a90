// web_messages.cpp - fuzz target: the browser page's messages, fed any
// bytes, and the program's messages made from whatever texts they carry.
//
// What must hold for any bytes: reading never throws and gives either a
// message or a reason (never empty); a message's values are within what
// the radio's commands take (a frequency of 0 to 1e9 Hz, 1 to 100 tuning
// steps, a channel 0 to 63, an id 1 to 2^53); and every message the program
// writes back, a state, a reply or an error naming the input's own texts,
// an upload's CSV or a table holding an edit's texts, is one valid JSON
// object of its type (texts that are no UTF-8 included).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "net/web_messages.h"

using namespace paragon;
using namespace paragon::net::web;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void validObject(const std::string& text, const char* type) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    require(!j.is_discarded() && j.is_object() && j["type"] == type);
}

constexpr std::uint64_t LARGEST_ID = 9007199254740992ULL;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = parseFromPage(text);
    if (const auto* bad = std::get_if<BadMessage>(&parsed)) {
        require(!bad->message.empty());
        validObject(formatError(bad->message), "error");
        return 0;
    }
    const FromPage& m = std::get<FromPage>(parsed);
    if (const auto id = idOf(m)) {
        require(*id >= 1 && *id <= LARGEST_ID);
        validObject(formatRefused(*id, Refusal::INVALID, text), "reply");
    }
    if (const auto* c = std::get_if<Command>(&m)) {
        std::visit(
            [](const auto& op) {
                using T = std::decay_t<decltype(op)>;
                if constexpr (std::is_same_v<T, radio::SetFrequency>)
                    require(op.hertz >= 0 && op.hertz <= 1'000'000'000);
                if constexpr (std::is_same_v<T, radio::Tune>) require(op.times >= 1 && op.times <= 100);
                if constexpr (std::is_same_v<T, radio::SelectChannel>) require(op.channel >= 0 && op.channel <= 63);
                if constexpr (std::is_same_v<T, radio::SelectVfo>)
                    require(op.selection == radio::Selection::VFO_A || op.selection == radio::Selection::VFO_B ||
                            op.selection == radio::Selection::MEMORY);
            },
            c->op);
    }
    if (const auto* e = std::get_if<MemoryEdit>(&m)) {
        require(e->channel >= 0 && e->channel <= 63);
        memory::MemoryTable table;
        table.setChannel(e->channel, memory::MemoryChannel{e->frequency, e->frequency, e->tag, e->mode,
                                                           e->filter.empty() ? "x" : e->filter});
        validObject(formatMemory(table, {e->channel}, 1, std::nullopt), "memory");
    }
    if (const auto* u = std::get_if<MemoryUpload>(&m)) validObject(formatCsvDone(u->id, u->csv), "reply");
    return 0;
}
