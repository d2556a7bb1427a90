// server.cpp - clients, their requests, and the turns on the radio line;
// see server.h.
#include "server.h"

#include <algorithm>

#include "platform/failure.h"
#include "requests.h"

namespace paragon::net {

namespace {

// Sets a flag for as long as the object lives, on every way out.
class Raise {
public:
    explicit Raise(bool& flag) : flag_(flag) { flag_ = true; }
    ~Raise() { flag_ = false; }
    Raise(const Raise&) = delete;
    Raise& operator=(const Raise&) = delete;

private:
    bool& flag_;
};

// Counts how many calls are nested and counts back down on every way out, exceptions included.
// serve() needs a depth, not a flag, because the waits inside an operation call it again.
class Nest {
public:
    explicit Nest(int& depth) : depth_(depth) { ++depth_; }
    ~Nest() { --depth_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

private:
    int& depth_;
};

}  // namespace

struct Server::Client {
    // peer reads the finished stream, so stream must stay declared before it.
    Client(std::uint64_t id, int fd) : id(id), stream(fd), peer(stream.peer()) {}
    std::uint64_t id;
    platform::TcpStream stream;
    std::string peer;
    std::string input;
    bool discarding = false;  // the rest of an over-long line is thrown away
    std::deque<Request> pending;
    std::chrono::steady_clock::time_point frontSince{};  // when the first pending request began to wait
    std::string output;
    short revents = 0;      // of the last poll
    bool inFlight = false;  // its first request is on the line now
    bool peerDone = false;  // the client sends no more
    bool quitting = false;  // closes once its replies are out
    bool closed = false;    // to be taken out of the table
};

// With the default reply time-out this gives 1500 + 1500 + 2000 = 5000 ms; with 0 it gives 13000
// ms.
int clientTimeoutMs(const ServerSettings& settings) {
    // A port that waits for ever has no bound; the clients are then told a
    // generous one rather than none.
    const auto radio = settings.replyTimeout.count() > 0 ? settings.replyTimeout : std::chrono::milliseconds(10000);
    return static_cast<int>((QUEUE_LIMIT + std::chrono::milliseconds(1500) + radio).count());
}

Server::Server(radio::Link& link, radio::Status& status, platform::Clock& clock, ServerSettings settings,
               ServerEvents events)
    : link_(link), status_(status), clock_(clock), settings_(settings), events_(std::move(events)) {}

Server::~Server() = default;

void Server::log(const std::string& text) const {
    if (events_.log) events_.log(text);
}

void Server::adopt(int fd) {
    // Clients are held by pointer, so a nested serve() may grow the table while useLine() still
    // holds a reference to one of them.
    clients_.push_back(std::make_unique<Client>(nextId_++, fd));
    log(clients_.back()->peer + " connected");
}

std::size_t Server::clientCount() const {
    return static_cast<std::size_t>(
        std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return !c->closed; }));
}

Server::Line Server::lineAt(platform::WaitPlace place) const {
    // Tested first: a held line counts as HELD even during an exchange, so requests are answered
    // at once instead of waiting.
    if (link_.held()) return Line::HELD;
    if (busy_ || place != platform::WaitPlace::BETWEEN_EXCHANGES) return Line::BUSY;
    return Line::FREE;
}

// Also notes a newly read status, so the age runs from when the server first noticed it. Any frame
// written since that read makes it stale, however young it is.
bool Server::fresh() {
    const auto now = clock_.steadyNow();
    if (status_.readAfterFrame != seenMark_) {
        // Read since the server last looked (by the program, or just now).
        seenMark_ = status_.readAfterFrame;
        seenAt_ = now;
    }
    return status_.known() && seenMark_ == link_.framesWritten() && now - seenAt_ < settings_.statusAge;
}

void Server::watch(std::vector<pollfd>& fds) {
    if (listener_) fds.push_back({listener_->fd(), POLLIN, 0});
    for (const auto& c : clients_) {
        if (c->closed) continue;
        short events = 0;
        // A client with a full buffer is not read until takeLines() makes room. Its descriptor is
        // still listed, since poll reports errors and hang-ups even with no events asked for.
        if (!c->peerDone && !c->quitting && c->input.size() < INPUT_CAP) events |= POLLIN;
        if (!c->output.empty()) events |= POLLOUT;
        fds.push_back({c->stream.fd(), events, 0});
    }
}

