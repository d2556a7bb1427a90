// web_server.cpp - the pages, their pairing, and their turns on the line;
// see web_server.h.
#include "web_server.h"

#include <algorithm>
#include <cstdio>

#include "memory/channel_check.h"
#include "memory/channel_diff.h"
#include "memory/csv.h"
#include "memory/tag_code.h"
#include "memory/transfer.h"
#include "memory/typed_frequency.h"
#include "platform/ascii_case.h"
#include "platform/failure.h"
#include "platform/interfaces.h"
#include "radio/operations.h"
#include "web_page.h"

namespace paragon::net::web {

namespace {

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
        hosts.push_back(platform::asciiLower(n) + ":" + std::to_string(port));
        if (defaultPort) hosts.push_back(platform::asciiLower(n));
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
    if (!arbiter_) return;
    for (const auto& [id, b] : browsers_) arbiter_->leave(b.party);
    arbiter_->remove(*this);
    arbiter_ = nullptr;
    storePtr_ = nullptr;
}

void WebServer::attach(Arbiter& arbiter, memory::MemoryStore& store, WebEvents events) {
    detach();
    arbiter_ = &arbiter;
    storePtr_ = &store;
    memoryShown_ = store.revision();
    events_ = std::move(events);
    arbiter_->add(*this);
}

std::uint16_t WebServer::port() const { return http_->port(); }
bool WebServer::tls() const { return http_->tls(); }

void WebServer::log(const std::string& text) const {
    if (events_.log) events_.log(text);
}

// --- HTTP -------------------------------------------------------------------

bool WebServer::hostAccepted(const std::string& host) const {
    return std::find(hosts_.begin(), hosts_.end(), platform::asciiLower(host)) != hosts_.end();
}

bool WebServer::originAccepted(const std::string& origin) const {
    const std::string scheme = tls() ? "https://" : "http://";
    const std::string o = platform::asciiLower(origin);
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
    b.party = arbiter_->join(r.peer);
    b.generation = pairingGeneration_;
    browsers_[id] = b;
    log(r.peer + " page connected");
}

void WebServer::closed(platform::ConnectionId id, const std::string& why) {
    auto it = browsers_.find(id);
    if (it == browsers_.end()) return;
    log(it->second.peer + " page " + why);
    // Its commands not yet begun go; a transfer it asked for goes on: the
    // table is every page's.
    arbiter_->leave(it->second.party);
    browsers_.erase(it);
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
    // What needs the line: the arbiter's to run or refuse.
    if (arbiter_->waiting(b.party) >= QUEUED_PER_BROWSER) {
        sendTo(browser, formatRefused(id, Refusal::BUSY, "too many commands are waiting"));
        return;
    }
    if (const auto* command = std::get_if<Command>(&message)) {
        if (const auto* f = std::get_if<radio::SetFrequency>(&command->op)) {
            if (const std::string problem = radio::frequencyProblem(f->hertz); !problem.empty()) {
                sendTo(browser, formatRefused(id, Refusal::INVALID, problem));
                return;
            }
        }
        submit(browser, id, OperationJob{command->op},
               [this, browser, id](const Outcome& o) { completed(browser, id, o); });
        return;
    }
    // A transfer: one at a time, and a load's table judged whole before its
    // first command, as the full load judges its table: one channel the
    // load cannot type in (a TUNE channel read back) refuses it all.
    if (transfer_ || store().transferring()) {
        sendTo(browser, formatRefused(id, Refusal::BUSY, "a memory transfer is under way"));
        return;
    }
    Transfer t;
    t.kind = std::holds_alternative<MemoryRead>(message) ? TransferKind::READ : TransferKind::LOAD;
    t.browser = browser;
    t.id = id;
    if (t.kind == TransferKind::LOAD) {
        t.channels = store().changedChannels();
        memory::MemoryTable toLoad;
        for (int n : t.channels) toLoad.setChannel(n, store().table().channel(n));
        if (const auto bad = memory::firstUnloadableChannel(toLoad)) {
            const std::string why =
                "channel " + std::to_string(bad->channel) + ": " + bad->problem + "; nothing was sent";
            log(b.peer + ": memory load refused: " + why);
            sendTo(browser, formatRefused(id, Refusal::INVALID, why));
            return;
        }
    }
    transfer_ = std::move(t);
    if (transfer_->kind == TransferKind::LOAD && transfer_->channels.empty()) {
        // Nothing differs: nothing for the line to do.
        sendTo(browser, formatSent(id));
        finishTransfer(Outcome{});
        return;
    }
    submit(browser, id, StepsJob{[this] { return transferStep(); }}, [this](const Outcome& o) {
        if (o.onLine) ++operations_;
        finishTransfer(o);
    });
}

void WebServer::submit(platform::ConnectionId browser, std::uint64_t id, Job job, Completion done) {
    if (arbiter_->submit(browsers_.at(browser).party, std::move(job), std::move(done))) sendTo(browser, formatSent(id));
}

// A command's end as the page's reply.
void WebServer::completed(platform::ConnectionId browser, std::uint64_t id, const Outcome& outcome) {
    if (outcome.onLine) ++operations_;
    if (!outcome.done()) {
        if (outcome.onLine) {
            const auto b = browsers_.find(browser);
            log((b != browsers_.end() ? b->second.peer + ": " : std::string()) + outcome.message);
        }
        pushState();
        sendTo(browser, formatRefused(id, refusalOf(*outcome.refusal), outcome.message));
        return;
    }
    // The state that shows the result goes out before the reply naming its
    // revision.
    pushState();
    sendTo(browser, formatDone(id, rev_));
}

void WebServer::watch(std::vector<pollfd>& fds) {
    http_->watch(fds);
    if (audio_ && arbiter_) fds.push_back({audio_->fd(), POLLIN, 0});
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

int WebServer::sleepLimitMs() {
    int limit = http_->timeoutMs();
    if (!arbiter_) return limit;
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
    return limit;
}

bool WebServer::serve(const std::vector<pollfd>& fds) {
    if (!arbiter_) return false;
    http_->run(fds);
    forwardAudio();
    for (const std::string& l : refusals_.due(clock_.steadyNow())) log(l);
    if (!browsers_.empty() && clock_.steadyNow() - pairingCheckedAt_ >= PAIRING_CHECK) {
        pairingCheckedAt_ = clock_.steadyNow();
        closeUnpaired();
    }
    pushState();
    // A change of the table made elsewhere (the full screen's editor, a
    // read there) goes out from here.
    pushMemory();
    return memoryMoved();
}

bool WebServer::answer() {
    if (!arbiter_) return false;
    pushState();
    pushMemory();
    return memoryMoved();
}

// Whether the table's revision moved since the screen was last told: a
// page's edit, upload or transfer, or the full screen's own change, which
// only makes a memory screen paint what it shows once more.
bool WebServer::memoryMoved() {
    if (store().revision() == memoryShown_) return false;
    memoryShown_ = store().revision();
    return true;
}

// One step of a page's transfer per turn: the first turn notes where the
// radio stands (and a read's memory tune and first channel), then a read's
// status read and step to the next channel, a load's channel. True once
// the transfer is done.
bool WebServer::transferStep() {
    Transfer& t = *transfer_;
    if (!t.started) {
        t.started = true;
        if (t.kind == TransferKind::READ) {
            // The status the read starts from decides the memory tune and
            // where the radio goes back to: the radio's own, not one another's
            // command may have left behind.
            if (!arbiter_->answersOnItsAge()) radio::readCompleteStatus(link(), status());
            t.before = status();
            t.read.emplace(memory::ChannelRead::Line::SHARED);
            t.read->begin(link(), status());
            return false;
        }
        if (!status().known()) radio::readCompleteStatus(link(), status());
        t.before = status();
    }
    if (t.read && !t.read->ended()) {
        t.read->step(link(), status(), [this](int n, const memory::MemoryChannel& ch) { store().channelRead(n, ch); });
        pushMemory();
        return false;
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
        pushMemory();
        return false;
    }
    // Every channel done: a read, or a load that only cleared channels,
    // would leave the radio on a channel; it goes back where it stood.
    // A load that typed channels in ends as the full load does.
    if (t.kind == TransferKind::LOAD) radio::readCompleteStatus(link(), status());
    if (t.kind == TransferKind::READ || !t.typedIn) radio::putBack(link(), status(), t.before);
    return true;
}

void WebServer::finishTransfer(const Outcome& outcome) {
    const Transfer t = *transfer_;
    transfer_.reset();
    if (!outcome.done()) log(std::string("memory transfer for a page: ") + outcome.message);
    if (outcome.done()) {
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
    if (outcome.done())
        sendTo(t.browser, formatDone(t.id, rev_));
    else
        sendTo(t.browser, formatRefused(t.id, refusalOf(*outcome.refusal), outcome.message));
}

// --- What the pages show -----------------------------------------------------

PageState WebServer::pageState() {
    PageState s;
    const platform::TimeOfDay t = clock_.now();
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", t.hour, t.minute);
    s.time = time;
    // The line's last failure, until a read by anyone since shows the radio
    // answers again.
    const auto failure = arbiter_->lineFailure();
    if (failure && failure->refusal == radio::Refusal::SILENT)
        s.link = LinkState::SILENT;
    else if (failure && failure->refusal == radio::Refusal::GONE)
        s.link = LinkState::GONE;
    else if (status().known())
        s.link = LinkState::OK;
    s.line = arbiter_->heldByOperator() ? LineState::OPERATOR : transfer_ ? LineState::TRANSFER : LineState::FREE;
    s.clients = events_.clients ? events_.clients() : 0;
    s.browsers = browsers_.size();
    if (status().known()) s.status = status();
    if (transfer_)
        s.transfer = transfer_->kind == TransferKind::READ
                         ? TransferProgress{transfer_->kind, transfer_->id,
                                            transfer_->read ? transfer_->read->channelsSeen() : 0, memory::CHANNELS}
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
