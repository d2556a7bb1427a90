// web_server.cpp - the pages, their pairing, and their turns on the line;
// see web_server.h.
#include "web_server.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "memory/channel_check.h"
#include "memory/channel_diff.h"
#include "memory/csv.h"
#include "memory/tag_code.h"
#include "memory/transfer.h"
#include "memory/typed_frequency.h"
#include "platform/failure.h"
#include "platform/interfaces.h"
#include "radio/operations.h"
#include "scoped_flags.h"
#include "web_page.h"

namespace paragon::net::web {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

platform::HttpResponse plain(int status, const std::string& text) {
    return platform::HttpResponse{
        status, "text/plain; charset=utf-8", text + "\n", {{"Cache-Control", "no-store"}}, false};
}

// A channel from the page's fields, judged by the check every other way
// into the table uses (memory/channel_check.h), with the load's own demand
// of a mode it can select: the page's table is there to be loaded.
std::variant<memory::MemoryChannel, std::string> channelFromEdit(const MemoryEdit& e) {
    if (e.frequency.empty() && e.filter.empty()) return memory::MemoryChannel{};
    // MHz with up to five decimals, as the screen's entry takes it.
    const std::string& f = e.frequency;
    const auto point = f.find('.');
    const std::string whole = f.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : f.substr(point + 1);
    const auto digits = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (f.empty() || !digits(whole) || !digits(fraction) || whole.size() > 2 || fraction.size() > 5 ||
        (whole.empty() && fraction.empty()))
        return std::string("the frequency is MHz with up to five decimals (14.25, 7.07435)");
    if (e.tag.size() > radio::TAG_LENGTH) return std::string("the tag has at most 7 characters");
    memory::MemoryChannel ch;
    memory::frequencyTexts(f, ch.mhzText, ch.fractionText);  // takes every form passed above
    ch.alphaTag = memory::radioTag(e.tag);
    ch.modeText = e.mode;
    ch.filterText = e.filter.empty() ? std::string("?") : e.filter;
    if (std::string problem = memory::loadProblem(ch); !problem.empty()) return problem;
    return ch;
}

}  // namespace

std::vector<std::string> acceptedHosts(const platform::ListenAddress& address, std::uint16_t port,
                                       const std::vector<std::string>& interfaces, bool tls) {
    std::vector<std::string> names;
    if (address.everyInterface()) {
        for (const auto& a : interfaces) names.push_back(a.find(':') != std::string::npos ? "[" + a + "]" : a);
        names.push_back("localhost");
    } else {
        names.push_back(address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host);
        if (address.loopback()) names.push_back("localhost");
    }
    const bool defaultPort = port == (tls ? 443 : 80);
    std::vector<std::string> hosts;
    for (const auto& n : names) {
        hosts.push_back(lower(n) + ":" + std::to_string(port));
        if (defaultPort) hosts.push_back(lower(n));
    }
    return hosts;
}

WebServer::WebServer(platform::Clock& clock, Pairing& pairing, WebConfig config)
    : clock_(clock), pairing_(pairing), config_(std::move(config)) {
    http_ = std::make_unique<platform::HttpServer>(config_.address, config_.tls, *this, config_.limits);
    hosts_ = acceptedHosts(
        config_.address, http_->port(),
        config_.address.everyInterface() ? platform::interfaceAddresses() : std::vector<std::string>{}, tls());
}

WebServer::~WebServer() { detach(); }

void WebServer::detach() {
    if (linkPtr_ && link().readClock() == &clock_) link().timeReadsBy(nullptr);
    linkPtr_ = nullptr;
    statusPtr_ = nullptr;
    storePtr_ = nullptr;
}

void WebServer::attach(radio::Link& link, radio::Status& status, memory::MemoryStore& store, WebEvents events) {
    linkPtr_ = &link;
    statusPtr_ = &status;
    storePtr_ = &store;
    events_ = std::move(events);
    // Freshness is judged by when each read asked (the rigctl server's
    // clock, where it has set one: the same program clock).
    if (!link.readClock()) link.timeReadsBy(&clock_);
}

