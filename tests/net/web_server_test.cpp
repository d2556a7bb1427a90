// The browser remote's server against the simulated radio: who may do
// anything (a table of requests: cookie, token, Host, Origin), the failure
// limit and a renewed token; and a page's messages through a real
// WebSocket to the radio's wire and back as replies and states. The
// server's waits run in a thread of the test, as the program's waits would
// run them; the test is the browser.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "audio/frame.h"
#include "memory/transfer.h"
#include "net/server.h"
#include "net/web_server.h"
#include "platform/ascii_case.h"
#include "platform/failure.h"
#include "platform/private_files.h"
#include "radio/operations.h"
#include "sim/sim_port.h"
#include "support/fakes.h"
#include "support/hook_turns.h"
#include "support/program_log.h"
#include "support/temp_dir.h"
#include "support/web_client.h"

namespace paragon::net::web {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Wire = std::vector<std::string>;

// The radio's starting channels and one more it holds in TUNE, which a
// read brings back and no load can type in again.
sim::ChannelSet channelsWithATuneOne() {
    sim::ChannelSet set = sim::startingChannels();
    set[12] = sim::Channel{true, sim::Setting{1420000, sim::Mode::TUNE, sim::Filter::KHZ_6_0}, "TUNE   ", false};
    return set;
}

// The in-process radio's port, with the cost of a reply time-out on the
// clock when asked for: a read that finds nothing takes that long, as the
// real port's wait does; and, when asked for, the servers' turns within
// the wait for each byte.
struct TimedPort : platform::Port {
    TimedPort(platform::Port& inner, paragon::test::FixedClock& clock) : inner(inner), clock(clock) {}
    void write(std::string_view bytes) override { inner.write(bytes); }
    void discardInput() override { inner.discardInput(); }
    std::uint8_t readByte() override {
        if (duringWait) duringWait();
        try {
            return inner.readByte();
        } catch (const platform::Failure&) {
            clock.steady += timeOutCost;
            throw;
        }
    }
    platform::Port& inner;
    paragon::test::FixedClock& clock;
    std::chrono::milliseconds timeOutCost{0};
    // What the wait for a byte serves meanwhile, as the serial port's
    // waits serve the program's hooks.
    std::function<void()> duringWait;
};

struct WebServed : ::testing::Test {
    paragon::test::TempDir dir{"web-server"};
    sim::InProcessRadio sim{channelsWithATuneOne()};
    platform::TextScreen screen;
    paragon::test::CountingPauser pauser;
    paragon::test::FixedClock clock;
    TimedPort port{sim.port, clock};
    radio::Link link{port, screen, pauser, 0ms};
    radio::Status status;
    memory::MemoryStore store{clock};
    Pairing pairing{dir.str()};
    std::vector<std::string> logged;
    Arbiter arbiter{link, status, clock, ArbiterSettings{1000ms},
                    ArbiterEvents{[this](const std::string& l) { logged.push_back(l); }, {}}};
    WebServer server{clock, pairing, WebConfig{{"127.0.0.1", 0}, std::nullopt, {}}};
    std::string host = "127.0.0.1:" + std::to_string(server.port());
    std::string origin = "http://" + host;
    std::string cookie = std::string(COOKIE_NAME) + "=" + pairing.cookieValue();

    WebServed() {
        server.attach(arbiter, store, WebEvents{[this](const std::string& l) { logged.push_back(l); }, {}});
    }

