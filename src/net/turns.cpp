// turns.cpp - the radio line's turns; see turns.h.
#include "turns.h"

#include <algorithm>

namespace paragon::net {

LineTurns::LineTurns(radio::Link& link, const radio::Status& status, platform::Clock& clock,
                     std::chrono::milliseconds statusAge)
    : link_(link), status_(status), clock_(clock), statusAge_(statusAge) {}

Line LineTurns::at(platform::WaitPlace place) {
    if (!own_) {
        if (place == platform::WaitPlace::MID_EXCHANGE) {
            if (!exchange_) exchange_ = Begun{clock_.steadyNow(), answersOnItsAge()};
        } else {
            exchange_.reset();
        }
    }
    if (link_.held()) return Line::HELD;
    if (own_ || place != platform::WaitPlace::BETWEEN_EXCHANGES) return Line::BUSY;
    return Line::FREE;
}

bool LineTurns::showsRadio() const {
    return status_.known() && status_.readAt && status_.readAfterCommand == link_.commandsWritten();
}

bool LineTurns::answersOnItsAge() const { return showsRadio() && clock_.steadyNow() - *status_.readAt < statusAge_; }

bool LineTurns::answers() const {
    if (answersOnItsAge()) return true;
    if (!exchange_ || !exchange_->answered || !status_.known()) return false;
    // A server's own set changes the radio: until it has read the result,
    // the status shows the radio as it was when the set began. A command of
    // the program's is not the server's to look past.
    return own_ || showsRadio();
}

bool LineTurns::readSince(std::chrono::steady_clock::time_point moment) const {
    return showsRadio() && *status_.readAt >= moment;
}

std::chrono::milliseconds LineTurns::untilOld() const {
    if (!showsRadio()) return std::chrono::milliseconds(0);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*status_.readAt + statusAge_ - clock_.steadyNow());
    return std::max(left, std::chrono::milliseconds(0));
}

LineTurns::Exchange::Exchange(LineTurns& turns) : turns_(turns) {
    turns_.exchange_ = Begun{turns_.clock_.steadyNow(), turns_.answersOnItsAge()};
    turns_.own_ = true;
}

LineTurns::Exchange::~Exchange() {
    turns_.own_ = false;
    turns_.exchange_.reset();
}

}  // namespace paragon::net