std::uint16_t WebServer::port() const { return http_->port(); }
bool WebServer::tls() const { return http_->tls(); }

std::string WebServer::url() const {
    platform::ListenAddress a = config_.address;
    a.port = port();
    if (a.everyInterface()) a.host = "127.0.0.1";
    return std::string(tls() ? "https://" : "http://") + platform::addressText(a) + "/";
}

void WebServer::log(const std::string& text) const {
    if (events_.log) events_.log(text);
}

// --- HTTP -------------------------------------------------------------------

bool WebServer::hostAccepted(const std::string& host) const {
    return std::find(hosts_.begin(), hosts_.end(), lower(host)) != hosts_.end();
}

bool WebServer::originAccepted(const std::string& origin) const {
    const std::string scheme = tls() ? "https://" : "http://";
    const std::string o = lower(origin);
    if (o.rfind(scheme, 0) != 0) return false;
    return hostAccepted(o.substr(scheme.size()));
}

bool WebServer::paired(const std::string& cookieHeader) {
    refreshPairing();
    return pairing_.cookieMatches(cookieHeader);
}

void WebServer::refreshPairing() {
    if (pairing_.refresh()) ++pairingGeneration_;
    // A token file that cannot be used stops nothing but the pairing: told
    // once for each new cause.
    if (pairing_.problem() != pairingProblem_) {
        pairingProblem_ = pairing_.problem();
        log(pairingProblem_.empty() ? "pairing token readable again: pairing is open"
                                    : "pairing refused: " + pairingProblem_);
    }
}

// The pages paired under an earlier token lose their connection: a new
// token unpairs them at once, also while they only watch.
void WebServer::closeUnpaired() {
    refreshPairing();
    for (auto& [id, b] : browsers_) {
        if (b.generation == pairingGeneration_ && !pairing_.token().empty()) continue;
        if (b.closing) continue;
        b.closing = true;
        sendTo(id, formatError("not paired: the pairing token was renewed"));
        http_->close(id, 1008, "pairing renewed");
    }
}

platform::HttpResponse WebServer::request(const platform::HttpRequest& r) {
    if (!hostAccepted(r.host))
        return refuse(r, "Host", r.peer + " refused: Host \"" + r.host.substr(0, 80) + "\" is not this server",
                      plain(421, "this server does not answer for that host name"));
    // A browser sends Origin with every POST and WebSocket handshake; a
    // page of another site cannot make it name this server.
    const bool mutating = r.method != "GET" || r.webSocket;
    if ((mutating || !r.origin.empty()) && !originAccepted(r.origin))
        return refuse(r, "Origin", r.peer + " refused: Origin \"" + r.origin.substr(0, 80) + "\" is not this server",
                      plain(403, "requests from other sites are refused"));
    if (r.path == "/" || r.path == "/index.html") {
        if (r.method != "GET") return plain(405, "GET only");
        const std::string_view page = pageDocument();
        return platform::HttpResponse{
            200,
            "text/html; charset=utf-8",
            std::string(page),
            // blob: for the audio player, an AudioWorklet the page makes
            // from its own text.
            {{"Cache-Control", "no-store"},
             {"X-Content-Type-Options", "nosniff"},
             {"Referrer-Policy", "no-referrer"},
             {"X-Frame-Options", "DENY"},
             {"Content-Security-Policy",
              "default-src 'none'; script-src 'unsafe-inline' blob:; style-src 'unsafe-inline'; img-src data:; "
              "connect-src 'self'; form-action 'none'; frame-ancestors 'none'; base-uri 'none'"}},
            paired(r.cookie)};
    }
    if (r.path == "/session") {
        if (r.method != "GET") return plain(405, "GET only");
        if (!paired(r.cookie)) return plain(401, "not paired");
        platform::HttpResponse ok = plain(200, "paired");
        ok.vouched = true;
        return ok;
    }
    if (r.path == "/pair") {
        if (r.method != "POST") return plain(405, "POST only");
        return pair(r);
    }
    if (r.path == "/ws") {
        if (!r.webSocket) return plain(400, "a WebSocket handshake only");
        // A paired cookie is never refused for anybody's failures; without
        // it, the attempt counts against its own source.
        if (!paired(r.cookie)) {
            const auto now = clock_.steadyNow();
            if (const auto wait = failures_.wait(r.source, now); wait.count() > 0) return tooSoon(r, wait);
            failures_.failed(r.source, now);
            return refuse(r, "WebSocket without a paired cookie",
                          r.peer + " refused: WebSocket without a paired cookie", plain(403, "not paired"));
        }
        // Counted from the 101 on, so handshakes back to back cannot pass
        // the cap before their pages open.
        if (http_->webSocketCount() >= MAX_BROWSERS) {
            platform::HttpResponse full = plain(503, "too many pages are connected");
            full.vouched = true;
            return refuse(r, "pages", r.peer + " refused: " + std::to_string(MAX_BROWSERS) + " pages are connected",
                          full);
        }
        return platform::HttpResponse{101, "", "", {}, true};
    }
    return plain(404, "not found");
}