    platform::HttpResponse ask(std::string method, std::string path, std::string h, std::string o, std::string c,
                               bool webSocket = false, std::string body = "", std::string source = "127.0.0.1") {
        platform::HttpRequest r;
        r.method = std::move(method);
        r.path = std::move(path);
        r.host = std::move(h);
        r.origin = std::move(o);
        r.cookie = std::move(c);
        r.body = std::move(body);
        r.peer = source + ":1";
        r.source = source;
        r.webSocket = webSocket;
        return server.request(r);
    }
    bool loggedWith(const std::string& text) const { return loggedCount(text) > 0; }
    int loggedCount(const std::string& text) const { return paragon::test::linesWith(logged, text); }
    platform::HttpResponse pairFrom(const std::string& source, const std::string& token) {
        return ask("POST", "/pair", host, origin, "", false, "token=" + token, source);
    }
    platform::HttpResponse handshakeFrom(const std::string& source, const std::string& withCookie) {
        return ask("GET", "/ws", host, origin, withCookie, true, "", source);
    }
};

TEST_F(WebServed, OnlyAPairedPageOfThisServerGetsIn) {
    const std::string token = pairing.token();
    const std::string wrongCookie = std::string(COOKIE_NAME) + "=" + std::string(64, '0');
    const struct {
        const char* what;
        std::string method, path, host, origin, cookie;
        bool webSocket;
        std::string body;
        int status;
    } cases[] = {
        {"the page, as a browser asks for it", "GET", "/", host, "", "", false, "", 200},
        {"the page by the loopback name", "GET", "/", "localhost:" + std::to_string(server.port()), "", "", false, "",
         200},
        {"rebinding: another name for this address", "GET", "/", "evil.example:" + std::to_string(server.port()), "",
         "", false, "", 421},
        {"rebinding, paired cookie and all", "GET", "/ws", "evil.example", origin, cookie, true, "", 421},
        {"no Host", "GET", "/", "", "", "", false, "", 421},
        {"WebSocket without a cookie", "GET", "/ws", host, origin, "", true, "", 403},
        {"WebSocket with a wrong cookie", "GET", "/ws", host, origin, wrongCookie, true, "", 403},
        {"WebSocket from another site", "GET", "/ws", host, "http://evil.example", cookie, true, "", 403},
        {"WebSocket from another port of this host", "GET", "/ws", host, "http://127.0.0.1:1", cookie, true, "", 403},
        {"WebSocket from a page with no origin", "GET", "/ws", host, "null", cookie, true, "", 403},
        {"WebSocket without an Origin", "GET", "/ws", host, "", cookie, true, "", 403},
        {"WebSocket, paired, from this server's page", "GET", "/ws", host, origin, cookie, true, "", 101},
        {"the cookie among others", "GET", "/ws", host, origin, "a=1; " + cookie + "; b=2", true, "", 101},
        {"WebSocket path without the handshake", "GET", "/ws", host, origin, cookie, false, "", 400},
        {"pairing with a wrong token", "POST", "/pair", host, origin, "", false, "token=" + std::string(32, 'a'), 403},
        {"pairing from another site", "POST", "/pair", host, "http://evil.example", "", false, "token=" + token, 403},
        {"pairing without an Origin", "POST", "/pair", host, "", "", false, "token=" + token, 403},
        {"pairing", "POST", "/pair", host, origin, "", false, "token=" + token, 200},
        {"pairing, the token typed in capitals", "POST", "/pair", host, origin, "", false,
         "token=" + platform::asciiUpper(token), 200},
        {"pairing by GET", "GET", "/pair", host, "", "", false, "", 405},
        {"session, paired", "GET", "/session", host, "", cookie, false, "", 200},
        {"session, not paired", "GET", "/session", host, "", "", false, "", 401},
        {"anything else", "GET", "/etc/passwd", host, "", cookie, false, "", 404},
    };
    for (const auto& c : cases) {
        const auto r = ask(c.method, c.path, c.host, c.origin, c.cookie, c.webSocket, c.body);
        EXPECT_EQ(r.status, c.status) << c.what;
    }
    // The cookie a pairing gives: not for scripts, not for other sites.
    const auto paired = ask("POST", "/pair", host, origin, "", false, "token=" + token);
    ASSERT_EQ(paired.headers.size(), 2u);
    EXPECT_EQ(paired.headers[1].first, "Set-Cookie");
    EXPECT_EQ(paired.headers[1].second, cookie + "; Path=/; HttpOnly; SameSite=Strict; Max-Age=31536000");
    EXPECT_TRUE(loggedWith("refused: wrong pairing token"));
    EXPECT_TRUE(loggedWith("refused: Origin \"http://evil.example\" is not this server"));
    EXPECT_TRUE(loggedWith("refused: Host \"evil.example"));
}

// The failures of one address slow that address down and nobody else: the
// operator's right token and a paired page's cookie get in whatever
// another address does, and a paired cookie gets in even from the failing
// address.
TEST_F(WebServed, FailedAttemptsSlowDownTheirOwnAddressOnly) {
    const std::string token = pairing.token();
    for (int i = 0; i < 20; ++i) {
        pairFrom("192.0.2.66", "wrong");
        handshakeFrom("192.0.2.66", "");
    }
    EXPECT_EQ(pairFrom("127.0.0.1", token).status, 200) << "the right token from elsewhere";
    EXPECT_EQ(handshakeFrom("192.0.2.7", cookie).status, 101) << "a paired page from elsewhere";
    EXPECT_EQ(handshakeFrom("192.0.2.66", cookie).status, 101) << "a paired page from the failing address";
    EXPECT_TRUE(pairFrom("127.0.0.1", token).vouched) << "the operator's connection may use the reserve";
    EXPECT_TRUE(handshakeFrom("127.0.0.1", cookie).vouched);
    EXPECT_FALSE(handshakeFrom("127.0.0.1", "").vouched);
    // The failing address itself: refused unchecked, even with the right
    // token, until it has waited; then looked at again.
    const auto slowed = pairFrom("192.0.2.66", token);
    EXPECT_EQ(slowed.status, 429);
    EXPECT_TRUE(std::any_of(slowed.headers.begin(), slowed.headers.end(),
                            [](const auto& h) { return h.first == "Retry-After"; }));
    clock.steady += SourceFailures::MAX_WAIT;
    EXPECT_EQ(pairFrom("192.0.2.66", token).status, 200);
}

TEST(SourceFailures, FreeAttemptsThenGrowingWaitsInABoundedTable) {
    SourceFailures f;
    std::chrono::steady_clock::time_point now{};
    for (int i = 0; i < SourceFailures::FREE_FAILURES; ++i) EXPECT_EQ(f.failed("a", now).count(), 0) << i;
    EXPECT_EQ(f.wait("a", now).count(), 0);
    std::chrono::milliseconds last{0};
    for (int i = 0; i < 12; ++i) {
        const auto wait = f.failed("a", now);
        EXPECT_GE(wait, last) << i;
        EXPECT_LE(wait, SourceFailures::MAX_WAIT) << i;
        last = wait;
        EXPECT_EQ(f.wait("a", now), wait);
        EXPECT_EQ(f.wait("b", now).count(), 0) << "another address waits for nothing";
        now += wait;
        EXPECT_EQ(f.wait("a", now).count(), 0) << "after its wait it may try again";
    }
    EXPECT_EQ(last, SourceFailures::MAX_WAIT);
    EXPECT_EQ(f.failed("a", now), SourceFailures::MAX_WAIT) << "the wait stays at its most";
    // Forgotten after a quiet while; and however many addresses fail, the
    // table stays within its size.
    now += SourceFailures::FORGET;
    EXPECT_EQ(f.wait("a", now).count(), 0);
    for (std::size_t i = 0; i < 3 * SourceFailures::SOURCES; ++i) f.failed("10.0." + std::to_string(i), now);
    EXPECT_LE(f.sources(), SourceFailures::SOURCES);
    for (int i = 0; i < SourceFailures::FREE_FAILURES; ++i) f.failed("c", now);
    EXPECT_GT(f.failed("c", now).count(), 0) << "a new address counts from the start in a full table";
}

TEST_F(WebServed, ANewTokenUnpairsEveryBrowserAlsoInTheRunningServer) {
    EXPECT_EQ(ask("GET", "/session", host, "", cookie).status, 200);
    // `paragon web-token --new` in another process: a new file.
    Pairing other(dir.str());
    other.renew();
    EXPECT_EQ(ask("GET", "/session", host, "", cookie).status, 401);
    EXPECT_EQ(ask("GET", "/ws", host, origin, cookie, true).status, 403);
    const std::string fresh = std::string(COOKIE_NAME) + "=" + other.cookieValue();
    EXPECT_EQ(ask("GET", "/ws", host, origin, fresh, true).status, 101);
    // And the token kept across a restart is the new one, readable only by
    // its owner.
    EXPECT_EQ(Pairing(dir.str()).token(), other.token());
    std::string path = dir.file("web-token");
    EXPECT_TRUE(platform::readPrivateFile(path));
    ::chmod(path.c_str(), 0644);
    EXPECT_THROW(Pairing{dir.str()}, platform::Failure);
}

// The program's waits in a thread, serving the arbiter and the server on
// it; the test is the browser.
using Running = paragon::test::HookThread;

struct Page {
    paragon::test::WebConnection c;
    json lastState;
    json lastMemory;
    Page(WebServed& s) : c("127.0.0.1", s.server.port()) {
        const auto r = c.request(paragon::test::upgradeRequest(s.host, s.origin, s.cookie));
        EXPECT_EQ(r.status, 101);
        c.startWebSocket();
        c.sendText(R"({"type":"hello","rev":0})");
    }
    // Messages until the reply to id that is not "sent"; the states met on
    // the way are kept.
    json replyTo(int id) {
        for (int i = 0; i < 200; ++i) {
            auto m = c.nextMessage(5000);
            if (!m) break;
            json j = json::parse(*m);
            if (j["type"] == "state") lastState = j;
            if (j["type"] == "memory") lastMemory = j;
            if (j["type"] == "reply" && j["id"] == id && j["result"] != "sent") return j;
            if (j["type"] == "error") return j;
        }
        return json();
    }
    // The reply to id that is not "sent", with the arbiter's turns by hand:
    // a turn, then what came, up to 2000 turns.
    json replyByTurns(const std::function<void()>& turn, int id) {
        for (int i = 0; i < 2000; ++i) {
            turn();
            while (auto m = c.nextMessage(5)) {
                const json j = json::parse(*m);
                if (j["type"] == "reply" && j["id"] == id && j["result"] != "sent") return j;
            }
        }
        return json();
    }
    // The last table or the first pushed that is as wanted; states on the
    // way are kept.
    json memoryWhere(const std::function<bool(const json&)>& wanted) {
        if (!lastMemory.is_null() && wanted(lastMemory)) return lastMemory;
        for (int i = 0; i < 200; ++i) {
            auto m = c.nextMessage(5000);
            if (!m) break;
            json j = json::parse(*m);
            if (j["type"] == "state") lastState = j;
            if (j["type"] == "memory") {
                lastMemory = j;
                if (wanted(j)) return j;
            }
        }
        return json();
    }
    json stateWhere(const std::function<bool(const json&)>& wanted) {
        if (!lastState.is_null() && wanted(lastState)) return lastState;
        for (int i = 0; i < 200; ++i) {
            auto m = c.nextMessage(5000);
            if (!m) break;
            json j = json::parse(*m);
            if (j["type"] == "state") {
                lastState = j;
                if (wanted(j)) return j;
            }
        }
        return json();
    }
};

TEST_F(WebServed, PageMessagesBecomeRadioOperationsAndReplies) {
    Running running(arbiter);
    Page page(*this);
    ASSERT_FALSE(page.stateWhere([](const json& s) { return !s["status"].is_null(); }).is_null());
    const struct {
        std::string message;  // without the id
        Wire wire;
        std::string result, reason;
    } cases[] = {
        {R"("type":"command","op":"frequency","hz":7074000)",
         {"@", "0", "7", "W", "0", "7", "4", "0", "0", "@", "\\"},
         "done",
         ""},
        {R"("type":"command","op":"frequency","hz":31000000)", {}, "refused", "invalid"},
        {R"("type":"command","op":"frequency","hz":14250005)", {}, "refused", "invalid"},
        {R"("type":"command","op":"tune","direction":"up","times":3)", {"[", "[", "[", "\\"}, "done", ""},
        {R"("type":"command","op":"tune","direction":"down","times":1)", {"]", "\\"}, "done", ""},
        {R"("type":"command","op":"step","direction":"down")", {"Y", "\\"}, "done", ""},
        {R"("type":"command","op":"mode","mode":"LSB")", {"N", "\\"}, "done", ""},
        {R"("type":"command","op":"filter","filter":".50")", {"U", "\\"}, "done", ""},
        {R"("type":"command","op":"vfo","vfo":"B")", {"F", "\\"}, "done", ""},
        {R"("type":"command","op":"copy")", {"E", "\\"}, "done", ""},
        {R"("type":"command","op":"exchange")", {"F", "\\"}, "done", ""},
        {R"("type":"command","op":"split","on":true)", {"J", "\\"}, "done", ""},
        {R"("type":"command","op":"split","on":false)", {"J", "\\"}, "done", ""},
        {R"("type":"command","op":"channel","channel":5)", {"A", "0", "5", "\\"}, "done", ""},
        {R"("type":"command","op":"split","on":true)", {}, "refused", "invalid"},
        // Back from channel 5 by keying in its frequency, which VFO A takes.
        {R"("type":"command","op":"vfo","vfo":"A")",
         {"=", "@", "1", "4", "W", "0", "6", "0", "0", "0", "@", "\\"},
         "done",
         ""},
        // Not taken at all: an error, nothing sent.
        {R"("type":"command","op":"mode","mode":"XYZ")", {}, "error", ""},
        {R"("type":"command","op":"channel","channel":64)", {}, "error", ""},
        {R"("type":"command","op":"launch")", {}, "error", ""},
    };
    int id = 1;
    for (const auto& row : cases) {
        const std::size_t before = sim.port.commands().size();
        page.c.sendText("{" + row.message + ",\"id\":" + std::to_string(id) + "}");
        const json reply = page.replyTo(id);
        ++id;
        if (row.result == "error") {
            EXPECT_EQ(reply["type"], "error") << row.message;
        } else {
            EXPECT_EQ(reply["result"], row.result) << row.message << " " << reply.dump();
            if (!row.reason.empty()) {
                EXPECT_EQ(reply["reason"], row.reason) << row.message;
            }
        }
        const auto all = sim.port.commands();
        EXPECT_EQ(Wire(all.begin() + static_cast<long>(before), all.end()), row.wire) << row.message;
        // "done" names the state that shows it, which came first.
        if (row.result == "done") {
            EXPECT_EQ(page.lastState["rev"], reply["rev"]) << row.message;
        }
    }
    EXPECT_EQ(page.lastState["status"]["selection"], "A");
}

TEST_F(WebServed, DoneOnlyWhenTheRadioShowsItAndSilenceIsTold) {
    Running running(arbiter);
    Page page(*this);
    ASSERT_FALSE(page.stateWhere([](const json& s) { return !s["status"].is_null(); }).is_null());
    // A radio that acknowledges and ignores: every command refused as not
    // taken, the page's state unchanged.
    sim.line.addFault(sim::Fault{sim::FaultKind::IGNORED, 1, 0});
    int id = 1;
    for (const char* op :
         {R"("op":"frequency","hz":7074000)", R"("op":"mode","mode":"LSB")", R"("op":"filter","filter":".25")",
          R"("op":"tune","direction":"up","times":2)", R"("op":"step","direction":"up")",
          R"("op":"channel","channel":3)", R"("op":"split","on":true)", R"("op":"vfo","vfo":"B")"}) {
        page.c.sendText(std::string(R"({"type":"command",)") + op + ",\"id\":" + std::to_string(id) + "}");
        const json reply = page.replyTo(id++);
        EXPECT_EQ(reply["result"], "refused") << op;
        EXPECT_EQ(reply["reason"], "not-taken") << op << " " << reply.dump();
    }
    EXPECT_EQ(page.lastState["status"]["hz"], 14200000);
    EXPECT_EQ(page.lastState["link"], "ok");

    sim.line.powerOff();
    page.c.sendText(R"({"type":"command","op":"frequency","hz":7000000,"id":99})");
    const json reply = page.replyTo(99);
    EXPECT_EQ(reply["reason"], "silent") << reply.dump();
    EXPECT_FALSE(page.stateWhere([](const json& s) { return s["link"] == "silent"; }).is_null());
}

// A radio that answers a page's commands with a wrong acknowledgement but
// carries them out: the page is told done (the status shows it), the
// reports go to the log under the page's name, never over the screen.
TEST_F(WebServed, APagesWrongAcknowledgementsGoToTheLogNotTheScreen) {
    Running running(arbiter);
    Page page(*this);
    ASSERT_FALSE(page.stateWhere([](const json& s) { return !s["status"].is_null(); }).is_null());
    sim.line.addFault({sim::FaultKind::WRONG_ACK, sim.line.commands() + 1, 0, 'N'});
    page.c.sendText(R"({"type":"command","op":"mode","mode":"LSB","id":1})");
    EXPECT_EQ(page.replyTo(1)["result"], "done");
    for (int row = 1; row <= platform::TextScreen::ROWS; ++row)
        EXPECT_EQ(screen.text(row, 1, platform::TextScreen::COLS).find("ERROR!"), std::string::npos) << row;
    EXPECT_TRUE(loggedWith(": radio: ERROR! N is wrong ACK character"));
}

TEST_F(WebServed, TheOperatorsSequenceGoesFirst) {
    Page* page = nullptr;
    radio::LineHold hold(link);  // a transfer at the keyboard
    Running running(arbiter);
    Page p(*this);
    page = &p;
    ASSERT_FALSE(page->stateWhere([](const json& s) { return s["line"] == "operator"; }).is_null());
    const std::size_t before = sim.port.commands().size();
    page->c.sendText(R"({"type":"command","op":"frequency","hz":7074000,"id":1})");
    const json reply = page->replyTo(1);
    EXPECT_EQ(reply["reason"], "busy") << reply.dump();
    EXPECT_EQ(sim.port.commands().size(), before);
}

}  // namespace
}  // namespace paragon::net::web

