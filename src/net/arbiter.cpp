// arbiter.cpp - the turns on the line, the schedule, the failure window
// and the round of jobs; see arbiter.h.
#include "arbiter.h"

#include <algorithm>

#include "platform/failure.h"
#include "scoped_flags.h"

namespace paragon::net {

namespace {

Outcome refused(radio::Refusal refusal, std::string message) { return Outcome{refusal, std::move(message), false}; }

}  // namespace

// A job of the arbiter's on the line, for as long as the object lives: the
// exchange begins with the status as it stood.
class Arbiter::Own {
public:
    explicit Own(Arbiter& a) : a_(a) {
        a_.exchange_ = Begun{a_.clock_.steadyNow(), a_.answersOnItsAge()};
        a_.own_ = true;
    }
    ~Own() {
        a_.own_ = false;
        a_.exchange_.reset();
    }
    Own(const Own&) = delete;
    Own& operator=(const Own&) = delete;

private:
    Arbiter& a_;
};

Arbiter::Arbiter(radio::Link& link, radio::Status& status, platform::Clock& clock, ArbiterSettings settings,
                 ArbiterEvents events)
    : link_(link), status_(status), clock_(clock), settings_(settings), events_(std::move(events)) {
    // Freshness is judged by when each read asked, whoever read.
    link_.timeReadsBy(&clock_);
}

Arbiter::~Arbiter() {
    if (link_.readClock() == &clock_) link_.timeReadsBy(nullptr);
}

void Arbiter::add(FrontEnd& frontEnd) { frontEnds_.push_back(&frontEnd); }

void Arbiter::remove(FrontEnd& frontEnd) { std::erase(frontEnds_, &frontEnd); }

void Arbiter::log(const std::string& text) const {
    if (events_.log) events_.log(text);
}

Party Arbiter::join(std::string name) {
    auto seat = std::make_unique<Seat>();
    seat->party = nextParty_++;
    seat->name = std::move(name);
    seats_.push_back(std::move(seat));
    return seats_.back()->party;
}

Arbiter::Seat* Arbiter::seatOf(Party party) {
    for (auto& s : seats_)
        if (s->party == party && !s->lane && !s->gone) return s.get();
    return nullptr;
}

void Arbiter::leave(Party party) {
    Seat* seat = seatOf(party);
    if (!seat) return;
    // Taken out of the round at the outermost serve: a job of its may be
    // on the line now, and completes as usual.
    seat->jobs.clear();
    seat->gone = true;
}

std::size_t Arbiter::waiting(Party party) const {
    std::size_t n = 0;
    for (const auto& s : seats_)
        if (s->party == party && !s->gone) n += s->jobs.size();
    return n;
}

// --- The turns and the status ----------------------------------------------

Line Arbiter::at(platform::WaitPlace place) {
    if (!own_) {
        // A wait inside one of the program's exchanges marks the exchange as
        // begun: the first wait the arbiter sees of it (it cannot see the
        // exchange's first byte).
        if (place == platform::WaitPlace::MID_EXCHANGE) {
            if (!exchange_) exchange_ = Begun{clock_.steadyNow(), answersOnItsAge()};
        } else {
            exchange_.reset();
        }
    }
    if (heldByOperator()) return Line::HELD;
    if (own_ || place != platform::WaitPlace::BETWEEN_EXCHANGES) return Line::BUSY;
    return Line::FREE;
}

bool Arbiter::showsRadio() const {
    return status_.known() && status_.readAt && status_.readAfterCommand == link_.commandsWritten();
}

bool Arbiter::answersOnItsAge() const {
    return showsRadio() && clock_.steadyNow() - *status_.readAt < settings_.statusAge;
}

bool Arbiter::answers() const {
    if (answersOnItsAge()) return true;
    if (!exchange_ || !exchange_->answered || !status_.known()) return false;
    // A job's own set changes the radio: until it has read the result, the
    // status shows the radio as it was when the job began. A command of the
    // program's is not the arbiter's to look past.
    return own_ || showsRadio();
}

// A read begun at or after the moment that still shows the radio answers
// a get that was waiting when it began, however short the status age.
bool Arbiter::readSince(std::chrono::steady_clock::time_point moment) const {
    return showsRadio() && *status_.readAt >= moment;
}

std::chrono::milliseconds Arbiter::untilOld() const {
    if (!showsRadio()) return std::chrono::milliseconds(0);
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*status_.readAt + settings_.statusAge - clock_.steadyNow());
    return std::max(left, std::chrono::milliseconds(0));
}

