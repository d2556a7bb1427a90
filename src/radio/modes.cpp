// modes.cpp - looking modes and filters up by their texts; see modes.h.
#include "modes.h"

#include <string>

#include "platform/ascii_case.h"

namespace paragon::radio {

namespace {

// The tables are indexed by the enums.
constexpr bool inEnumOrder() {
    for (int i = 0; i < static_cast<int>(std::size(MODES)); ++i)
        if (static_cast<int>(MODES[i].mode) != i) return false;
    for (int i = 0; i < static_cast<int>(std::size(FILTERS)); ++i)
        if (static_cast<int>(FILTERS[i].filter) != i) return false;
    return true;
}
static_assert(inEnumOrder());

}  // namespace

std::optional<Mode> modeFromText(std::string_view text) {
    for (const auto& entry : MODES)
        if (entry.text == text) return entry.mode;
    return std::nullopt;
}

std::optional<Filter> filterFromText(std::string_view text) {
    for (const auto& entry : FILTERS)
        if (entry.text == text) return entry.filter;
    return std::nullopt;
}

std::optional<Mode> modeFromName(std::string_view name) {
    const std::string wanted = platform::asciiUpper(name);
    for (const auto& entry : MODES)
        if (entry.text == wanted || (!entry.dataName.empty() && entry.dataName == wanted)) return entry.mode;
    return std::nullopt;
}

}  // namespace paragon::radio