platform::HttpResponse WebServer::refuse(const platform::HttpRequest& r, const std::string& reason,
                                         const std::string& line, platform::HttpResponse answer) {
    logRefusal(r.source, reason, line);
    return answer;
}

platform::HttpResponse WebServer::tooSoon(const platform::HttpRequest& r, std::chrono::milliseconds wait) {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
    platform::HttpResponse answer =
        plain(429, "too many failed attempts from this address; try again in " + std::to_string(seconds) + " s");
    answer.headers.emplace_back("Retry-After", std::to_string(seconds));
    return refuse(r, "too soon after failed attempts",
                  r.peer + " refused unchecked: too soon after this address's failed attempts", answer);
}

void WebServer::logRefusal(const std::string& source, const std::string& reason, const std::string& line) {
    for (const std::string& l : refusals_.refused(source, reason, line, clock_.steadyNow())) log(l);
}

void WebServer::refused(const std::string& source, const std::string& why) {
    logRefusal(source, why, source + " " + why);
}

platform::HttpResponse WebServer::pair(const platform::HttpRequest& r) {
    const auto now = clock_.steadyNow();
    if (const auto wait = failures_.wait(r.source, now); wait.count() > 0) return tooSoon(r, wait);
    refreshPairing();
    if (pairing_.token().empty())
        return refuse(r, "no token", r.peer + " refused: pairing is off (" + pairing_.problem() + ")",
                      plain(503, "pairing is off: the server's token file cannot be used; its log says why"));
    // The form's one field, "token=..." (URL-encoded hex needs no decoding),
    // or the token alone.
    std::string typed = r.body;
    if (typed.rfind("token=", 0) == 0) typed.erase(0, 6);
    if (!pairing_.tokenMatches(typed)) {
        failures_.failed(r.source, now);
        return refuse(r, "wrong pairing token", r.peer + " refused: wrong pairing token", plain(403, "wrong token"));
    }
    log(r.peer + " paired");
    std::string cookie = std::string(COOKIE_NAME) + "=" + pairing_.cookieValue() +
                         "; Path=/; HttpOnly; SameSite=Strict; Max-Age=31536000";
    if (tls()) cookie += "; Secure";
    platform::HttpResponse ok = plain(200, "paired");
    ok.headers.emplace_back("Set-Cookie", cookie);
    ok.vouched = true;
    return ok;
}

void WebServer::opened(platform::ConnectionId id, const platform::HttpRequest& r) {
    Browser b;
    b.peer = r.peer;
    b.generation = pairingGeneration_;
    browsers_[id] = b;
    log(r.peer + " page connected");
}

void WebServer::closed(platform::ConnectionId id, const std::string& why) {
    auto it = browsers_.find(id);
    if (it == browsers_.end()) return;
    log(it->second.peer + " page " + why);
    browsers_.erase(it);
    std::erase_if(queue_, [id](const Job& j) { return j.browser == id; });
}

void WebServer::sendTo(platform::ConnectionId id, const std::string& text) { http_->send(id, text); }