std::optional<LineFailure> Arbiter::lineFailure() const {
    if (!failure_) return std::nullopt;
    if (status_.readAt && *status_.readAt > failure_->at) return std::nullopt;
    return failure_;
}

std::optional<LineFailure> Arbiter::failing() const {
    auto f = lineFailure();
    if (!f || !window_ || clock_.steadyNow() - f->at >= settings_.statusAge) return std::nullopt;
    return f;
}

std::size_t Arbiter::peers() const {
    std::size_t n = 0;
    for (const FrontEnd* f : frontEnds_) n += f->peers();
    return n;
}

bool Arbiter::readDue() const {
    return peers() > 0 && settings_.statusAge.count() > 0 && !failing() && untilOld() <= READ_AHEAD;
}

// --- The queue -------------------------------------------------------------

std::optional<Outcome> Arbiter::decide(const Entry& e) const {
    const bool late = clock_.steadyNow() - e.submitted >= QUEUE_LIMIT;
    const auto failed = failing();
    if (std::holds_alternative<ReadJob>(e.job)) {
        if (answers() || readSince(e.submitted)) return Outcome{};
        if (failed) return refused(failed->refusal, failed->message);
        // Held, or waited its time: the latest status there is.
        if (heldByOperator() || late) {
            if (status_.known()) return Outcome{};
            return refused(radio::Refusal::BUSY, heldByOperator() ? OPERATOR_BUSY : LINE_STAYED_BUSY);
        }
        return std::nullopt;
    }
    if (e.started) {
        // Under way: it waits out a hold, but not a radio that has failed.
        if (failed) return refused(failed->refusal, failed->message);
        return std::nullopt;
    }
    if (heldByOperator()) return refused(radio::Refusal::BUSY, OPERATOR_BUSY);
    if (failed) return refused(failed->refusal, failed->message);
    if (late) return refused(radio::Refusal::BUSY, LINE_STAYED_BUSY);
    return std::nullopt;
}

bool Arbiter::submit(Party party, Job job, Completion done) {
    Entry entry{std::move(job), std::move(done), clock_.steadyNow()};
    if (auto outcome = decide(entry)) {
        if (entry.done) entry.done(*outcome);
        return false;
    }
    Seat* seat = seatOf(party);
    if (!seat) return false;  // a party that has left: nothing to answer
    if (std::holds_alternative<StepsJob>(entry.job)) {
        auto lane = std::make_unique<Seat>();
        lane->party = party;
        lane->name = seat->name;
        lane->lane = true;
        lane->jobs.push_back(std::move(entry));
        seats_.push_back(std::move(lane));
        return true;
    }
    seat->jobs.push_back(std::move(entry));
    return true;
}

// Every waiting job that can be decided now is; the completions run after,
// so that one that submits or leaves finds the queue whole.
void Arbiter::settle() {
    std::vector<std::pair<Completion, Outcome>> decided;
    for (auto& seat : seats_) {
        for (auto it = seat->jobs.begin(); it != seat->jobs.end();) {
            auto outcome = decide(*it);
            if (!outcome) {
                ++it;
                continue;
            }
            decided.emplace_back(std::move(it->done), std::move(*outcome));
            it = seat->jobs.erase(it);
        }
    }
    for (auto& [done, outcome] : decided)
        if (done) done(outcome);
}

// One turn on the free line: the front job of the next seat in the round
// that needs the line, else the scheduled read when it is due. True when
// the screen was repainted.
bool Arbiter::turn() {
    const std::size_t n = seats_.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t index = (next_ + k) % n;
        Seat& seat = *seats_[index];
        if (seat.gone || seat.jobs.empty()) continue;
        next_ = index + 1;
        return run(seat);
    }
    if (readDue()) return scheduledRead();
    return false;
}

bool Arbiter::run(Seat& seat) {
    // Out of the queue while it runs: the waits inside it serve the front
    // ends, which may submit, leave and settle meanwhile.
    Entry entry = std::move(seat.jobs.front());
    seat.jobs.pop_front();
    const auto before = status_.frame;
    const bool wasKnown = status_.known();
    const bool read = std::holds_alternative<ReadJob>(entry.job);
    Outcome outcome;
    bool finished = true;
    {
        Own own(*this);
        // The party's commands, so the party's reports: to the log (and the
        // trace), never over the operator's screen; the completion follows
        // the read-back, not the acknowledgement.
        radio::WrongAckRoute route(
            link_, [this, name = seat.name](char ack) { log(name + ": radio: " + radio::Link::wrongAckText(ack)); });
        try {
            if (read) {
                readStatus();
            } else if (const auto* op = std::get_if<OperationJob>(&entry.job)) {
                radio::perform(link_, status_, op->operation);
                failure_.reset();
            } else {
                entry.started = true;
                finished = std::get<StepsJob>(entry.job).step();
                failure_.reset();
            }
        } catch (const platform::Failure& f) {
            noteFailure(f, false);
            outcome = refused(radio::refusalOf(f), f.what());
            finished = true;
        }
    }
    outcome.onLine = true;
    if (read) {
        // The get that asked, and every other the read serves, are decided
        // by what the read brought, the failure's window included.
        seat.jobs.push_front(std::move(entry));
    } else if (!finished) {
        seat.jobs.push_front(std::move(entry));
    } else if (entry.done) {
        entry.done(outcome);
    }
    const bool changed = status_.known() && (!wasKnown || status_.frame != before);
    return changed && events_.statusChanged && events_.statusChanged();
}

