// server.cpp - clients and their requests as jobs of the arbiter; see
// server.h.
#include "server.h"

#include <algorithm>

#include "requests.h"

namespace paragon::net {

struct Server::Client {
    Client(int fd, Arbiter& arbiter) : stream(fd), peer(stream.peer()), party(arbiter.join(peer)) {}
    platform::TcpStream stream;
    std::string peer;
    Party party;
    std::string input;
    bool discarding = false;  // the rest of an over-long line is thrown away
    std::deque<Task> pending;
    std::string output;
    short revents = 0;               // of the last poll
    bool submitted = false;          // its first request is the arbiter's job now
    std::optional<Outcome> outcome;  // and how that job ended
    bool peerDone = false;           // the client sends no more
    bool quitting = false;           // closes once its replies are out
    bool closed = false;             // to be taken out of the table
};

// With the default reply time-out this gives 1500 + 1500 + 2000 = 5000 ms; with 0 it gives 13000
// ms.
int clientTimeoutMs(const ServerSettings& settings) {
    // A port that waits for ever has no bound; the clients are then told a
    // generous one rather than none.
    const auto radio = settings.replyTimeout.count() > 0 ? settings.replyTimeout : std::chrono::milliseconds(10000);
    return static_cast<int>((QUEUE_LIMIT + std::chrono::milliseconds(1500) + radio).count());
}

Error errorOf(radio::Refusal refusal) {
    switch (refusal) {
    case radio::Refusal::BUSY: return Error::BUS_BUSY;
    case radio::Refusal::NOT_TAKEN: return Error::REJECTED;
    case radio::Refusal::SILENT: return Error::TIMEOUT;
    case radio::Refusal::GONE: return Error::IO;
    case radio::Refusal::INVALID: return Error::INVALID_ARGUMENT;
    }
    return Error::INTERNAL;
}

Server::Server(Arbiter& arbiter, platform::Clock& clock, ServerSettings settings, ServerEvents events)
    : arbiter_(arbiter), clock_(clock), settings_(settings), events_(std::move(events)) {
    arbiter_.add(*this);
}

Server::~Server() {
    arbiter_.remove(*this);
    for (const auto& c : clients_) arbiter_.leave(c->party);
}

void Server::log(const std::string& text) const {
    if (events_.log) events_.log(text);
}

void Server::adopt(int fd) {
    clients_.push_back(std::make_unique<Client>(fd, arbiter_));
    log(clients_.back()->peer + " connected");
}

std::size_t Server::clientCount() const {
    return static_cast<std::size_t>(
        std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return !c->closed; }));
}

void Server::watch(std::vector<pollfd>& fds) {
    if (listener_ && !acceptPausedUntil_) fds.push_back({listener_->fd(), POLLIN, 0});
    for (const auto& c : clients_) {
        if (c->closed) continue;
        short events = 0;
        if (!c->peerDone && !c->quitting && c->input.size() < INPUT_CAP) events |= POLLIN;
        if (!c->output.empty()) events |= POLLOUT;
        fds.push_back({c->stream.fd(), events, 0});
    }
}

int Server::sleepLimitMs() {
    long long limit = -1;
    if (acceptPausedUntil_)
        limit = std::max<long long>(
            std::chrono::ceil<std::chrono::milliseconds>(*acceptPausedUntil_ - clock_.steadyNow()).count(), 0);
    for (const auto& c : clients_) {
        if (c->closed || c->quitting) continue;
        // A request not yet answered or submitted (past a pass's share), a
        // completion to answer, a whole line in its input: at once.
        if (!c->pending.empty() && (!c->submitted || c->outcome)) return 0;
        if (c->pending.empty() && c->input.find('\n') != std::string::npos) return 0;
    }
    return static_cast<int>(limit);
}

bool Server::serve(const std::vector<pollfd>& fds) {
    for (const auto& p : fds) {
        if (listener_ && p.fd == listener_->fd()) continue;
        for (auto& c : clients_)
            if (!c->closed && c->stream.fd() == p.fd) c->revents = p.revents;
    }
    if (acceptPausedUntil_ && clock_.steadyNow() >= *acceptPausedUntil_) acceptPausedUntil_.reset();
    if (listener_ && !acceptPausedUntil_) {
        for (const auto& p : fds)
            if (p.fd == listener_->fd() && (p.revents & POLLIN)) acceptAll();
    }
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        Client& c = *clients_[i];
        if (c.closed) continue;
        if (c.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) readFrom(c);
        c.revents = 0;
    }
    answerRound();
    return showCount();
}

bool Server::answer() {
    answerRound();
    // A client closed while a job of its was on the line is taken out only
    // here, after the job's completion found it (or found it gone).
    for (const auto& c : clients_)
        if (c->closed) arbiter_.leave(c->party);
    std::erase_if(clients_, [](const auto& c) { return c->closed; });
    return showCount();
}

bool Server::showCount() {
    const std::size_t count = clientCount();
    if (count == shownCount_) return false;
    shownCount_ = count;
    return events_.clientsChanged && events_.clientsChanged(count);
}