void WebServer::message(platform::ConnectionId id, std::string_view text) {
    auto it = browsers_.find(id);
    if (it == browsers_.end()) return;
    // Every message checks the pairing: a new token ends every page's right
    // at once, not only at its next handshake.
    closeUnpaired();
    if (it->second.closing) return;
    auto parsed = parseFromPage(text);
    if (auto* bad = std::get_if<BadMessage>(&parsed)) {
        sendTo(id, formatError(bad->message));
        return;
    }
    take(id, std::get<FromPage>(parsed));
}

// --- The pages' requests -------------------------------------------------

void WebServer::take(platform::ConnectionId browser, const FromPage& message) {
    Browser& b = browsers_.at(browser);
    const auto now = clock_.steadyNow();
    if (std::holds_alternative<Hello>(message)) {
        // Whatever the page saw last, it gets the latest; a change not yet
        // pushed goes to the other pages first, with its own revision.
        pushState();
        b.helloed = true;
        sendTo(browser, formatState(shown_, rev_));
        b.sentRev = rev_;
        sendTo(browser,
               formatMemory(store().table(), store().changedChannels(), store().revision(), store().radioMark()));
        b.sentMemoryRev = store().revision();
        return;
    }
    if (const auto* listen = std::get_if<Listen>(&message)) {
        if (b.listening != listen->codec)
            log(b.peer + (listen->codec == Codec::NONE ? " page stopped listening" : " page listening"));
        b.listening = listen->codec;
        return;
    }
    const std::uint64_t id = *idOf(message);
    if (const auto* edit = std::get_if<MemoryEdit>(&message)) {
        auto result = channelFromEdit(*edit);
        if (auto* problem = std::get_if<std::string>(&result)) {
            sendTo(browser,
                   formatRefused(id, Refusal::INVALID, "channel " + std::to_string(edit->channel) + ": " + *problem));
            return;
        }
        if (transfer_ || store().transferring()) {
            sendTo(browser, formatRefused(id, Refusal::BUSY, "a memory transfer is under way"));
            return;
        }
        store().setChannel(edit->channel, std::get<memory::MemoryChannel>(result));
        sendTo(browser, formatDone(id, rev_));
        pushMemory();
        return;
    }
    if (std::holds_alternative<MemoryCsv>(message)) {
        sendTo(browser, formatCsvDone(id, memory::exportCsv(store().table()).text));
        return;
    }
    if (const auto* upload = std::get_if<MemoryUpload>(&message)) {
        const memory::CsvImport imported = memory::importCsv(upload->csv);
        if (!imported.problems.empty()) {
            const auto& p = imported.problems.front();
            sendTo(browser, formatRefused(id, Refusal::INVALID, "line " + std::to_string(p.line) + ": " + p.reason));
            return;
        }
        if (transfer_ || store().transferring()) {
            sendTo(browser, formatRefused(id, Refusal::BUSY, "a memory transfer is under way"));
            return;
        }
        store().replaceTable(imported.table);
        sendTo(browser, formatDone(id, rev_));
        pushMemory();
        return;
    }
    // What needs the line.
    if (link().held()) {
        sendTo(browser, formatRefused(id, Refusal::BUSY, "the operator is using the radio"));
        return;
    }
    if (transfer_) {
        sendTo(browser, formatRefused(id, Refusal::BUSY, "a memory transfer is under way"));
        return;
    }
    const auto queued =
        std::count_if(queue_.begin(), queue_.end(), [browser](const Job& j) { return j.browser == browser; });
    if (static_cast<std::size_t>(queued) >= QUEUED_PER_BROWSER) {
        sendTo(browser, formatRefused(id, Refusal::BUSY, "too many commands are waiting"));
        return;
    }
    if (const auto* command = std::get_if<Command>(&message)) {
        if (const auto* f = std::get_if<SetFrequency>(&command->op)) {
            if (const std::string problem = radio::frequencyProblem(f->hz); !problem.empty()) {
                sendTo(browser, formatRefused(id, Refusal::INVALID, problem));
                return;
            }
        }
        queue_.push_back(Job{browser, id, command->op, now});
    } else if (const auto* read = std::get_if<MemoryRead>(&message)) {
        queue_.push_back(Job{browser, id, *read, now});
    } else if (const auto* load = std::get_if<MemoryLoad>(&message)) {
        queue_.push_back(Job{browser, id, *load, now});
    }
    sendTo(browser, formatSent(id));
}

