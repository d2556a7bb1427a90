// store.cpp - see store.h.
#include "store.h"

#include "channel_diff.h"

namespace paragon::memory {

std::vector<int> MemoryStore::changedChannels() const {
    const LoadPlan plan = planLoadSince(table_, radio_);
    // The clears first, as the one-shot load sends them: the channels typed
    // in after them bring the radio back from memory operation.
    std::vector<int> out = plan.toClear;
    for (int n = 0; n < CHANNELS; ++n)
        if (!plan.toSend.isEmpty(n)) out.push_back(n);
    return out;
}

bool MemoryStore::restore() {
    if (!keeper_) return false;
    std::optional<KeptTable> kept = keeper_->load();
    if (!kept) return false;
    table_ = kept->table;
    radio_ = kept->table;
    mark_ = kept->mark;
    changed();
    return true;
}

void MemoryStore::setChannel(int n, const MemoryChannel& channel) {
    table_.setChannel(n, channel);
    changed();
}

void MemoryStore::setField(int n, Field field, const std::string& text) {
    table_.setField(n, field, text);
    changed();
}

void MemoryStore::replaceTable(const MemoryTable& table) {
    table_ = table;
    changed();
}

void MemoryStore::channelRead(int n, const MemoryChannel& channel) {
    table_.setChannel(n, channel);
    radio_.setChannel(n, channel);
    changed();
}

void MemoryStore::channelLoaded(int n, const MemoryChannel& channel) {
    radio_.setChannel(n, channel);
    changed();
}

void MemoryStore::radioDone(RadioMark::Kind kind) {
    mark_ = RadioMark{kind, clock_.wallNow()};
    changed();
    if (keeper_) keeper_->keep(KeptTable{radio_, *mark_});
}

MemoryStore::Listening MemoryStore::listen(std::function<void()> told) {
    const int id = nextListener_++;
    listeners_.emplace(id, std::move(told));
    return Listening(*this, id);
}

void MemoryStore::changed() {
    ++revision_;
    // A copy: a listener may stop listening while it is told.
    const auto listeners = listeners_;
    for (const auto& [id, told] : listeners) told();
}

}  // namespace paragon::memory
