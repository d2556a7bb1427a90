// server.cpp - clients, their requests, and the turns on the radio line;
// see server.h.
#include "server.h"

#include <algorithm>

#include "platform/failure.h"
#include "requests.h"
#include "scoped_flags.h"

namespace paragon::net {

struct Server::Client {
    explicit Client(int fd) : stream(fd), peer(stream.peer()) {}
    platform::TcpStream stream;
    std::string peer;
    std::string input;
    bool discarding = false;  // the rest of an over-long line is thrown away
    std::deque<Task> pending;
    std::chrono::steady_clock::time_point frontSince{};  // when the first pending request began to wait
    std::string output;
    short revents = 0;      // of the last poll
    bool inFlight = false;  // its first request is on the line now
    bool peerDone = false;  // the client sends no more
    bool quitting = false;  // closes once its replies are out
    bool closed = false;    // to be taken out of the table
};

int clientTimeoutMs(const ServerSettings& settings) {
    // A port that waits for ever has no bound; the clients are then told a
    // generous one rather than none.
    const auto radio = settings.replyTimeout.count() > 0 ? settings.replyTimeout : std::chrono::milliseconds(10000);
    return static_cast<int>((QUEUE_LIMIT + std::chrono::milliseconds(1500) + radio).count());
}

Server::Server(radio::Link& link, radio::Status& status, platform::Clock& clock, ServerSettings settings,
               ServerEvents events)
    : link_(link),
      status_(status),
      clock_(clock),
      settings_(settings),
      events_(std::move(events)),
      turns_(link, status, clock, settings.statusAge) {
    link_.timeReadsBy(&clock_);
}

Server::~Server() {
    if (link_.readClock() == &clock_) link_.timeReadsBy(nullptr);
}

void Server::log(const std::string& text) const {
    if (events_.log) events_.log(text);
}

void Server::adopt(int fd) {
    clients_.push_back(std::make_unique<Client>(fd));
    log(clients_.back()->peer + " connected");
}

std::size_t Server::clientCount() const {
    return static_cast<std::size_t>(
        std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return !c->closed; }));
}

bool Server::readFailedLately() const { return readFailure_ && clock_.steadyNow() - failedAt_ < settings_.statusAge; }

// The server reads on its own while clients are connected, a little before
// the status grows old. After a failed read the radio is asked again only
// for a client's get, so a radio that is off costs the line nothing; and a
// status age of 0 (every get reads anew) has no status to keep young.
bool Server::readsOnItsOwn() const { return clientCount() > 0 && !readFailure_ && settings_.statusAge.count() > 0; }

bool Server::readDue() const { return readsOnItsOwn() && turns_.untilOld() <= READ_AHEAD; }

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

int Server::sleepLimitMs(platform::WaitPlace place) {
    const Line line = turns_.at(place);
    const auto now = clock_.steadyNow();
    long long limit = -1;
    auto within = [&](long long ms) {
        ms = std::max<long long>(ms, 0);
        if (limit < 0 || ms < limit) limit = ms;
    };
    if (acceptPausedUntil_) within(std::chrono::ceil<std::chrono::milliseconds>(*acceptPausedUntil_ - now).count());
    if (line == Line::FREE && readsOnItsOwn()) within((turns_.untilOld() - READ_AHEAD).count());
    for (const auto& c : clients_) {
        // A client that is quitting has no requests left, only replies.
        if (c->closed || c->inFlight || c->quitting) continue;
        if (c->pending.empty()) {
            // A whole line waits in its input: it is read at once.
            if (c->input.find('\n') != std::string::npos) return 0;
            continue;
        }
        const auto deadline = c->frontSince + QUEUE_LIMIT;
        if (answerable(c->pending.front(), line, now >= deadline, turns_.readSince(c->frontSince))) return 0;
        if (line == Line::FREE) return 0;  // the line is taken for it at once
        within(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
    }
    return static_cast<int>(limit);
}

bool Server::serve(const std::vector<pollfd>& fds, platform::WaitPlace place) {
    Nest nest(depth_);
    for (const auto& p : fds) {
        if (listener_ && p.fd == listener_->fd()) continue;
        for (auto& c : clients_)
            if (!c->closed && c->stream.fd() == p.fd) c->revents = p.revents;
    }
    bool screenChanged = false;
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
    answerRound(turns_.at(place));
    if (depth_ == 1 && turns_.at(place) == Line::FREE && useLine()) screenChanged = true;
    if (depth_ == 1) {
        // A fresh status serves every get that waited for it.
        answerRound(turns_.at(place));
        // Only here, outside every exchange: the exchange under way (and the
        // serve() that started it) may hold a client that a nested serve()
        // found gone.
        std::erase_if(clients_, [](const auto& c) { return c->closed; });
        if (nextTurn_ >= clients_.size()) nextTurn_ = 0;
    }
    const std::size_t count = clientCount();
    if (count != shownCount_) {
        shownCount_ = count;
        if (events_.clientsChanged && events_.clientsChanged(count)) screenChanged = true;
    }
    return screenChanged;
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
        c.frontSince = clock_.steadyNow();
    }
}