// --- The line --------------------------------------------------------------

WebServer::Line WebServer::lineAt(platform::WaitPlace place) const {
    // A hold within the pages' own exchange (a load's) is the pages' own,
    // not the operator's: the line is only busy then.
    if (link().held() && !busy_) return Line::HELD;
    if (busy_ || place != platform::WaitPlace::BETWEEN_EXCHANGES) return Line::BUSY;
    return Line::FREE;
}

// The status still shows the radio: nothing sent since it was read, and
// read (by anyone) within the status age.
bool WebServer::fresh() const {
    const radio::Status& s = status();
    if (!s.known() || !s.readAt || s.readAfterCommand != link().commandsWritten()) return false;
    return clock_.steadyNow() - *s.readAt < config_.statusAge;
}

void WebServer::refuseQueued(Line line) {
    const auto now = clock_.steadyNow();
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (line == Line::HELD || now - it->since >= QUEUE_LIMIT) {
            sendTo(it->browser, formatRefused(it->id, Refusal::BUSY,
                                              line == Line::HELD ? "the operator is using the radio"
                                                                 : "the radio line stayed busy"));
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
}

void WebServer::watch(std::vector<pollfd>& fds) {
    http_->watch(fds);
    if (audio_ && linkPtr_) fds.push_back({audio_->fd(), POLLIN, 0});
}

void WebServer::attachAudio(audio::AudioFeed& feed, std::string device) {
    audio_ = &feed;
    audioDevice_ = std::move(device);
    audioLogged_ = feed.state();
}

void WebServer::forwardAudio() {
    if (!audio_) return;
    const audio::AudioState now = audio_->state();
    if (!(now == audioLogged_)) {
        log(now.running ? "audio: capturing from " + audioDevice_ : now.message);
        audioLogged_ = now;
    }
    const std::vector<audio::EncodedBlock> blocks = audio_->take();
    if (blocks.empty()) return;
    for (const auto& [id, b] : browsers_) {
        if (b.closing || b.listening == Codec::NONE) continue;
        for (const audio::EncodedBlock& block : blocks)
            http_->sendBinary(id, b.listening == Codec::OPUS ? block.opus : block.mulaw);
    }
}

int WebServer::sleepLimitMs(platform::WaitPlace place) {
    int limit = http_->timeoutMs();
    if (!linkPtr_) return limit;
    const auto shorter = [&limit](long long ms) {
        ms = std::max<long long>(ms, 0);
        if (limit < 0 || ms < limit) limit = static_cast<int>(ms);
    };
    if (const auto due = refusals_.nextDue())
        shorter(std::chrono::ceil<std::chrono::milliseconds>(*due - clock_.steadyNow()).count());
    if (browsers_.empty()) return limit;
    // A change made elsewhere (a key, a client, the full screen's memory
    // screens) reaches the pages at once; the clock's minute within a second.
    if (!(pageState() == shown_)) return 0;
    for (const auto& [id, b] : browsers_)
        if (b.helloed && b.sentMemoryRev != store().revision()) return 0;
    shorter(1000);
    const Line line = lineAt(place);
    const auto now = clock_.steadyNow();
    if (line == Line::FREE && (!queue_.empty() || transfer_)) return 0;
    if (line == Line::HELD && !queue_.empty()) return 0;
    for (const Job& j : queue_)
        shorter(std::chrono::ceil<std::chrono::milliseconds>(j.since + QUEUE_LIMIT - now).count());
    if (line == Line::FREE) {
        // Awake for the next read: when the status grows old, or, after a
        // failed read, when the status age has passed since it failed (the
        // old status's age is long past then, and would never let it sleep).
        const bool failedLately = readFailed_ && now - failedAt_ < config_.statusAge;
        if (!fresh() && !failedLately) return 0;
        if (fresh())
            shorter(std::chrono::ceil<std::chrono::milliseconds>(*status().readAt + config_.statusAge - now).count());
        if (failedLately)
            shorter(std::chrono::ceil<std::chrono::milliseconds>(failedAt_ + config_.statusAge - now).count());
    }
    return limit;
}

bool WebServer::serve(const std::vector<pollfd>& fds, platform::WaitPlace place) {
    if (!linkPtr_) return false;
    Nest nest(depth_);
    const std::uint64_t memoryBefore = store().revision();
    http_->run(fds);
    forwardAudio();
    for (const std::string& l : refusals_.due(clock_.steadyNow())) log(l);
    if (!browsers_.empty() && clock_.steadyNow() - pairingCheckedAt_ >= PAIRING_CHECK) {
        pairingCheckedAt_ = clock_.steadyNow();
        closeUnpaired();
    }
    bool screenChanged = false;
    Line line = lineAt(place);
    if (line != Line::FREE) refuseQueued(line);
    if (line == Line::FREE && depth_ == 1) screenChanged = useLine();
    pushState();
    // A change of the table made elsewhere (the full screen's editor, a
    // read there) goes out from here.
    pushMemory();
    return screenChanged || store().revision() != memoryBefore;
}

// One operation for the pages: the oldest command, else a transfer's next
// channel, else a status read that is due.
bool WebServer::useLine() {
    const auto before = status().frame;
    const bool wasKnown = status().known();
    const auto now = clock_.steadyNow();
    {
        Raise busy(busy_);
        // The pages' commands, so the pages' reports: to the log (and the
        // trace), never over the operator's screen; each reply follows the
        // read-back, not the acknowledgement.
        std::string who = "a page";
        radio::WrongAckRoute route(link(),
                                   [this, &who](char ack) { log(who + ": radio: " + radio::Link::wrongAckText(ack)); });
        if (!queue_.empty()) {
            Job job = std::move(queue_.front());
            queue_.pop_front();
            if (const auto b = browsers_.find(job.browser); b != browsers_.end()) who = b->second.peer;
            ++operations_;
            try {
                if (const auto* op = std::get_if<Operation>(&job.what)) {
                    perform(*op);
                    linkState_ = LinkState::OK;
                    // The state that shows the result goes out before the
                    // reply naming its revision.
                    pushState();
                    sendTo(job.browser, formatDone(job.id, rev_));
                } else if (std::holds_alternative<MemoryRead>(job.what)) {
                    // The status the read starts from decides the memory
                    // tune and where the radio goes back to: the radio's own,
                    // not one another's command may have left behind.
                    if (!fresh()) radio::readCompleteStatus(link(), status());
                    Transfer t{TransferKind::READ, job.browser, job.id, {}, 0, {}, status()};
                    t.read.emplace(memory::ChannelRead::Line::SHARED);
                    t.read->begin(link(), status());
                    transfer_ = std::move(t);
                } else {
                    if (!status().known()) radio::readCompleteStatus(link(), status());
                    Transfer t{TransferKind::LOAD, job.browser, job.id, store().changedChannels(), 0, {}, status()};
                    // Judged whole before the first command, as the full
                    // load judges its table: one channel the load cannot
                    // type in (a TUNE channel read back) refuses it all.
                    memory::MemoryTable toLoad;
                    for (int n : t.channels) toLoad.setChannel(n, store().table().channel(n));
                    if (const auto bad = memory::firstUnloadableChannel(toLoad)) {
                        const std::string why =
                            "channel " + std::to_string(bad->channel) + ": " + bad->problem + "; nothing was sent";
                        log(who + ": memory load refused: " + why);
                        sendTo(job.browser, formatRefused(job.id, Refusal::INVALID, why));
                    } else {
                        transfer_ = std::move(t);
                        if (transfer_->channels.empty()) finishTransfer("");
                    }
                }
            } catch (const platform::Failure& f) {
                noteFailure(f);
                log(browsers_.count(job.browser) ? browsers_.at(job.browser).peer + ": " + f.what() : f.what());
                pushState();
                sendTo(job.browser, formatRefused(job.id, refusalOf(f), f.what()));
            }
            // A refused command's queue-mates that waited too long meanwhile.
            refuseQueued(Line::BUSY);
        } else if (transfer_) {
            transferStep();
        } else if (!browsers_.empty() && !fresh() && !(readFailed_ && now - failedAt_ < config_.statusAge)) {
            ++statusReads_;
            try {
                radio::readCompleteStatus(link(), status());
                readFailed_ = false;
                linkState_ = LinkState::OK;
            } catch (const platform::Failure& f) {
                noteFailure(f);
                readFailed_ = true;
                // From the failure's end: a silent radio takes the whole
                // reply time-out, which may be longer than the status age.
                failedAt_ = clock_.steadyNow();
                log(std::string("status read for the pages: ") + f.what());
            }
        } else {
            return false;
        }
    }
    const bool changed = status().known() && (!wasKnown || status().frame != before);
    return changed && events_.statusChanged && events_.statusChanged();
}

void WebServer::perform(const Operation& op) {
    std::visit(
        [this](const auto& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, SetFrequency>) {
                radio::setFrequency(link(), status(), o.hz);
            } else if constexpr (std::is_same_v<T, Tune>) {
                radio::tune(link(), status(), o.direction == Direction::UP, o.times);
            } else if constexpr (std::is_same_v<T, Step>) {
                radio::stepBand(link(), status(), o.direction == Direction::UP);
            } else if constexpr (std::is_same_v<T, SetMode>) {
                radio::setMode(link(), status(), o.mode, std::nullopt);
            } else if constexpr (std::is_same_v<T, SetFilter>) {
                radio::setFilter(link(), status(), o.filter);
            } else if constexpr (std::is_same_v<T, SelectVfo>) {
                radio::selectVfo(link(), status(), o.vfo);
            } else if constexpr (std::is_same_v<T, CopyAToB>) {
                radio::vfoOperation(link(), status(), radio::VfoOperation::COPY_A_TO_B);
            } else if constexpr (std::is_same_v<T, Exchange>) {
                radio::vfoOperation(link(), status(), radio::VfoOperation::EXCHANGE);
            } else if constexpr (std::is_same_v<T, SetSplit>) {
                radio::setSplit(link(), status(), o.on);
            } else if constexpr (std::is_same_v<T, SelectChannel>) {
                radio::selectChannel(link(), status(), o.channel);
            }
        },
        op);
}