namespace paragon::net::web {
namespace {

TEST_F(WebServed, AnOpenPageLosesItsRightWhenTheTokenIsRenewed) {
    Running running(arbiter);
    Page page(*this);
    Page watcher(*this);  // only watches: never sends after its hello
    ASSERT_FALSE(page.stateWhere([](const json& s) { return !s["status"].is_null(); }).is_null());
    ASSERT_FALSE(watcher.stateWhere([](const json& s) { return !s["status"].is_null(); }).is_null());
    Pairing(dir.str()).renew();
    const std::size_t before = sim.port.commands().size();
    page.c.sendText(R"({"type":"command","op":"frequency","hz":7074000,"id":1})");
    const json reply = page.replyTo(1);
    EXPECT_EQ(reply["type"], "error") << reply.dump();
    EXPECT_FALSE(page.c.nextMessage(2000));
    EXPECT_TRUE(page.c.closed());
    EXPECT_EQ(page.c.closeCode(), 1008);
    EXPECT_EQ(sim.port.commands().size(), before);
    // Whoever noticed the new token first, every page paired before goes.
    while (watcher.c.nextMessage(2000)) {
    }
    EXPECT_TRUE(watcher.c.closed());
    EXPECT_EQ(watcher.c.closeCode(), 1008);
}

}  // namespace
}  // namespace paragon::net::web

