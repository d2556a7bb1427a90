// arbiter.h - the one arbiter of the radio line for every remote front end
// (the rigctl server, the browser remote, and whatever comes next): the
// turns on the line, the status-read schedule, the read-failure window,
// and one fair queue of jobs with a deadline and one completion each.
//
// Principles of operation. The arbiter is the program's wait hook
// (platform/signals.h): every wait of the program (a key at the main
// screen, in a pop-up or a memory screen, a radio byte, a write, a pause;
// in `paragon serve` the idle wait) serves the front ends' sockets and the
// arbiter. A front end (FrontEnd below) parses what its peers send,
// submits a job for what needs the line or a status that shows the radio,
// and formats the completion into its protocol; it never touches the line.
// Nothing but the arbiter sends on it for them.
//
// The line at a wait:
// - FREE: a wait between exchanges (a key wait, the idle wait) while no
//   command sequence of the operator's holds the line and no job of the
//   arbiter's is under way. The arbiter runs ONE job, then returns to the
//   wait, which looks at its own descriptor (the keyboard) before the next:
//   the operator always goes first, and the remote peers take turns with
//   him an exchange at a time.
// - BUSY: inside an exchange, the program's (a radio byte, a pause) or a
//   job's own (its waits serve the front ends too). Nothing is sent; a job
//   waits, but no longer than its deadline.
// - HELD: a sequence at the keyboard holds the line (radio::LineHold: a
//   memory transfer, a pop-up waiting for the operator). Jobs are refused
//   as busy in the operator's name at once; a get is answered from the
//   latest status. A hold inside a job of the arbiter's (a page's memory
//   load holds the line between its pauses) is the job's own: BUSY.
//
// The queue. Each peer (a rigctl client, a page) is a party with a seat in
// one round robin; its jobs run in the order it submitted them, one a
// turn, the parties in turn. A job of many steps (a memory transfer) has a
// lane of its own once submitted, a seat in the same round: one step a
// turn, so the other parties' jobs, its own page's among them, wait their
// turn between its steps. Every job has a deadline, QUEUE_LIMIT after it
// was submitted (a transfer only for its first step), and exactly one
// completion: done, or refused with its class (radio/vocabulary.h) and its
// words. A get is done as soon as a status shows the radio for it: one
// younger than the status age, one read since it was submitted, or, held
// or late, the latest there is.
//
// The status answers a get while no command has been sent since its read
// and it is younger than the status age, counted from the read itself
// (radio/status.h), whoever made it. An exchange under way adds its own
// length: a status that answered when the exchange began answers until it
// ends, so a get never waits for a status read, for another peer's set or
// for the program's own read. (A command the program sends is another
// matter: the status no longer shows the radio, and a get waits for the
// read that follows.)
//
// The schedule. While any peer is connected the status is read once per
// status age, READ_AHEAD before it grows old, however many peers there
// are; with none, never. A read that fails, or a job that finds the radio
// silent or the port gone, opens the read-failure window: for one status
// age from the failure's end every job is refused with that failure at
// once and nothing is sent, whoever is waiting; then the radio is asked
// again. So a silent radio costs the line one reply time-out per (status
// age + reply time-out), not one per peer. A read by anyone since the
// failure (the main loop's) closes the window.
#pragma once

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/devices.h"
#include "platform/signals.h"
#include "radio/link.h"
#include "radio/status.h"
#include "radio/vocabulary.h"

namespace paragon::net {

enum class Line { FREE, BUSY, HELD };

// How long a job may wait for its turn before it is refused as busy (a get
// is answered from the latest status instead).
inline constexpr std::chrono::milliseconds QUEUE_LIMIT{1500};
// The scheduled status read starts this long before the status grows old:
// a wait wakes a little late, and a read that begins when the status is
// already old would leave the gets during it waiting for its end.
inline constexpr std::chrono::milliseconds READ_AHEAD{25};

// The words of the two busy refusals.
inline constexpr const char* OPERATOR_BUSY = "the operator is using the radio";
inline constexpr const char* LINE_STAYED_BUSY = "the radio line stayed busy";

// A remote front end: its sockets in the program's waits. Made on an
// arbiter, it adds itself (Arbiter::add) and is served from then on.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Appends the descriptors to watch and the events wanted.
    virtual void watch(std::vector<pollfd>& fds) = 0;
    // The longest the wait may sleep for the front end's own sake (-1: no
    // limit of its own).
    virtual int sleepLimitMs() = 0;
    // After each poll, with every descriptor's revents (all zero on a
    // time-out; the front end finds its own): takes what came, submits
    // jobs, answers what needs no line. True when the screen was changed.
    virtual bool serve(const std::vector<pollfd>& fds) = 0;
    // After the arbiter's turn on the line: answers what the completions
    // made possible, and sends them.
    virtual bool answer() = 0;
    // The peers connected; while there is any, the status is kept young.
    virtual std::size_t peers() const = 0;
};

using Party = std::uint64_t;

// A job's one completion.
struct Outcome {
    std::optional<radio::Refusal> refusal;  // none: done
    std::string message;                    // why it was refused
    bool onLine = false;                    // it was carried out on the line, whatever its end
    bool done() const { return !refusal; }
};
using Completion = std::function<void(const Outcome&)>;

