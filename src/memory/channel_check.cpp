// channel_check.cpp - see channel_check.h.
#include "channel_check.h"

#include "radio/operations.h"
#include "radio/status_report.h"

namespace paragon::memory {

namespace {

constexpr std::size_t MHZ_LENGTH = 4;        // " 1 4"
constexpr std::size_t FRACTION_LENGTH = 10;  // " 2 5 0 0 0"

std::string loadableModes() {
    std::string list;
    for (const radio::ModeEntry& entry : radio::MODES)
        if (!entry.loadKeys.empty()) list += (list.empty() ? "" : ", ") + std::string(entry.text);
    return list;
}

template <typename Entry>
std::string textsOf(const Entry& entries) {
    std::string list;
    for (const auto& entry : entries) list += (list.empty() ? "" : ", ") + std::string(entry.text);
    return list;
}

}  // namespace

std::optional<std::int64_t> channelHertz(const std::string& mhzText, const std::string& fractionText) {
    if (mhzText.size() != MHZ_LENGTH || fractionText.size() != FRACTION_LENGTH) return std::nullopt;
    std::int64_t tensOfHz = 0;
    for (const std::string* text : {&mhzText, &fractionText}) {
        for (std::size_t i = 0; i < text->size(); i += 2) {
            const char blank = (*text)[i], digit = (*text)[i + 1];
            if (blank != ' ' || digit < '0' || digit > '9') return std::nullopt;
            tensOfHz = tensOfHz * 10 + (digit - '0');
        }
    }
    return tensOfHz * radio::STEP_HZ;
}

ChannelCheck checkChannel(const MemoryChannel& ch) {
    const std::optional<std::int64_t> hertz = channelHertz(ch.mhzText, ch.fractionText);
    if (!hertz) {
        if (ch.mhzText.empty() && ch.fractionText.empty()) return {std::nullopt, "it has no frequency"};
        return {std::nullopt,
                "frequency texts '" + ch.mhzText + "." + ch.fractionText + "' are not the radio's digits"};
    }
    if (std::string problem = radio::frequencyProblem(*hertz); !problem.empty()) return {std::nullopt, problem};
    const std::optional<radio::Mode> mode = radio::modeFromText(ch.modeText);
    if (!mode) return {std::nullopt, "mode '" + ch.modeText + "' is no mode of the radio"};
    const std::optional<radio::Filter> filter = radio::filterFromText(ch.filterText);
    if (!filter) return {std::nullopt, "filter '" + ch.filterText + "' is none of " + textsOf(radio::FILTERS)};
    return {HeldChannel{*hertz, *mode, *filter}, ""};
}

std::string loadProblem(const MemoryChannel& ch) {
    const ChannelCheck check = checkChannel(ch);
    if (!check.held) return check.problem;
    if (radio::modeLoadKeys(check.held->mode).empty())
        return "mode " + ch.modeText + " cannot be loaded (only " + loadableModes() + ")";
    return "";
}

std::optional<BadChannel> firstBadChannel(const MemoryTable& table) {
    for (int n = 0; n < CHANNELS; ++n) {
        if (table.isEmpty(n)) continue;
        if (ChannelCheck check = checkChannel(table.channel(n)); !check.held) return BadChannel{n, check.problem};
    }
    return std::nullopt;
}

std::optional<BadChannel> firstUnloadableChannel(const MemoryTable& table) {
    for (int n = 0; n < CHANNELS; ++n) {
        if (table.isEmpty(n)) continue;
        if (std::string problem = loadProblem(table.channel(n)); !problem.empty()) return BadChannel{n, problem};
    }
    return std::nullopt;
}

}  // namespace paragon::memory
