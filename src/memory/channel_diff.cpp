// channel_diff.cpp - see channel_diff.h.
#include "channel_diff.h"

#include <array>
#include <cctype>

#include "radio/status.h"
#include "transfer.h"

namespace paragon::memory {

namespace {

// The spaced digit form of the keys the load sends from these character
// positions (a missing position is keyed as "0"); none when one is not a digit.
template <std::size_t N>
std::optional<std::string> keyedDigits(const std::string& text, const std::array<std::size_t, N>& positions) {
    std::string spaced;
    for (std::size_t p : positions) {
        char c = p <= text.size() ? text[p - 1] : '0';
        if (c < '0' || c > '9') return std::nullopt;
        spaced += ' ';
        spaced += c;
    }
    return spaced;
}

constexpr std::array<std::size_t, 2> MHZ_DIGITS = {2, 4};
constexpr std::array<std::size_t, 5> FRACTION_DIGITS = {2, 4, 6, 8, 10};

}  // namespace

std::optional<MemoryChannel> radioForm(const MemoryChannel& ch) {
    if (ch.filterText.empty()) return std::nullopt;
    if (!radio::filterFromText(ch.filterText) || !loadableMode(ch.modeText)) return std::nullopt;
    if (ch.alphaTag.size() > radio::TAG_LENGTH) return std::nullopt;
    auto mhz = keyedDigits(ch.mhzText, MHZ_DIGITS);
    auto fraction = keyedDigits(ch.fractionText, FRACTION_DIGITS);
    if (!mhz || !fraction) return std::nullopt;
    std::string tag;
    for (char c : ch.alphaTag) {
        auto u = static_cast<unsigned char>(c);
        tag += std::isdigit(u) ? c : (u < 128 && std::isalpha(u)) ? static_cast<char>(std::toupper(u)) : ' ';
    }
    tag.resize(radio::TAG_LENGTH, ' ');
    return MemoryChannel{*mhz, *fraction, tag, ch.modeText, ch.filterText};
}

LoadPlan planLoadSince(const MemoryTable& wanted, const MemoryTable& old) {
    LoadPlan plan;
    for (int n = 0; n < CHANNELS; ++n) {
        if (wanted.isEmpty(n)) continue;  // the full load skips it too
        const auto want = radioForm(wanted.channel(n));
        const auto have = radioForm(old.channel(n));
        if (want && have && *want == *have) {
            ++plan.same;
        } else {
            plan.toSend.setChannel(n, wanted.channel(n));
            ++plan.sent;
        }
    }
    return plan;
}

}  // namespace paragon::memory
