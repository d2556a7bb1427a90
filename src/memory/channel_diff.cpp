// channel_diff.cpp - see channel_diff.h.
#include "channel_diff.h"

#include "channel_check.h"
#include "radio/status.h"
#include "tag_code.h"

namespace paragon::memory {

std::optional<MemoryChannel> radioForm(const MemoryChannel& ch) {
    if (ch.filterText.empty() || !loadProblem(ch).empty()) return std::nullopt;
    if (ch.alphaTag.size() > radio::TAG_LENGTH) return std::nullopt;
    return MemoryChannel{ch.mhzText, ch.fractionText, radioTag(ch.alphaTag), ch.modeText, ch.filterText};
}

LoadPlan planLoadSince(const MemoryTable& wanted, const MemoryTable& old) {
    LoadPlan plan;
    for (int n = 0; n < CHANNELS; ++n) {
        if (wanted.isEmpty(n)) {
            if (!old.isEmpty(n)) plan.toClear.push_back(n);
            continue;
        }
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