// What a job asks for.
struct ReadJob {};  // a status that shows the radio (a get)
struct OperationJob {
    radio::Operation operation;
};
// One step a turn on the line (a channel of a memory transfer); returns
// true when the last is done. A Failure ends it, refused with its class.
struct StepsJob {
    std::function<bool()> step;
};
using Job = std::variant<ReadJob, OperationJob, StepsJob>;

struct ArbiterSettings {
    // A get is answered from a status younger than this, counted from its
    // read; while peers are connected the status is read once per this.
    // 0: every get reads anew, and nothing is read on a schedule.
    std::chrono::milliseconds statusAge{1000};
};

struct ArbiterEvents {
    std::function<void(const std::string&)> log;  // one line, without its end
    // A job or a scheduled read changed the status; true when the screen
    // was repainted.
    std::function<bool()> statusChanged;
};

// The failure that opened the read-failure window.
struct LineFailure {
    radio::Refusal refusal;  // SILENT or GONE for a job; any class for a read
    std::string message;
    std::chrono::steady_clock::time_point at;  // when it ended
};

class Arbiter : public platform::WaitHook {
public:
    Arbiter(radio::Link& link, radio::Status& status, platform::Clock& clock, ArbiterSettings settings,
            ArbiterEvents events);
    ~Arbiter() override;
    Arbiter(const Arbiter&) = delete;
    Arbiter& operator=(const Arbiter&) = delete;

    void add(FrontEnd& frontEnd);
    void remove(FrontEnd& frontEnd);

    // A party's seat in the round; the name goes before the radio's reports
    // of its commands in the log ("127.0.0.1:40112: radio: ERROR! ...").
    Party join(std::string name);
    // Its jobs not yet begun go, unanswered; one under way completes.
    void leave(Party party);

    // Queues the job, or completes it at once when it can be decided now
    // (answered, refused): then the completion has run and the result is
    // false. A completion must not expect to run inside submit or after it:
    // either may happen. Steps have a lane of their own (see above).
    bool submit(Party party, Job job, Completion done);
    // Jobs of the party waiting, its lanes' included.
    std::size_t waiting(Party party) const;

    // What a front end may answer from without the line.
    radio::Status& status() { return status_; }
    const radio::Status& status() const { return status_; }
    radio::Link& link() { return link_; }
    // Whether the status may answer a get now.
    bool answers() const;
    // Whether it shows the radio (nothing sent since its read) and is
    // younger than the status age, whatever exchange is under way.
    bool answersOnItsAge() const;
    // Whether a sequence of the operator's holds the line.
    bool heldByOperator() const { return link_.held() && !own_; }
    // The last failure of the line met by a job or a read, until a job
    // succeeds or a read made after it does.
    std::optional<LineFailure> lineFailure() const;

    // Figures: status reads the arbiter made (for gets and on its schedule),
    // and how many of them failed.
    std::uint64_t statusReads() const { return statusReads_; }
    std::uint64_t failedReads() const { return failedReads_; }

    void watch(std::vector<pollfd>& fds) override;
    int sleepLimitMs(platform::WaitPlace place) override;
    bool serve(const std::vector<pollfd>& fds, platform::WaitPlace place) override;

private:
    struct Entry {
        Job job;
        Completion done;
        std::chrono::steady_clock::time_point submitted;
        bool started = false;  // steps: the first has run
    };
    struct Seat {
        Party party;
        std::string name;
        std::deque<Entry> jobs;
        bool lane = false;  // a job of steps, its own seat
        bool gone = false;  // to be taken out of the round
    };
    class Own;

    Line at(platform::WaitPlace place);
    bool showsRadio() const;
    bool readSince(std::chrono::steady_clock::time_point moment) const;
    std::chrono::milliseconds untilOld() const;
    std::optional<LineFailure> failing() const;
    std::size_t peers() const;
    bool readDue() const;
    std::optional<Outcome> decide(const Entry& entry) const;
    void settle();
    bool turn();
    bool run(Seat& seat);
    bool scheduledRead();
    bool readStatus();
    void noteFailure(const platform::Failure& failure, bool read);
    Seat* seatOf(Party party);
    void log(const std::string& text) const;

    radio::Link& link_;
    radio::Status& status_;
    platform::Clock& clock_;
    ArbiterSettings settings_;
    ArbiterEvents events_;
    std::vector<FrontEnd*> frontEnds_;
    std::vector<std::unique_ptr<Seat>> seats_;
    std::size_t next_ = 0;  // the seat whose turn is next
    Party nextParty_ = 1;
    int depth_ = 0;     // serve() calls under way (a job's waits serve too)
    bool own_ = false;  // a job of the arbiter's is on the line
    // The exchange under way, and whether the status answered when it began.
    struct Begun {
        std::chrono::steady_clock::time_point at;
        bool answered;
    };
    std::optional<Begun> exchange_;
    std::optional<LineFailure> failure_;
    bool window_ = false;  // failure_ opened the read-failure window
    std::uint64_t statusReads_ = 0;
    std::uint64_t failedReads_ = 0;
};

}  // namespace paragon::net