// One step of a page's transfer per turn: a read's status read and step
// to the next channel, a load's channel.
void WebServer::transferStep() {
    Transfer& t = *transfer_;
    try {
        if (t.read && !t.read->ended()) {
            t.read->step(link(), status(),
                         [this](int n, const memory::MemoryChannel& ch) { store().channelRead(n, ch); });
            linkState_ = LinkState::OK;
            pushMemory();
            return;
        }
        if (t.next < t.channels.size()) {
            const int n = t.channels[t.next];
            if (store().table().isEmpty(n)) {
                // Emptied since the radio's copy was known.
                memory::clearChannel(link(), status(), n);
                store().channelLoaded(n, {});
            } else {
                memory::MemoryTable one;
                one.setChannel(n, store().table().channel(n));
                if (const auto bad = memory::loadChannelsIntoRadio(link(), one))
                    throw platform::Failure(platform::ILLEGAL_FUNCTION_CALL,
                                            "channel " + std::to_string(bad->channel) + ": " + bad->problem);
                store().channelLoaded(n, one.channel(n));
                t.typedIn = true;
            }
            ++t.next;
            linkState_ = LinkState::OK;
            pushMemory();
            return;
        }
        // Every channel done: a read, or a load that only cleared channels,
        // would leave the radio on a channel; it goes back where it stood.
        // A load that typed channels in ends as the full load does.
        if (t.kind == TransferKind::LOAD) radio::readCompleteStatus(link(), status());
        if (t.kind == TransferKind::READ || !t.typedIn) radio::putBack(link(), status(), t.before);
        finishTransfer("");
    } catch (const platform::Failure& f) {
        noteFailure(f);
        log(std::string("memory transfer for a page: ") + f.what());
        finishTransfer(f.what());
    }
}

