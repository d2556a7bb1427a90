// table.cpp - the memory table's operations; see table.h.
#include "table.h"

namespace paragon::memory {

// at() throws std::out_of_range for n past 63, and for a negative n too, since the cast turns it
// into a huge index.
const MemoryChannel& MemoryTable::channel(int n) const { return channels_.at(static_cast<std::size_t>(n)); }

void MemoryTable::setChannel(int n, const MemoryChannel& values) { channels_.at(static_cast<std::size_t>(n)) = values; }

// Writing an empty filterText makes isEmpty true for the channel although its other texts stay;
// the load into the radio then skips it.
void MemoryTable::setField(int n, Field field, const std::string& text) {
    MemoryChannel& ch = channels_.at(static_cast<std::size_t>(n));
    switch (field) {
    case Field::mhzText: ch.mhzText = text; break;
    case Field::fractionText: ch.fractionText = text; break;
    case Field::alphaTag: ch.alphaTag = text; break;
    case Field::modeText: ch.modeText = text; break;
    case Field::filterText: ch.filterText = text; break;
    }
}

bool MemoryTable::isEmpty(int n) const { return channel(n).filterText.empty(); }

}  // namespace paragon::memory