// Gives the milliseconds until the oldest waiting request reaches the queue limit, 0 when
// something can be done now, or -1 when no request waits.
int Server::sleepLimitMs(platform::WaitPlace place) {
    const Line line = lineAt(place);
    const auto now = clock_.steadyNow();
    long long limit = -1;
    for (const auto& c : clients_) {
        if (c->closed || c->inFlight || c->pending.empty()) continue;
        if (needOf(c->pending.front()) == Need::NOTHING) return 0;
        if (line == Line::FREE) return 0;
        // Rounded up, so that the wait does not end just before the limit: with 0.4 ms left, 0
        // would wake the server before the request counts as late.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(c->frontSince + QUEUE_LIMIT - now).count();
        left = std::max<long long>(left, 0);
        if (limit < 0 || left < limit) limit = left;
    }
    return static_cast<int>(limit);
}

// The order matters: read, answer what needs no line, use the line once, answer again with the new
// status, then send. Clients accepted here have no poll result yet and are first read in a later
// call.
bool Server::serve(const std::vector<pollfd>& fds, platform::WaitPlace place) {
    Nest nest(depth_);
    for (const auto& p : fds) {
        if (listener_ && p.fd == listener_->fd()) continue;
        for (auto& c : clients_)
            if (!c->closed && c->stream.fd() == p.fd) c->revents = p.revents;
    }
    bool screenChanged = false;
    if (listener_) {
        for (const auto& p : fds)
            if (p.fd == listener_->fd() && (p.revents & POLLIN)) acceptAll();
    }
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        Client& c = *clients_[i];
        if (c.closed) continue;
        // Hang-ups and errors are read too, because the failing read is what marks the client as
        // done.
        if (c.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) readFrom(c);
        c.revents = 0;
    }
    const Line line = lineAt(place);
    for (std::size_t i = 0; i < clients_.size(); ++i) advance(*clients_[i], line);
    if (line == Line::FREE && depth_ == 1 && useLine()) {
        screenChanged = true;
    }
    // A fresh status serves every get that waited for it.
    for (std::size_t i = 0; i < clients_.size(); ++i) advance(*clients_[i], lineAt(place));
    for (std::size_t i = 0; i < clients_.size(); ++i) flush(*clients_[i]);
    // Only the outermost call removes clients: an outer useLine() may be waiting inside an
    // operation with a reference into the table.
    if (depth_ == 1) {
        std::erase_if(clients_, [](const auto& c) { return c->closed; });
        if (nextTurn_ > clients_.size()) nextTurn_ = 0;
    }
    const std::size_t count = clientCount();
    if (count != shownCount_) {
        // Stored before the callback, so a serve() nested in it does not report the same count
        // again.
        shownCount_ = count;
        if (events_.clientsChanged && events_.clientsChanged(count)) screenChanged = true;
    }
    return screenChanged;
}

void Server::acceptAll() {
    while (auto fd = listener_->accept()) {
        if (clientCount() >= MAX_CLIENTS) {
            platform::TcpStream refused(*fd);
            refused.writeSome(rprt(Error::BUS_BUSY) + "\n");
            log(refused.peer() + " refused: " + std::to_string(MAX_CLIENTS) + " clients are connected");
            continue;
        }
        adopt(*fd);
    }
}

void Server::readFrom(Client& c) {
    char buffer[INPUT_CAP];
    while (!c.peerDone && c.input.size() < INPUT_CAP) {
        // Asks for no more than the room left, so input stays within INPUT_CAP: with 4000 bytes
        // held, at most 96 are read.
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

// Parses a further line only when no request is pending. That bounds the queue, and lets the error
// replies below go straight to the output without overtaking an earlier answer.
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
            // INPUT_CAP is larger than LINE_CAP, so this is reached before a full buffer stops the
            // reading; otherwise a client that sends no line end would be stuck.
            if (c.input.size() > LINE_CAP) {
                // Too long to be a request; the rest of it goes too.
                c.output += rprt(Error::PROTOCOL) + "\n";
                c.input.clear();
                c.discarding = true;
            }
            return;
        }
        // The whole line is here, so nothing is left to discard later. 1024 bytes still pass, 1025
        // do not.
        if (end > LINE_CAP) {
            c.output += rprt(Error::PROTOCOL) + "\n";
            c.input.erase(0, end + 1);
            continue;
        }
        std::string line = c.input.substr(0, end);
        c.input.erase(0, end + 1);
        for (auto& r : parseLine(line)) c.pending.push_back(std::move(r));
        c.frontSince = clock_.steadyNow();
    }
}

