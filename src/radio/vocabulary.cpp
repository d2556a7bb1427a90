// vocabulary.cpp - one perform for every front end, and the one
// classification of its failures; see vocabulary.h.
#include "vocabulary.h"

namespace paragon::radio {

void perform(Link& link, Status& status, const Operation& operation) {
    struct Visit {
        Link& link;
        Status& s;
        void operator()(const SetFrequency& o) const { setFrequency(link, s, o.hertz); }
        void operator()(const Tune& o) const { tune(link, s, o.up, o.times); }
        void operator()(const Step& o) const { stepBand(link, s, o.up); }
        void operator()(const SetMode& o) const { setMode(link, s, o.mode, o.filter); }
        void operator()(const SetFilter& o) const { setFilter(link, s, o.filter); }
        void operator()(const SelectVfo& o) const { selectVfo(link, s, o.selection); }
        void operator()(const VfoFunction& o) const { vfoOperation(link, s, o.operation); }
        void operator()(const SetSplit& o) const { setSplit(link, s, o.on); }
        void operator()(const SelectChannel& o) const { selectChannel(link, s, o.channel); }
    };
    std::visit(Visit{link, status}, operation);
}

Refusal refusalOf(const platform::Failure& failure) {
    switch (failure.number()) {
    case platform::ILLEGAL_FUNCTION_CALL: return Refusal::INVALID;
    case platform::DEVICE_TIMEOUT: return Refusal::SILENT;
    // A line error or lost bytes are the port's failure as much as a
    // vanished adapter: the radio was not reached as asked.
    case platform::DEVICE_IO_ERROR:
    case platform::DEVICE_UNAVAILABLE:
    case platform::BUFFER_OVERFLOW: return Refusal::GONE;
    default: return Refusal::NOT_TAKEN;
    }
}

}  // namespace paragon::radio
