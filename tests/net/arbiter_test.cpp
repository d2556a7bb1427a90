// The arbiter of the line on the simulated radio, with parties standing
// for rigctl clients and pages: a table of what they submit and what the
// line is doing (a silent radio, a port gone, the operator's hold, a
// transfer under way, deadlines that pass), and for each which job ran,
// which was refused and why, in the order the completions came, and how
// many status requests went on the line.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "net/arbiter.h"
#include "served.h"

namespace paragon::net::test {
namespace {

// The class of a refusal in the table's words.
std::string_view refusalWord(radio::Refusal refusal) {
    switch (refusal) {
    case radio::Refusal::BUSY: return "busy";
    case radio::Refusal::NOT_TAKEN: return "not taken";
    case radio::Refusal::SILENT: return "silent";
    case radio::Refusal::GONE: return "gone";
    case radio::Refusal::INVALID: return "invalid";
    }
    return "invalid";
}

// The peers the schedule counts, and nothing else.
struct Peers : FrontEnd {
    std::size_t connected = 1;
    void watch(std::vector<pollfd>&) override {}
    int sleepLimitMs() override { return -1; }
    bool serve(const std::vector<pollfd>&) override { return false; }
    bool answer() override { return false; }
    std::size_t peers() const override { return connected; }
};

struct Station {
    sim::InProcessRadio sim;
    VanishingPort port{sim.port};
    platform::TextScreen screen;
    paragon::test::CountingPauser pauser;
    radio::Link link{port, screen, pauser, 0ms};
    radio::Status status;
    paragon::test::FixedClock clock;
    Arbiter arbiter{link, status, clock, ArbiterSettings{1000ms}, ArbiterEvents{}};
    Peers peers;
    std::map<std::string, Party> parties;
    std::vector<std::string> ends;  // each completion, as it came
    std::size_t wireAtStart = 0;