// Needs a pending request. The reply is formatted before the request is removed, because r refers
// to the front of the queue. A quit drops everything the client sent after it.
void Server::respond(Client& c, const Reply& reply) {
    const Request& r = c.pending.front();
    c.output += formatReply(r, reply);
    if (r.info && r.info->kind == ReplyKind::QUIT) {
        c.quitting = true;
        c.pending.clear();
        c.input.clear();
        return;
    }
    c.pending.pop_front();
    // The next request gets a full queue limit of its own, not what the previous one left over.
    c.frontSince = clock_.steadyNow();
}

// Answers the client's requests in order until one must wait for the line; returns whether any was
// answered.
bool Server::advance(Client& c, Line line) {
    bool answered = false;
    const int timeout = clientTimeoutMs(settings_);
    for (;;) {
        takeLines(c);
        // A request in flight belongs to a useLine() further up the stack; a nested call must not
        // answer or remove it.
        if (c.closed || c.inFlight || c.pending.empty()) break;
        const Request& r = c.pending.front();
        const bool late = clock_.steadyNow() - c.frontSince >= QUEUE_LIMIT;
        switch (needOf(r)) {
        case Need::NOTHING: respond(c, answer(r, status_, timeout)); break;
        case Need::STATUS:
            if (fresh()) {
                respond(c, answer(r, status_, timeout));
            } else if (readFailure_ && clock_.steadyNow() - failedAt_ < settings_.statusAge) {
                respond(c, failed(*readFailure_));
            } else if (line == Line::HELD || late) {
                respond(c, status_.known() ? answer(r, status_, timeout) : failed(Error::BUS_BUSY));
            } else {
                return answered;  // waits for the line
            }
            break;
        case Need::LINE:
            if (line == Line::HELD || late) {
                respond(c, failed(Error::BUS_BUSY));
            } else {
                return answered;
            }
            break;
        }
        answered = true;
    }
    // The client has sent its last and all is answered; flush() closes it once the output is out.
    if (c.peerDone && c.pending.empty() && !c.quitting) c.quitting = true;
    return answered;
}

// One operation on the line for the next client in turn that waits for it.
bool Server::useLine() {
    // Starts after the client served last: with three clients and nextTurn_ at 2, the order is 2,
    // 0, 1.
    for (std::size_t k = 0; k < clients_.size(); ++k) {
        const std::size_t index = (nextTurn_ + k) % clients_.size();
        Client& c = *clients_[index];
        if (c.closed || c.inFlight || c.pending.empty()) continue;
        const Need need = needOf(c.pending.front());
        if (need == Need::NOTHING) continue;
        // Moved on before the operation, so a failure also uses up the turn.
        nextTurn_ = index + 1;

        const auto before = status_.frame;
        const bool wasKnown = status_.known();
        {
            // While these are raised, waits inside the operation see the line as BUSY and leave
            // this request alone. Both are lowered even when an exception other than Failure
            // passes through.
            Raise busy(busy_);
            Raise flight(c.inFlight);
            try {
                if (need == Need::STATUS) {
                    ++statusReads_;
                    // The get itself stays pending; the second advance() in serve() answers it
                    // along with the others that wait for a status.
                    radio::readCompleteStatus(link_, status_);
                    readFailure_.reset();
                } else {
                    ++operations_;
                    Reply reply = perform(c.pending.front(), link_, status_);
                    c.inFlight = false;
                    respond(c, reply);
                }
            } catch (const platform::Failure& f) {
                const Error e = errorOf(f);
                log(c.peer + ": " + f.what());
                if (need == Need::STATUS) {
                    // advance() gives this error to the gets that follow within the status age, so
                    // each does not have to wait out a silent radio.
                    readFailure_ = e;
                    failedAt_ = clock_.steadyNow();
                } else {
                    c.inFlight = false;
                    respond(c, failed(e));
                }
            }
        }
        fresh();  // the status just read is known from now
        const bool changed = status_.known() && (!wasKnown || status_.frame != before);
        return changed && events_.statusChanged && events_.statusChanged();
    }
    return false;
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