void Server::answerRound(Line line) {
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        Client& c = *clients_[i];
        if (c.closed) continue;
        answerShare(c, line);
        flush(c);
    }
}

// What can be answered of the client's requests now, up to its share of
// the pass; a reply is formatted only while the unsent ones are under the
// cap.
void Server::answerShare(Client& c, Line line) {
    for (int n = 0; n < TURN_SHARE; ++n) {
        takeLines(c);
        if (c.closed || c.inFlight || c.pending.empty()) break;
        if (c.output.size() >= OUTPUT_CAP) {
            flush(c);
            if (c.output.size() >= OUTPUT_CAP) {
                close(c, "closed: it does not read its replies");
                return;
            }
        }
        const bool late = clock_.steadyNow() - c.frontSince >= QUEUE_LIMIT;
        auto reply = answerNow(c.pending.front(), line, late, turns_.readSince(c.frontSince));
        if (!reply) break;  // waits for the line
        respond(c, *reply);
    }
    takeLines(c);
    if (c.peerDone && c.pending.empty() && !c.quitting) c.quitting = true;
}

bool Server::answerable(const Task& t, Line line, bool late, bool readForIt) const {
    switch (t.need) {
    case Need::NOTHING: return true;
    case Need::STATUS: return turns_.answers() || readForIt || readFailedLately() || line == Line::HELD || late;
    case Need::LINE: return line == Line::HELD || late;
    }
    return false;
}

std::optional<Reply> Server::answerNow(const Task& t, Line line, bool late, bool readForIt) const {
    if (!answerable(t, line, late, readForIt)) return std::nullopt;  // waits for the line
    const int timeout = clientTimeoutMs(settings_);
    switch (t.need) {
    case Need::NOTHING: return answer(t, status_, timeout);
    case Need::STATUS:
        if (turns_.answers() || readForIt) return answer(t, status_, timeout);
        if (readFailedLately()) return failed(*readFailure_);
        // Held, or waited its time: the latest status there is.
        return status_.known() ? answer(t, status_, timeout) : failed(Error::BUS_BUSY);
    case Need::LINE: return failed(Error::BUS_BUSY);
    }
    return std::nullopt;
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
    c.frontSince = clock_.steadyNow();
}

// One exchange on the line: the set of the next client in turn whose
// request needs the line, or a status read for the gets that wait, or the
// server's own read when it is due. True when the screen was repainted.
bool Server::useLine() {
    for (std::size_t k = 0; k < clients_.size(); ++k) {
        const std::size_t index = (nextTurn_ + k) % clients_.size();
        Client& c = *clients_[index];
        if (c.closed || c.inFlight || c.pending.empty()) continue;
        const Task& task = c.pending.front();
        if (task.need == Need::NOTHING ||
            (task.need == Need::STATUS && (turns_.answers() || turns_.readSince(c.frontSince) || readFailedLately())))
            continue;
        nextTurn_ = index + 1;
        if (task.need == Need::STATUS) return readStatus();

        const auto before = status_.frame;
        const bool wasKnown = status_.known();
        ++operations_;
        {
            LineTurns::Exchange exchange(turns_);
            Raise flight(c.inFlight);
            // The client's command, so the client's report: to the log (and
            // the trace), never over the operator's screen. The reply follows
            // the read-back, not the acknowledgement.
            radio::WrongAckRoute route(
                link_, [this, &c](char ack) { log(c.peer + ": radio: " + radio::Link::wrongAckText(ack)); });
            try {
                perform(*task.setting, link_, status_);
                readFailure_.reset();
                c.inFlight = false;
                respond(c, Reply{});
            } catch (const platform::Failure& f) {
                log(c.peer + ": " + f.what());
                c.inFlight = false;
                respond(c, failed(errorOf(f)));
            }
        }
        const bool changed = status_.known() && (!wasKnown || status_.frame != before);
        return changed && events_.statusChanged && events_.statusChanged();
    }
    if (readDue()) return readStatus();
    return false;
}

bool Server::readStatus() {
    const auto before = status_.frame;
    const bool wasKnown = status_.known();
    ++statusReads_;
    {
        LineTurns::Exchange exchange(turns_);
        try {
            radio::readCompleteStatus(link_, status_);
            readFailure_.reset();
        } catch (const platform::Failure& f) {
            log(std::string("status read: ") + f.what());
            readFailure_ = errorOf(f);
            failedAt_ = clock_.steadyNow();
        }
    }
    const bool changed = status_.known() && (!wasKnown || status_.frame != before);
    return changed && events_.statusChanged && events_.statusChanged();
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
    if (c.output.size() > OUTPUT_CAP) {
        close(c, "closed: it does not read its replies");
        return;
    }
    if (c.quitting && c.output.empty()) close(c, "disconnected");
}

void Server::close(Client& c, const std::string& why) {
    if (c.closed) return;
    c.closed = true;
    log(c.peer + " " + why);
}

}  // namespace paragon::net