void Server::acceptAll() {
    for (;;) {
        const auto accepted = listener_->accept();
        if (accepted.outOfDescriptors) {
            // The connection stays in the backlog; the listener would be
            // readable at once again, so it is not watched for a while.
            acceptPausedUntil_ = clock_.steadyNow() + ACCEPT_PAUSE;
            if (!refusalLogged_)
                log("cannot take a new connection: " + accepted.cause + "; trying again every " +
                    std::to_string(ACCEPT_PAUSE.count()) + " ms (raise the limit with ulimit -n, or fewer clients)");
            refusalLogged_ = true;
            return;
        }
        if (accepted.fd < 0) return;
        refusalLogged_ = false;
        if (clientCount() >= MAX_CLIENTS) {
            platform::TcpStream refused(accepted.fd);
            refused.writeSome(rprt(Error::BUS_BUSY) + "\n");
            log(refused.peer() + " refused: " + std::to_string(MAX_CLIENTS) + " clients are connected");
            continue;
        }
        adopt(accepted.fd);
    }
}

void Server::readFrom(Client& c) {
    char buffer[INPUT_CAP];
    while (!c.peerDone && !c.quitting && c.input.size() < INPUT_CAP) {
        auto n = c.stream.readSome(buffer, INPUT_CAP - c.input.size());
        if (!n) {
            // Requests already sent are still answered, if the client reads.
            c.peerDone = true;
            break;
        }
        if (*n == 0) break;
        c.input.append(buffer, *n);
    }
}

// The next line of the client's input judged into its tasks, once the
// tasks before are answered.
void Server::takeLines(Client& c) {
    while (c.pending.empty() && !c.closed && !c.quitting) {
        const auto end = c.input.find('\n');
        if (c.discarding) {
            if (end == std::string::npos) {
                c.input.clear();
                return;
            }
            c.input.erase(0, end + 1);
            c.discarding = false;
            continue;
        }
        if (end == std::string::npos) {
            if (c.input.size() > LINE_CAP) {
                // Too long to be a request; the rest of it goes too.
                c.output += rprt(Error::PROTOCOL) + "\n";
                c.input.clear();
                c.discarding = true;
            }
            return;
        }
        if (end > LINE_CAP) {
            c.output += rprt(Error::PROTOCOL) + "\n";
            c.input.erase(0, end + 1);
            continue;
        }
        const std::string line = c.input.substr(0, end);
        c.input.erase(0, end + 1);
        for (auto& t : judgeLine(line)) c.pending.push_back(std::move(t));
    }
}

void Server::answerRound() {
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        Client& c = *clients_[i];
        if (c.closed) continue;
        answerShare(c);
        flush(c);
    }
}

// What can be answered of the client's requests now, up to its share of
// the pass; a reply is formatted only while the unsent ones are under the
// cap. The first request that needs the radio is submitted and waits for
// its completion.
void Server::answerShare(Client& c) {
    for (int n = 0; n < TURN_SHARE; ++n) {
        takeLines(c);
        if (c.closed || c.pending.empty()) break;
        if (c.output.size() >= OUTPUT_CAP) {
            flush(c);
            if (c.output.size() >= OUTPUT_CAP) {
                close(c, "closed: it does not read its replies");
                return;
            }
        }
        const Task& task = c.pending.front();
        if (task.need == Need::NOTHING) {
            respond(c, net::answer(task, arbiter_.status(), clientTimeoutMs(settings_)));
            continue;
        }
        if (!c.submitted) {
            c.submitted = true;
            c.outcome.reset();
            Job job = ReadJob{};
            if (task.need == Need::LINE) job = OperationJob{*task.operation};
            const Party party = c.party;
            arbiter_.submit(party, std::move(job), [this, party](const Outcome& o) {
                for (auto& k : clients_)
                    if (k->party == party) k->outcome = o;
            });
        }
        if (!c.outcome) break;  // waits for the line
        const Outcome outcome = *c.outcome;
        c.submitted = false;
        c.outcome.reset();
        respond(c, replyTo(c, task, outcome));
    }
    takeLines(c);
    if (c.peerDone && c.pending.empty() && !c.quitting) c.quitting = true;
}

Reply Server::replyTo(Client& c, const Task& task, const Outcome& outcome) {
    if (task.need == Need::LINE && outcome.onLine) ++operations_;
    if (!outcome.done()) {
        // A failure met on the line is the client's own to read about; a
        // refusal of the queue or of the failure window says it all.
        if (outcome.onLine) log(c.peer + ": " + outcome.message);
        return failed(errorOf(*outcome.refusal));
    }
    if (task.need == Need::LINE) return Reply{};
    return net::answer(task, arbiter_.status(), clientTimeoutMs(settings_));
}

void Server::respond(Client& c, const Reply& reply) {
    const Request& r = c.pending.front().request;
    c.output += formatReply(r, reply);
    if (r.info && r.info->kind == ReplyKind::QUIT) {
        c.quitting = true;
        c.pending.clear();
        c.input.clear();
        return;
    }
    c.pending.pop_front();
}

void Server::flush(Client& c) {
    if (c.closed) return;
    while (!c.output.empty()) {
        auto n = c.stream.writeSome(c.output);
        if (!n) {
            close(c, "gone");
            return;
        }
        if (*n == 0) break;
        c.output.erase(0, *n);
    }
    // Checked after writing, so only what the socket would not take counts against the client.
    if (c.output.size() > OUTPUT_CAP) {
        close(c, "closed: it does not read its replies");
        return;
    }
    if (c.quitting && c.output.empty()) close(c, "disconnected");
}

void Server::close(Client& c, const std::string& why) {
    if (c.closed) return;
    // Only a mark: the Client object stays in the table until the outermost serve() erases it.
    c.closed = true;
    log(c.peer + " " + why);
}

}  // namespace paragon::net