bool Arbiter::scheduledRead() {
    const auto before = status_.frame;
    const bool wasKnown = status_.known();
    {
        Own own(*this);
        readStatus();
    }
    const bool changed = status_.known() && (!wasKnown || status_.frame != before);
    return changed && events_.statusChanged && events_.statusChanged();
}

// A status read of the arbiter's; a failure opens the window, whatever its
// class, and is logged once here (the gets it fails name it too).
bool Arbiter::readStatus() {
    ++statusReads_;
    try {
        radio::readCompleteStatus(link_, status_);
        failure_.reset();
        return true;
    } catch (const platform::Failure& f) {
        ++failedReads_;
        log(std::string("status read: ") + f.what());
        noteFailure(f, true);
        return false;
    }
}

void Arbiter::noteFailure(const platform::Failure& f, bool read) {
    const radio::Refusal refusal = radio::refusalOf(f);
    // A set the radio did not take, or a value it cannot take now, says
    // nothing of the line; silence and a failed port do, as does any read.
    if (!read && refusal != radio::Refusal::SILENT && refusal != radio::Refusal::GONE) return;
    // From the failure's end: a silent radio takes the whole reply time-out,
    // which may be longer than the status age.
    failure_ = LineFailure{refusal, f.what(), clock_.steadyNow()};
    window_ = true;
}

// --- The wait ----------------------------------------------------------------

void Arbiter::watch(std::vector<pollfd>& fds) {
    for (FrontEnd* f : frontEnds_) f->watch(fds);
}

int Arbiter::sleepLimitMs(platform::WaitPlace place) {
    const Line line = at(place);
    const auto now = clock_.steadyNow();
    long long limit = -1;
    auto within = [&](long long ms) {
        ms = std::max<long long>(ms, 0);
        if (limit < 0 || ms < limit) limit = ms;
    };
    for (FrontEnd* f : frontEnds_)
        if (const int l = f->sleepLimitMs(); l >= 0) within(l);
    for (const auto& seat : seats_) {
        if (seat->gone) continue;
        for (const Entry& e : seat->jobs) {
            if (decide(e)) return 0;
            if (!e.started)
                within(std::chrono::ceil<std::chrono::milliseconds>(e.submitted + QUEUE_LIMIT - now).count());
        }
        if (line == Line::FREE && !seat->jobs.empty()) return 0;  // its turn is taken at once
    }
    if (const auto f = failing())
        within(std::chrono::ceil<std::chrono::milliseconds>(f->at + settings_.statusAge - now).count());
    else if (line == Line::FREE && peers() > 0 && settings_.statusAge.count() > 0)
        within((untilOld() - READ_AHEAD).count());
    return static_cast<int>(limit);
}

bool Arbiter::serve(const std::vector<pollfd>& fds, platform::WaitPlace place) {
    Nest nest(depth_);
    const Line line = at(place);
    bool changed = false;
    for (FrontEnd* f : frontEnds_)
        if (f->serve(fds)) changed = true;
    settle();
    if (depth_ == 1 && line == Line::FREE) {
        if (turn()) changed = true;
        settle();
    }
    for (FrontEnd* f : frontEnds_)
        if (f->answer()) changed = true;
    if (depth_ == 1) {
        // Only here, outside every job: the one under way is out of its
        // seat's queue while it runs, and its seat must stay for it.
        const std::size_t before = seats_.size();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < before; ++i) {
            if (seats_[i]->gone || (seats_[i]->lane && seats_[i]->jobs.empty())) {
                if (i < next_) --next_;
                continue;
            }
            seats_[kept++] = std::move(seats_[i]);
        }
        seats_.resize(kept);
        if (next_ >= seats_.size()) next_ = 0;
    }
    return changed;
}

}  // namespace paragon::net