    Station() {
        arbiter.add(peers);
        for (const char* who : {"client 1", "client 2", "page"}) parties[who] = arbiter.join(who);
        radio::readCompleteStatus(link, status);
        wireAtStart = sim.port.commands().size();
    }
    void submit(const std::string& who, const std::string& what, Job job) {
        arbiter.submit(parties.at(who), std::move(job), [this, label = who + " " + what](const Outcome& o) {
            ends.push_back(
                label + ": " +
                (o.done() ? std::string("done") : std::string(refusalWord(*o.refusal)) + " (" + o.message + ")"));
        });
    }
    void set(const std::string& who, std::int64_t hz) {
        submit(who, "set " + std::to_string(hz / 1000) + " kHz", OperationJob{radio::SetFrequency{hz}});
    }
    void get(const std::string& who) { submit(who, "get", ReadJob{}); }
    // A transfer of `count` steps, each one tune-up command on the line;
    // `inside` runs within the first.
    void transfer(const std::string& who, int count, std::function<void()> inside = {}) {
        submit(who, "transfer", StepsJob{[this, who, count, inside, n = 0]() mutable {
                   ++n;
                   link.sendCommand("[");
                   if (n == 1 && inside) inside();
                   ends.push_back(who + " transfer step " + std::to_string(n));
                   return n == count;
               }});
    }
    void turns(int n, WaitPlace place = WaitPlace::BETWEEN_EXCHANGES) {
        for (int i = 0; i < n; ++i) arbiter.serve({}, place);
    }
    std::size_t statusRequests() const {
        const auto all = sim.port.commands();
        return static_cast<std::size_t>(std::count(all.begin() + static_cast<long>(wireAtStart), all.end(), "\\"));
    }
    void old() { clock.steady += 5s; }
};

const std::string SILENT = "silent (the simulated radio did not answer)";
const std::string GONE = "gone (the radio port has gone)";
const std::string OPERATOR = std::string("busy (") + OPERATOR_BUSY + ")";
const std::string STAYED_BUSY = std::string("busy (") + LINE_STAYED_BUSY + ")";

TEST(Arbiter, WhichJobRunsWhichIsRefusedAndWhyAndTheReadsOnTheLine) {
    const struct {
        const char* what;
        std::function<void(Station&)> script;
        std::vector<std::string> ends;
        std::size_t statusRequests;  // the sets' own confirming reads included
    } rows[] = {
        {"clients and a page take the free line in turn, one job a turn",
         [](Station& s) {
             s.set("client 1", 7'000'000);
             s.set("client 1", 7'010'000);
             s.set("client 2", 14'000'000);
             s.set("page", 3'500'000);
             s.turns(4);
         },
         {"client 1 set 7000 kHz: done", "client 2 set 14000 kHz: done", "page set 3500 kHz: done",
          "client 1 set 7010 kHz: done"},
         4},
        {"gets of all share one read, and within the status age none",
         [](Station& s) {
             s.old();
             s.get("client 1");
             s.get("client 2");
             s.get("page");
             s.turns(3);
             s.clock.steady += 500ms;
             s.get("client 2");
         },
         {"client 1 get: done", "client 2 get: done", "page get: done", "client 2 get: done"},
         1},
        {"a silent radio: one failing read, then everyone refused at once for a status age",
         [](Station& s) {
             s.sim.line.powerOff();
             s.old();
             s.get("client 1");
             s.set("client 2", 7'000'000);
             s.set("page", 7'000'000);
             s.turns(3);
             s.clock.steady += 999ms;
             s.get("page");
             s.turns(2);
             s.clock.steady += 1ms;
             s.turns(1);  // the schedule asks again
         },
         {"client 1 get: " + SILENT, "client 2 set 7000 kHz: " + SILENT, "page set 7000 kHz: " + SILENT,
          "page get: " + SILENT},
         2},
        {"a port gone: the set meets it on the line, the get after it is told at once",
         [](Station& s) {
             s.port.gone = true;
             s.set("client 1", 7'000'000);
             s.turns(1);
             s.get("page");
             s.turns(1);
         },
         {"client 1 set 7000 kHz: " + GONE, "page get: " + GONE},
         0},
        {"the operator's hold: gets from the latest status, everything else busy in his name",
         [](Station& s) {
             s.old();
             radio::LineHold hold(s.link);
             s.get("client 1");
             s.set("client 2", 7'000'000);
             s.transfer("page", 2);
             s.turns(3);
         },
         {"client 1 get: done", "client 2 set 7000 kHz: " + OPERATOR, "page transfer: " + OPERATOR},
         0},
        {"a transfer under way: the others between its steps, its own page's too; a hold pauses it",
         [](Station& s) {
             s.transfer("page", 3);
             s.turns(1);
             s.set("client 1", 7'000'000);
             s.set("page", 14'000'000);
             s.turns(2);
             {
                 radio::LineHold hold(s.link);
                 s.turns(2);
                 s.set("client 2", 3'500'000);
             }
             s.turns(2);
         },
         {"page transfer step 1", "client 1 set 7000 kHz: done", "page set 14000 kHz: done",
          "client 2 set 3500 kHz: " + OPERATOR, "page transfer step 2", "page transfer step 3", "page transfer: done"},
         2},
        {"a job's own hold is the job's: a set submitted inside it waits, then runs",
         [](Station& s) {
             s.transfer("page", 1, [&s] {
                 radio::LineHold hold(s.link);
                 s.set("client 1", 7'000'000);
                 s.turns(1, WaitPlace::MID_EXCHANGE);
             });
             s.turns(2);
         },
         {"page transfer step 1", "page transfer: done", "client 1 set 7000 kHz: done"},
         1},
        {"deadlines: inside an exchange nobody waits past the queue limit",
         [](Station& s) {
             s.old();
             s.get("client 1");
             s.set("client 2", 7'000'000);
             s.turns(2, WaitPlace::MID_EXCHANGE);
             s.clock.steady += QUEUE_LIMIT - 1ms;
             s.turns(1, WaitPlace::MID_EXCHANGE);
             s.clock.steady += 1ms;
             s.turns(1, WaitPlace::MID_EXCHANGE);
         },
         {"client 1 get: done", "client 2 set 7000 kHz: " + STAYED_BUSY},
         0},
        {"a party that leaves: its waiting jobs go unanswered",
         [](Station& s) {
             s.set("client 1", 7'000'000);
             s.set("client 1", 7'010'000);
             s.turns(1);
             s.arbiter.leave(s.parties.at("client 1"));
             s.turns(2);
         },
         {"client 1 set 7000 kHz: done"},
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Station s;
        row.script(s);
        EXPECT_EQ(s.ends, row.ends);
        EXPECT_EQ(s.statusRequests(), row.statusRequests);
    }
}

}  // namespace
}  // namespace paragon::net::test