void WebServer::finishTransfer(const std::string& failure) {
    const Transfer t = *transfer_;
    transfer_.reset();
    if (failure.empty()) {
        // The radio's table as it stands now is kept for the next run; a
        // state directory that cannot take it costs the next run only.
        try {
            store().radioDone(t.kind == TransferKind::READ ? memory::RadioMark::Kind::READ
                                                           : memory::RadioMark::Kind::LOADED);
        } catch (const platform::Failure& f) {
            log(std::string("memory table not kept: ") + f.what());
        }
    }
    pushMemory();
    pushState();
    if (failure.empty())
        sendTo(t.browser, formatDone(t.id, rev_));
    else
        sendTo(t.browser, formatRefused(t.id, Refusal::NOT_TAKEN, failure));
}

Refusal WebServer::refusalOf(const platform::Failure& f) const {
    switch (f.number()) {
    case platform::ILLEGAL_FUNCTION_CALL: return Refusal::INVALID;
    case platform::DEVICE_TIMEOUT: return Refusal::SILENT;
    case platform::DEVICE_IO_ERROR:
    case platform::DEVICE_UNAVAILABLE: return Refusal::GONE;
    default: return Refusal::NOT_TAKEN;
    }
}

void WebServer::noteFailure(const platform::Failure& f) {
    if (f.number() == platform::DEVICE_TIMEOUT) linkState_ = LinkState::SILENT;
    if (f.number() == platform::DEVICE_IO_ERROR || f.number() == platform::DEVICE_UNAVAILABLE)
        linkState_ = LinkState::GONE;
    linkFailedAt_ = clock_.steadyNow();
}