namespace paragon::net::web {
namespace {

TEST_F(WebServed, TheTableComesAndGoesAsCsvWithTheEditorsChecks) {
    Running running(arbiter);
    Page page(*this);
    ASSERT_FALSE(page.stateWhere([](const json& s) { return !s["status"].is_null(); }).is_null());
    const std::string csv =
        "Location,Name,Frequency,Mode,Filter\r\n5,NET,14.250000,USB,2.4\r\n9,QRP,7.035500,CW,.50\r\n";
    page.c.sendText(json({{"type", "memory-upload"}, {"id", 1}, {"csv", csv}}).dump());
    EXPECT_EQ(page.replyTo(1)["result"], "done");
    const json table = page.memoryWhere([](const json& j) { return !j["channels"][5].is_null(); });
    ASSERT_FALSE(table.is_null());
    EXPECT_EQ(table["channels"][5]["frequency"], "14.25000");
    EXPECT_EQ(table["channels"][9]["mode"], "CW");
    EXPECT_EQ(table["changed"], json::array({5, 9}));  // nothing read yet: a load sends both

    // A row the radio cannot hold refuses the whole upload, naming its line.
    page.c.sendText(
        json({{"type", "memory-upload"}, {"id", 2}, {"csv", "Location,Frequency,Mode\r\n3,31.0,USB\r\n"}}).dump());
    const json bad = page.replyTo(2);
    EXPECT_EQ(bad["reason"], "invalid");
    EXPECT_NE(bad["message"].get<std::string>().find("line 2"), std::string::npos) << bad.dump();

    // The editor's checks, then what export writes.
    const struct {
        const char* frequency;
        const char* mode;
        const char* filter;
        bool taken;
    } edits[] = {
        {"7.0355", "CW", ".50", true},  {"31", "USB", "2.4", false},   {"0.05", "USB", "2.4", false},
        {"14.2", "TUNE", "6.0", false}, {"14.2", "USB", "3.0", false}, {"14.123456", "USB", "2.4", false},
        {"", "USB", "", true},  // empties the channel
    };
    int id = 10;
    for (const auto& e : edits) {
        page.c.sendText(json({{"type", "memory-edit"},
                              {"id", id},
                              {"channel", 20},
                              {"frequency", e.frequency},
                              {"mode", e.mode},
                              {"filter", e.filter},
                              {"tag", "x"}})
                            .dump());
        EXPECT_EQ(page.replyTo(id++)["result"], e.taken ? "done" : "refused") << e.frequency << " " << e.mode;
    }
    page.c.sendText(R"({"type":"memory-csv","id":30})");
    const std::string exported = page.replyTo(30)["csv"];
    EXPECT_NE(exported.find("\r\n5,NET,14.250000,"), std::string::npos) << exported;
    EXPECT_NE(exported.find("\r\n9,QRP,7.035500,"), std::string::npos) << exported;
    EXPECT_EQ(exported.find("\r\n20,"), std::string::npos) << "the emptied channel has no row";
}

// A channel emptied on the page since the read is the load's to clear on
// the radio, and counted among the changed ones; clearing selects the
// channel, so a load that only clears puts the radio back where it stood.
TEST_F(WebServed, ALoadClearsOnTheRadioTheChannelsEmptiedSinceTheRead) {
    Running running(arbiter);
    Page page(*this);
    ASSERT_FALSE(page.stateWhere([](const json& s) { return !s["status"].is_null(); }).is_null());
    page.c.sendText(R"({"type":"memory-read","id":1})");
    ASSERT_EQ(page.replyTo(1)["result"], "done");
    // Channel 12 too, the TUNE one no load could type in again.
    for (int n : {3, 12}) {
        page.c.sendText(json({{"type", "memory-edit"},
                              {"id", n},
                              {"channel", n},
                              {"frequency", ""},
                              {"mode", "USB"},
                              {"filter", ""},
                              {"tag", ""}})
                            .dump());
        ASSERT_EQ(page.replyTo(n)["result"], "done");
    }
    const json table = page.memoryWhere([](const json& j) { return j["channels"][12].is_null(); });
    EXPECT_EQ(table["changed"], json::array({3, 12}));

    const std::size_t before = sim.port.commands().size();
    page.c.sendText(R"({"type":"memory-load","id":20})");
    EXPECT_EQ(page.replyTo(20)["result"], "done");
    const auto all = sim.port.commands();
    // Each channel and its clear, then a read, then back to VFO A.
    const Wire cleared{"A", "0", "3", "\\", "X", "D", "1", "2", "\\", "X", "D", "\\"};
    ASSERT_GE(all.size(), before + cleared.size());
    EXPECT_EQ(Wire(all.begin() + static_cast<long>(before), all.begin() + static_cast<long>(before + cleared.size())),
              cleared);
    for (int n = 0; n <= 12; ++n) EXPECT_EQ(sim.radio.channels()[n].filled, n != 3 && n != 12) << "channel " << n;
    EXPECT_FALSE(
        page.stateWhere([](const json& s) { return s["status"]["selection"] == "A" && s["status"]["hz"] == 14200000; })
            .is_null());
    EXPECT_FALSE(page.memoryWhere([](const json& j) { return j["changed"].empty(); }).is_null());
}

// A load the radio cannot take in full is refused before its first
// command, naming the channel; "done" would tell the page that channel 12
// is on the radio as the page shows it.
TEST_F(WebServed, ALoadWithAChannelTheLoadCannotTypeInSendsNothing) {
    Running running(arbiter);
    Page page(*this);
    ASSERT_FALSE(page.stateWhere([](const json& s) { return !s["status"].is_null(); }).is_null());
    page.c.sendText(R"({"type":"memory-read","id":1})");
    ASSERT_EQ(page.replyTo(1)["result"], "done");
    EXPECT_FALSE(sim.radio.memoryMode()) << "the read put the radio back on its VFO";
    EXPECT_EQ(sim.radio.vfo(0).frequency, 1420000);
    // Channel 5 edited, so the load has a channel it could send.
    page.c.sendText(
        R"({"type":"memory-edit","id":2,"channel":5,"frequency":"14.061","mode":"CW","filter":".50","tag":"QRP"})");
    ASSERT_EQ(page.replyTo(2)["result"], "done");
    const std::size_t before = sim.port.commands().size();
    page.c.sendText(R"({"type":"memory-load","id":3})");
    const json reply = page.replyTo(3);
    EXPECT_EQ(reply["result"], "refused") << reply.dump();
    EXPECT_EQ(reply["reason"], "invalid") << reply.dump();
    EXPECT_NE(reply.value("message", "").find("channel 12"), std::string::npos) << reply.dump();
    const auto all = sim.port.commands();
    EXPECT_EQ(Wire(all.begin() + static_cast<long>(before), all.end()), Wire{}) << "nothing was sent";
    EXPECT_EQ(sim.radio.channels()[5].setting.frequency, 1406000) << "channel 5 was not loaded either";
    EXPECT_TRUE(loggedWith("memory load refused: channel 12")) << "the refusal is in the log";
}

// A silent radio with a page open: one failed status read, then none
// until the status age has passed since the failure ended, and the server
// sleeps meanwhile rather than turning without doing anything. The reply
// time-out (2 s) is longer than the status age (1 s).
TEST_F(WebServed, ASilentRadioIsAskedAgainOnlyAStatusAgeAfterTheFailure) {
    std::optional<Page> page;
    {
        Running running(arbiter);
        page.emplace(*this);
        ASSERT_FALSE(page->stateWhere([](const json& s) { return !s["status"].is_null(); }).is_null());
    }
    // The server's turns by hand from here: the clock is the test's alone.
    const auto turn = [this] { paragon::test::hookTurn(arbiter, platform::WaitPlace::BETWEEN_EXCHANGES, {}); };
    const auto statusRequests = [this] {
        const auto all = sim.port.commands();
        return std::count(all.begin(), all.end(), std::string("\\"));
    };
    sim.line.powerOff();
    port.timeOutCost = 2000ms;
    clock.steady += 1500ms;  // the status is old
    const auto before = statusRequests();
    turn();
    ASSERT_EQ(statusRequests(), before + 1) << "the old status is read again";
    ASSERT_TRUE(loggedWith("status read: ")) << "and its failure logged";
    const int sleep = arbiter.sleepLimitMs(platform::WaitPlace::BETWEEN_EXCHANGES);
    EXPECT_GT(sleep, 0) << "the server would turn at once, with nothing to do";
    EXPECT_LE(sleep, 1000);
    turn();
    clock.steady += 999ms;
    turn();
    EXPECT_EQ(statusRequests(), before + 1) << "asked again within the status age of the failure";
    clock.steady += 1ms;
    turn();
    EXPECT_EQ(statusRequests(), before + 2) << "a status age after the failure, the radio is asked again";
}

// One rigctl client asking "f" 250 ms after each reply, for 30 s of the
// clock, while the radio is silent and each failing read costs the reply
// time-out: the failing status reads and the replies. The arbiter's waits
// by hand: each turn served, then the clock moved on by as long as the
// wait would sleep.
struct SilentTally {
    std::uint64_t failedReads = 0;
    int replies = 0;
};
SilentTally pollASilentRadio(Arbiter& arbiter, paragon::test::FixedClock& clock) {
    Server rig{arbiter, clock, ServerSettings{2000ms}, ServerEvents{}};
    int sv[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv), 0);
    rig.adopt(sv[0]);
    const std::uint64_t before = arbiter.failedReads();
    SilentTally tally;
    for (const auto end = clock.steady + 30s; clock.steady < end;) {
        EXPECT_EQ(::send(sv[1], "f\n", 2, MSG_NOSIGNAL), 2);
        std::string reply;
        for (int turn = 0; turn < 1000 && reply.find('\n') == std::string::npos; ++turn) {
            paragon::test::hookTurn(arbiter);
            char buffer[256];
            for (ssize_t n; (n = ::recv(sv[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
                reply.append(buffer, static_cast<std::size_t>(n));
            const int sleep = arbiter.sleepLimitMs(platform::WaitPlace::BETWEEN_EXCHANGES);
            if (reply.find('\n') == std::string::npos)
                clock.steady += std::chrono::milliseconds(sleep < 0 ? 100 : sleep);
        }
        EXPECT_NE(reply.find('\n'), std::string::npos) << "every get is answered";
        tally.replies += static_cast<int>(std::count(reply.begin(), reply.end(), '\n'));
        clock.steady += 250ms;
    }
    ::close(sv[1]);
    tally.failedReads = arbiter.failedReads() - before;
    return tally;
}

// A silent radio costs the line one reply time-out per status age and
// reply time-out, whoever is waiting: a page beside the rigctl client
// changes neither the failing reads nor the gets answered.
TEST_F(WebServed, ASilentRadioIsAskedOncePerStatusAgeAndReplyTimeOutWithAndWithoutPages) {
    port.timeOutCost = 2000ms;
    // Without a page: an arbiter of its own on the same line.
    SilentTally alone;
    {
        radio::Status own;
        Arbiter line{link, own, clock, ArbiterSettings{1000ms}, ArbiterEvents{}};
        radio::readCompleteStatus(link, own);
        sim.line.powerOff();
        alone = pollASilentRadio(line, clock);
        sim.line.powerOn();
    }
    link.timeReadsBy(&clock);  // which the arbiter of its own took back as it went
    // With one: the page paired and connected, then the same.
    std::optional<Page> page;
    {
        Running running(arbiter);
        page.emplace(*this);
        ASSERT_FALSE(page->stateWhere([](const json& s) { return !s["status"].is_null(); }).is_null());
    }
    ASSERT_EQ(server.browserCount(), 1u);
    radio::readCompleteStatus(link, status);
    sim.line.powerOff();
    const SilentTally withPage = pollASilentRadio(arbiter, clock);
    EXPECT_EQ(server.browserCount(), 1u) << "the page stayed";

    // 30 s at one failing read per 1 s status age and 2 s reply time-out.
    EXPECT_GE(alone.failedReads, 9u);
    EXPECT_LE(alone.failedReads, 11u);
    EXPECT_EQ(withPage.failedReads, alone.failedReads);
    EXPECT_EQ(withPage.replies, alone.replies);
}

// A page's own load holds the line for its whole sequence, and the waits
// inside it serve the pages: that hold is the pages' own, so the pages see
// a transfer, never "the operator is using the radio", and a command of
// the same page waits its turn between the load's channels rather than
// being refused. Whether the command comes in the same read as the load
// or once the load is under way: in the second row the load's first radio
// byte (the clock stands still, so no status read comes between) waits on
// the line until the server has taken the command, so the command is
// certainly sent during the transfer, whatever the timing.
TEST_F(WebServed, APagesOwnLoadIsNotTheOperatorsHold) {
    for (const bool duringTheLoad : {false, true}) {
        SCOPED_TRACE(duringTheLoad ? "the command sent while the load is under way" : "sent right after the load");
        std::atomic<bool> loadSent{false}, commandSent{false}, commandTaken{false};
        port.duringWait = [&] {
            const auto serveOnce = [this](int waitMs) {
                paragon::test::hookTurn(arbiter, platform::WaitPlace::MID_EXCHANGE, waitMs);
            };
            serveOnce(0);
            if (!duringTheLoad || !loadSent) return;
            const auto giveUp = std::chrono::steady_clock::now() + 5s;
            while (!commandTaken && std::chrono::steady_clock::now() < giveUp) serveOnce(10);
        };
        std::set<std::string> lines;
        json load, command;
        std::vector<int> order;  // the ids as their results came
        const int first = duringTheLoad ? 20 : 10;
        const int loadId = first, commandId = first + 1;
        {
            Running running(arbiter);
            Page page(*this);
            ASSERT_FALSE(page.stateWhere([](const json& s) { return !s["status"].is_null(); }).is_null());
            for (int n : {5, 6, 7}) {
                page.c.sendText(json({{"type", "memory-edit"},
                                      {"id", first + n},
                                      {"channel", n},
                                      {"frequency", duringTheLoad ? "14.062" : "14.061"},
                                      {"mode", "CW"},
                                      {"filter", ".50"},
                                      {"tag", "QRP"}})
                                    .dump());
                ASSERT_EQ(page.replyTo(first + n)["result"], "done");
            }
            loadSent = true;
            page.c.sendText(json({{"type", "memory-load"}, {"id", loadId}}).dump());
            if (!duringTheLoad)
                page.c.sendText(
                    json({{"type", "command"}, {"op", "frequency"}, {"hz", 7074000}, {"id", commandId}}).dump());
            for (int i = 0; i < 2000 && (load.is_null() || command.is_null()); ++i) {
                const auto m = page.c.nextMessage(5000);
                if (!m) break;
                const json j = json::parse(*m);
                if (j["type"] == "state") {
                    lines.insert(j["line"].get<std::string>());
                    if (duringTheLoad && j["line"] == "transfer" && !commandSent) {
                        commandSent = true;
                        page.c.sendText(
                            json({{"type", "command"}, {"op", "frequency"}, {"hz", 7074000}, {"id", commandId}})
                                .dump());
                    }
                }
                if (j["type"] != "reply") continue;
                if (j["id"] == commandId && j["result"] == "sent") commandTaken = true;
                if (j["result"] == "sent") continue;
                (j["id"] == loadId ? load : command) = j;
                order.push_back(j["id"].get<int>());
            }
        }
        port.duringWait = {};
        EXPECT_EQ(load["result"], "done") << load.dump();
        EXPECT_EQ(command["result"], "done") << command.dump();
        if (duringTheLoad) {
            EXPECT_EQ(order, (std::vector<int>{commandId, loadId})) << "the command between the load's channels";
        }
        for (int n : {5, 6, 7})
            EXPECT_EQ(sim.radio.channels()[n].setting.frequency, duringTheLoad ? 1406200 : 1406100) << "channel " << n;
        EXPECT_TRUE(lines.count("transfer")) << "the load was shown";
        EXPECT_FALSE(lines.count("operator")) << "the page's own hold was shown as the operator's";
    }
}

// Reads until the page holds at least n binary messages, or the time is up.
bool binariesReach(paragon::test::WebConnection& c, std::size_t n, int timeoutMs = 5000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (c.binaries().size() < n && !c.closed() && std::chrono::steady_clock::now() < until) c.nextMessage(20);
    return c.binaries().size() >= n;
}

TEST_F(WebServed, AudioGoesOnlyToPairedPagesThatAskedInTheFormTheyAsked) {
    audio::AudioFeed feed;
    server.attachAudio(feed, "plughw:CARD=CODEC,DEV=0");
    feed.state(false, "audio device 'plughw:CARD=CODEC,DEV=0': no such capture device");
    Running running(arbiter);
    Page listener(*this), other(*this);
    auto stateWith = [](Page& p, const std::string& text) { return p.c.messageWith(text).has_value(); };
    // The pages are told why there is no audio, naming the device.
    ASSERT_TRUE(stateWith(listener, "no such capture device"));
    listener.c.sendText(R"({"type":"listen","codec":"opus"})");
    feed.state(true, "");
    ASSERT_TRUE(stateWith(listener, R"("audio":{"message":"","running":true})"));
    ASSERT_TRUE(stateWith(other, R"("audio":{"message":"","running":true})"));
    const std::vector<std::int16_t> block(platform::CAPTURE_BLOCK, 1000);
    auto feedBlocks = [&](int n) {
        for (int i = 0; i < n; ++i) feed.block(block, std::chrono::system_clock::now());
    };
    feedBlocks(3);
    ASSERT_TRUE(binariesReach(listener.c, 3));
    for (const std::string& m : listener.c.binaries()) EXPECT_EQ(audio::parseFrame(m)->kind, audio::FrameKind::OPUS);
    EXPECT_EQ(audio::parseFrame(listener.c.binaries()[2])->sequence, 2u);

    // The mu-law form on asking; the other page, which never asked, has
    // had nothing all along (read until the listener has the later blocks).
    listener.c.binaries().clear();
    listener.c.sendText(R"({"type":"listen","codec":"mulaw"})");
    ASSERT_TRUE(listener.c.messageWith("x", 300) == std::nullopt);  // the request is served meanwhile
    feedBlocks(2);
    ASSERT_TRUE(binariesReach(listener.c, 2));
    EXPECT_EQ(audio::parseFrame(listener.c.binaries().back())->kind, audio::FrameKind::MULAW);
    while (other.c.nextMessage(200)) {
    }
    EXPECT_TRUE(other.c.binaries().empty());

    // A new token unpairs the listener: no more audio, whatever it asked.
    Pairing renewed(dir.str());
    renewed.renew();
    listener.c.sendText(R"({"type":"listen","codec":"opus"})");  // checked as every message is
    for (int i = 0; i < 100 && !listener.c.closed(); ++i) listener.c.nextMessage(20);
    ASSERT_TRUE(listener.c.closed());
    const std::size_t before = listener.c.binaries().size();
    feedBlocks(2);
    listener.c.nextMessage(200);
    EXPECT_EQ(listener.c.binaries().size(), before);
    EXPECT_TRUE(loggedWith("audio: capturing from plughw:CARD=CODEC,DEV=0"));
}

// A page's read steps through the channels as the full screen's read does:
// memory tune, "0" "0", then one status read and "[" per turn, each turn
// one job on the line, so that others have the line between two channels,
// until channel 00 comes back; then the radio goes back to the VFO it was
// on. The full screen's read of a radio with the same channels sends the
// same commands.
TEST_F(WebServed, APagesReadStepsThroughTheChannelsOneStepATurnAndPutsTheRadioBack) {
    std::optional<Page> page;
    {
        Running running(arbiter);
        page.emplace(*this);
        ASSERT_FALSE(page->stateWhere([](const json& s) { return !s["status"].is_null(); }).is_null());
    }
    const auto turn = [this] { paragon::test::hookTurn(arbiter); };
    const std::size_t before = sim.port.commands().size();
    const auto wire = [&] {
        const auto all = sim.port.commands();
        return Wire(all.begin() + static_cast<long>(before), all.end());
    };
    const long long frequency = sim.radio.vfo(0).frequency;
    page->c.sendText(R"({"type":"memory-read","id":1})");
    for (int i = 0; i < 200 && wire().empty(); ++i) turn();
    ASSERT_EQ(wire(), (Wire{"A", "0", "0"})) << "the read's first turn: memory tune, channel 00";
    for (int step = 1; step <= 3; ++step) {
        turn();
        Wire expected = {"A", "0", "0"};
        for (int k = 0; k < step; ++k) expected.insert(expected.end(), {"\\", "["});
        EXPECT_EQ(wire(), expected) << "one status read and one step a turn";
    }
    const json reply = page->replyByTurns(turn, 1);
    ASSERT_EQ(reply["result"], "done") << reply.dump();

    sim::InProcessRadio other{channelsWithATuneOne()};
    radio::Link otherLink{other.port, screen, pauser, 0ms};
    radio::Status otherStatus;
    radio::readCompleteStatus(otherLink, otherStatus);
    const std::size_t otherBefore = other.port.commands().size();
    memory::MemoryTable fullScreens;
    memory::recallAllChannels(otherLink, otherStatus, fullScreens);
    const auto otherAll = other.port.commands();
    const Wire fullRead(otherAll.begin() + static_cast<long>(otherBefore), otherAll.end());
    const Wire pages = wire();
    ASSERT_GT(pages.size(), fullRead.size());
    EXPECT_EQ(Wire(pages.begin(), pages.begin() + static_cast<long>(fullRead.size())), fullRead);
    EXPECT_EQ(std::count(fullRead.begin(), fullRead.end(), "["), 64);
    EXPECT_EQ(store.table(), fullScreens);
    EXPECT_EQ(store.table().channel(12).modeText, "TUNE");
    EXPECT_FALSE(sim.radio.memoryMode()) << "put back on its VFO";
    EXPECT_EQ(sim.radio.vfo(0).frequency, frequency);
}

// Another front end's command between two steps that takes the radio out
// of memory operation ends the read at the next status, before a "[" that
// would tune the VFO.
TEST_F(WebServed, APagesReadThatFindsTheRadioOffMemoryOperationStopsBeforeItTunes) {
    std::optional<Page> page;
    {
        Running running(arbiter);
        page.emplace(*this);
        ASSERT_FALSE(page->stateWhere([](const json& s) { return !s["status"].is_null(); }).is_null());
    }
    const auto turn = [this] { paragon::test::hookTurn(arbiter); };
    page->c.sendText(R"({"type":"memory-read","id":1})");
    for (int i = 0; i < 200 && !sim.radio.memoryMode(); ++i) turn();
    for (int step = 0; step < 5; ++step) turn();
    // A rigctl client's turn between two channels: VFO A.
    radio::selectVfo(link, status, radio::Selection::VFO_A);
    ASSERT_FALSE(sim.radio.memoryMode());
    const long long frequency = sim.radio.vfo(0).frequency;
    const std::size_t before = sim.port.commands().size();
    const json reply = page->replyByTurns(turn, 1);
    EXPECT_EQ(reply["result"], "refused") << reply.dump();
    EXPECT_NE(reply.value("message", "").find("left memory operation"), std::string::npos) << reply.dump();
    const auto all = sim.port.commands();
    EXPECT_EQ(Wire(all.begin() + static_cast<long>(before), all.end()), Wire{"\\"}) << "a status read, no step";
    EXPECT_EQ(sim.radio.vfo(0).frequency, frequency);
    EXPECT_FALSE(store.table().isEmpty(4)) << "the channels read before are kept";
}

}  // namespace
}  // namespace paragon::net::web

namespace paragon::net::web {
namespace {

// The token file replaced under the running server by one it must not
// use: the pairing is refused and the log says why, the open page loses
// its right as for a new token, and the server goes on; a good file again
// opens the pairing.
TEST_F(WebServed, ATokenFileSpoiledUnderTheRunningServerStopsOnlyThePairing) {
    const std::string token = pairing.token();
    const std::string path = dir.file("web-token");
    const std::string elsewhere = dir.file("elsewhere");
    platform::writePrivateFile(elsewhere, token + "\n");
    const struct {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"a file others may read",
         [&] {
             platform::writePrivateFile(path + ".tmp", token + "\n");
             ::chmod((path + ".tmp").c_str(), 0644);
             ::rename((path + ".tmp").c_str(), path.c_str());
         }},
        {"a directory",
         [&] {
             ::unlink(path.c_str());
             ::mkdir(path.c_str(), 0700);
         }},
        {"a symbolic link to a good token",
         [&] {
             ::unlink(path.c_str());
             ::symlink(elsewhere.c_str(), path.c_str());
         }},
    };
    for (const auto& c : cases) {
        ::rmdir(path.c_str());
        ::unlink(path.c_str());
        platform::writePrivateFile(path, token + "\n");
        {
            Running running(arbiter);
            Page page(*this);
            ASSERT_FALSE(page.stateWhere([](const json& s) { return !s["status"].is_null(); }).is_null()) << c.what;
            c.spoil();
            page.c.sendText(R"({"type":"command","op":"frequency","hz":7074000,"id":1})");
            EXPECT_EQ(page.replyTo(1)["type"], "error") << c.what;
            while (page.c.nextMessage(2000)) {
            }
            EXPECT_TRUE(page.c.closed()) << c.what;
            EXPECT_EQ(page.c.closeCode(), 1008) << c.what;
        }
        EXPECT_EQ(ask("GET", "/session", host, "", cookie).status, 401) << c.what;
        EXPECT_EQ(ask("GET", "/ws", host, origin, cookie, true).status, 403) << c.what;
        EXPECT_EQ(pairFrom("127.0.0.1", token).status, 503) << c.what;
        EXPECT_TRUE(loggedWith("pairing refused: " + path)) << c.what;
        EXPECT_EQ(ask("GET", "/", host, "", "").status, 200) << c.what << ": the page is still served";
    }
    ::unlink(path.c_str());
    platform::writePrivateFile(path, token + "\n");
    EXPECT_EQ(pairFrom("127.0.0.1", token).status, 200);
    EXPECT_TRUE(loggedWith("pairing token readable again"));
}

// Handshakes sent back to back, all answered before any page opens: the
// cap holds all the same.
TEST_F(WebServed, ThePageCapIsCountedAtTheHandshake) {
    std::vector<std::unique_ptr<paragon::test::WebConnection>> pages;
    for (std::size_t i = 0; i < MAX_BROWSERS + 8; ++i) {
        pages.push_back(std::make_unique<paragon::test::WebConnection>("127.0.0.1", server.port()));
        pages.back()->writeAll(paragon::test::upgradeRequest(host, origin, cookie));
    }
    Running running(arbiter);
    std::size_t upgraded = 0, refused = 0;
    for (auto& p : pages) {
        const int status = p->readResponse().status;
        upgraded += status == 101;
        refused += status == 503;
    }
    EXPECT_EQ(upgraded, MAX_BROWSERS);
    EXPECT_EQ(refused, 8u);
}

// A flood of refusals from one address is a line, then a count.
TEST_F(WebServed, RefusalsAreLoggedOncePerAddressAndReasonWithACount) {
    for (int i = 0; i < 1000; ++i) {
        ask("GET", "/", "evil.example", "", "", false, "", "192.0.2.66");
        pairFrom("192.0.2.66", "wrong");
    }
    ask("GET", "/", "evil.example", "", "", false, "", "192.0.2.67");
    EXPECT_EQ(loggedCount("192.0.2.66:1 refused: Host"), 1);
    EXPECT_EQ(loggedCount("192.0.2.67:1 refused: Host"), 1) << "another address is logged on its own";
    EXPECT_LE(loggedCount("192.0.2.66"), 3) << "a wrong token and the waits after it: a line each";
    clock.steady += RefusalLog::INTERVAL;
    paragon::test::hookTurn(arbiter, platform::WaitPlace::BETWEEN_EXCHANGES, {});
    EXPECT_TRUE(loggedWith("192.0.2.66: 999 more refused (Host) in 60 s, left out of the log"));
    ask("GET", "/", "evil.example", "", "", false, "", "192.0.2.66");
    EXPECT_EQ(loggedCount("192.0.2.66:1 refused: Host"), 2) << "a new interval logs again";
}

TEST(RefusalLog, ALineThenACountPerSourceAndReasonInABoundedTable) {
    RefusalLog log;
    std::chrono::steady_clock::time_point now{};
    EXPECT_EQ(log.refused("a", "Host", "a refused: Host x", now), std::vector<std::string>{"a refused: Host x"});
    EXPECT_TRUE(log.refused("a", "Host", "a refused: Host y", now).empty());
    EXPECT_EQ(log.refused("a", "Origin", "a refused: Origin", now).size(), 1u) << "another reason";
    EXPECT_EQ(log.refused("b", "Host", "b refused: Host", now).size(), 1u) << "another source";
    EXPECT_EQ(log.nextDue(), now + RefusalLog::INTERVAL) << "only a's Host has a count to tell";
    EXPECT_TRUE(log.due(now + RefusalLog::INTERVAL - std::chrono::milliseconds(1)).empty());
    EXPECT_EQ(log.due(now + RefusalLog::INTERVAL),
              std::vector<std::string>{"a: 1 more refused (Host) in 60 s, left out of the log"});
    EXPECT_FALSE(log.nextDue());
    // Past its size the table counts the rest together.
    now += 2 * RefusalLog::INTERVAL;
    log.due(now);
    std::size_t lines = 0;
    for (std::size_t i = 0; i < 10 * RefusalLog::KEYS; ++i)
        lines += log.refused("10.0." + std::to_string(i), "Host", "line", now).size();
    EXPECT_EQ(lines, RefusalLog::KEYS + 1);
    const auto summaries = log.due(now + RefusalLog::INTERVAL);
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].rfind("other addresses: ", 0), 0u) << summaries[0];
}

TEST(AcceptedHosts, TheBareHostOnTheSchemesOwnPort) {
    using V = std::vector<std::string>;
    const struct {
        platform::ListenAddress address;
        std::uint16_t port;
        bool tls;
        V hosts;
    } cases[] = {
        {{"127.0.0.1", 0}, 8532, false, {"127.0.0.1:8532", "localhost:8532"}},
        {{"127.0.0.1", 0}, 80, false, {"127.0.0.1:80", "127.0.0.1", "localhost:80", "localhost"}},
        {{"127.0.0.1", 0}, 443, false, {"127.0.0.1:443", "localhost:443"}},
        {{"192.0.2.7", 0}, 443, true, {"192.0.2.7:443", "192.0.2.7"}},
        {{"192.0.2.7", 0}, 80, true, {"192.0.2.7:80"}},
        {{"::1", 0}, 443, true, {"[::1]:443", "[::1]", "localhost:443", "localhost"}},
        {{"0.0.0.0", 0},
         443,
         true,
         {"192.0.2.7:443", "192.0.2.7", "[fe80::1]:443", "[fe80::1]", "localhost:443", "localhost"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(acceptedHosts(c.address, c.port, {"192.0.2.7", "fe80::1"}, c.tls), c.hosts)
            << c.address.host << " " << c.port << " tls " << c.tls;
}

}  // namespace
}  // namespace paragon::net::web