// --- What the pages show -----------------------------------------------------

PageState WebServer::pageState() {
    PageState s;
    const platform::TimeOfDay t = clock_.now();
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", t.hour, t.minute);
    s.time = time;
    // A read by anyone since our failure shows the radio answers again.
    if (linkState_ != LinkState::OK && linkFailedAt_ && status().readAt && *status().readAt > *linkFailedAt_)
        linkState_ = LinkState::OK;
    if (linkState_ == LinkState::UNKNOWN && status().known()) linkState_ = LinkState::OK;
    s.link = linkState_;
    s.line = link().held() && !busy_ ? LineState::OPERATOR : transfer_ ? LineState::TRANSFER : LineState::FREE;
    s.clients = events_.clients ? events_.clients() : 0;
    s.browsers = browsers_.size();
    if (status().known()) s.status = status();
    if (transfer_)
        s.transfer =
            transfer_->read
                ? TransferProgress{transfer_->kind, transfer_->id, transfer_->read->channelsSeen(), memory::CHANNELS}
                : TransferProgress{transfer_->kind, transfer_->id, static_cast<int>(transfer_->next),
                                   static_cast<int>(transfer_->channels.size())};
    if (audio_) {
        const audio::AudioState a = audio_->state();
        s.audio = PageState::Audio{a.running, a.message};
    }
    return s;
}

void WebServer::pushState() {
    PageState now = pageState();
    if (!(now == shown_)) {
        shown_ = std::move(now);
        ++rev_;
    }
    std::string text;
    for (auto& [id, b] : browsers_) {
        if (!b.helloed || b.sentRev == rev_) continue;
        if (text.empty()) text = formatState(shown_, rev_);
        sendTo(id, text);
        b.sentRev = rev_;
    }
}

void WebServer::pushMemory() {
    std::string text;
    for (auto& [id, b] : browsers_) {
        if (!b.helloed || b.sentMemoryRev == store().revision()) continue;
        if (text.empty())
            text = formatMemory(store().table(), store().changedChannels(), store().revision(), store().radioMark());
        sendTo(id, text);
        b.sentMemoryRev = store().revision();
    }
}

}  // namespace paragon::net::web
