// The browser remote end to end in a real browser (headless Chromium over
// its DevTools pipe): `paragon serve --simulate` and the full screen in
// tmux, each with --web on a port the system chooses, a fresh state
// directory (so a fresh pairing token) and a fresh browser profile per case.
// Waits are bounded; what changed is judged by the state's revision
// growing, not by a value that may already have been there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "support/background_program.h"
#include "support/browser.h"
#include "support/program_log.h"
#include "support/rig_client.h"
#include "support/temp_dir.h"
#include "support/tmux.h"
#include "support/waiting.h"

namespace paragon {
namespace {

using test::Browser;
using test::cells;
using test::RigClient;
using test::Tmux;

const std::string PARAGON = std::string(PARAGON_BUILD_DIR) + "/paragon";

using test::readFile;

// What the program printed at its start (the web and rigctl ports), and
// the token, from its file in the state directory: the program's stderr is
// a file here, not a terminal, so it names the file and never the token,
// which would otherwise be kept in a log.
struct Reported {
    std::uint16_t webPort = 0;
    std::uint16_t rigPort = 0;
    std::string token;
};
Reported waitForReport(const std::string& log, const std::string& stateHome) {
    Reported r;
    const std::regex kept("pairing token kept in ([^ ]+/web-token) ");
    std::string text;
    std::smatch m;
    const bool said = test::waitUntil([&] {
        text = readFile(log);
        const test::ReportedPorts ports = test::reportedPorts(text);
        r.webPort = ports.web;
        r.rigPort = ports.rig;
        return r.webPort != 0 && std::regex_search(text, m, kept);
    });
    if (!said) {
        ADD_FAILURE() << "no start report in the log:\n" << text;
        return r;
    }
    EXPECT_EQ(m[1].str(), stateHome + "/paragon/web-token") << text;
    r.token = readFile(m[1].str());
    while (!r.token.empty() && r.token.back() == '\n') r.token.pop_back();
    EXPECT_EQ(r.token.size(), 32u) << "the token file holds " << r.token;
    EXPECT_EQ(text.find(r.token), std::string::npos) << "the token is in the log:\n" << text;
    return r;
}

// `paragon serve --simulate` with the browser remote, in the background;
// the same name is the same state directory, so the same pairing token.
struct Serve {
    Serve(const test::TempDir& dir, const std::string& name, std::uint16_t webPort = 0)
        : log(dir.file(name + ".log")),
          program({PARAGON, "serve", "--simulate", "--pause", "0", "--listen", "127.0.0.1:0", "--web",
                   "127.0.0.1:" + std::to_string(webPort)},
                  log, {{"XDG_STATE_HOME", dir.file(name + "-state")}}),
          reported(waitForReport(log, dir.file(name + "-state"))) {}
    std::string url() const { return "http://127.0.0.1:" + std::to_string(reported.webPort) + "/"; }
    std::string log;
    test::BackgroundProgram program;
    Reported reported;
};

int rev(Browser& b) { return std::stoi(b.evaluate("document.body.dataset.rev").get<std::string>()); }
long long hz(Browser& b) {
    const auto v = b.evaluate("document.getElementById('freq').dataset.hz || '0'");
    return std::stoll(v.get<std::string>());
}

void pair(Browser& b, const std::string& url, const std::string& token) {
    b.open(url);
    ASSERT_TRUE(b.waitFor("!document.getElementById('pairing').classList.contains('hidden')"))
        << "the pairing form did not show";
    b.evaluate("document.getElementById('token').value = '" + token + "'");
    b.click("#pairbutton");
    ASSERT_TRUE(b.waitFor("document.body.dataset.rev > 0 && document.getElementById('freq').dataset.hz"))
        << "no state after pairing";
}

// Keys the frequency in on the page's keypad and waits for the reply.
void keyIn(Browser& b, const std::string& mhz) {
    b.click("#clear");
    for (char c : mhz) b.click(std::string("[data-key='") + c + "']");
    b.click("#enter");
}

bool replied(Browser& b, const std::string& result, int timeoutMs = 15000) {
    return b.waitFor("document.getElementById('result').dataset.result === '" + result + "'", timeoutMs);
}

std::string picture(const std::string& name) { return test::picturePath(PARAGON_SOURCE_DIR, PARAGON_BUILD_DIR, name); }

TEST(BrowserEndToEnd, PairedPageTunesFollowsAndLoadsMemories) {
    test::TempDir dir("web-e2e");
    Serve serve(dir, "serve");
    ASSERT_NE(serve.reported.webPort, 0) << readFile(serve.log);
    // The narrowest phone the page is made for.
    Browser b(dir.file("profile"), 360, 780, true);
    pair(b, serve.url(), serve.reported.token);
    EXPECT_EQ(hz(b), 14200000);
    EXPECT_LE(b.evaluate("document.documentElement.scrollWidth").get<int>(), 360) << "the page is wider than the phone";

    // The face as it is drawn (innerText takes the headings' upper-casing):
    // units in their own letter case, and no revision, which the body keeps
    // for a tester; no number in the empty entry to be taken for the radio's.
    const std::string face = b.evaluate("document.getElementById('remote').innerText");
    EXPECT_NE(face.find("FREQUENCY (MHz)"), std::string::npos) << face;
    EXPECT_NE(face.find("FILTER (kHz)"), std::string::npos) << face;
    EXPECT_FALSE(std::regex_search(face, std::regex("MHZ|KHZ|\\brev\\b"))) << face;
    EXPECT_GT(rev(b), 0);
    EXPECT_EQ(b.evaluate("/[0-9]/.test(document.getElementById('entry').placeholder)"), false);
    // Every field as large as the others: none under 16 px (where a phone
    // also zooms in when it is touched).
    EXPECT_EQ(b.evaluate("[...document.querySelectorAll('#remote input, #remote select')]"
                         ".filter(e => parseFloat(getComputedStyle(e).fontSize) < 16).map(e => e.id).join(' ')"),
              "");

    // The keypad: "sent" at once, "done" only with a state showing it.
    int before = rev(b);
    keyIn(b, "7.074");
    EXPECT_TRUE(b.waitFor("['sent','done'].includes(document.getElementById('result').dataset.result)", 3000));
    ASSERT_TRUE(replied(b, "done")) << b.evaluate("document.getElementById('result').textContent");
    EXPECT_EQ(hz(b), 7074000);
    EXPECT_GT(rev(b), before);
    // The entry shows what was sent; the next digit begins a new frequency.
    b.click("[data-key='3']");
    EXPECT_EQ(b.evaluate("document.getElementById('entry').value"), "3");

    // A rigctl client's set reaches the page without the page asking.
    before = rev(b);
    {
        RigClient c(serve.reported.rigPort);
        EXPECT_EQ(c.ask("F 3573000\n"), "RPRT 0\n");
    }
    ASSERT_TRUE(b.waitFor("document.getElementById('freq').dataset.hz === '3573000'", 10000));
    EXPECT_GT(rev(b), before);

    // A frequency the radio cannot take is refused, and said why.
    keyIn(b, "31");
    ASSERT_TRUE(replied(b, "refused"));
    EXPECT_EQ(hz(b), 3573000);

    b.screenshot(picture("web-phone.png"));

    // Read every channel back, change two, load only those two.
    b.click("#readall");
    ASSERT_TRUE(
        b.waitFor("document.body.dataset.memoryRev > 60 && document.getElementById('result').dataset.result "
                  "=== 'done'",
                  60000))
        << b.evaluate("document.getElementById('result').textContent");
    EXPECT_EQ(b.evaluate("document.querySelectorAll('#channels tr.changed').length"), 0);
    // The count went with the bar; the reply line says how the read ended.
    EXPECT_EQ(b.evaluate("document.getElementById('memnote').textContent"), "");
    for (const char* edit : {"{n:5, f:'14.25', t:'NET'}", "{n:9, f:'7.0355', t:'QRP'}"}) {
        b.evaluate(std::string("(() => { const e = ") + edit +
                   "; document.querySelector(`#channels tr[data-channel='${e.n}']`).click();"
                   "document.getElementById('efreq').value = e.f; document.getElementById('etag').value = e.t;"
                   "document.getElementById('esave').click(); })()");
        ASSERT_TRUE(replied(b, "done"));
    }
    // Channel 3 (3.56 MHz on the simulated radio) emptied: the load clears it there.
    b.evaluate(
        "document.querySelector(`#channels tr[data-channel='3']`).click();"
        "document.getElementById('eempty').click();");
    ASSERT_TRUE(replied(b, "done"));
    ASSERT_TRUE(b.waitFor("document.querySelectorAll('#channels tr.changed').length === 3"));
    EXPECT_EQ(b.evaluate("document.getElementById('loadchanged').textContent"), "Load changed (3)");
    EXPECT_EQ(b.evaluate("document.querySelector(`#channels tr[data-channel='3']`).innerText.includes('to clear')"),
              true);
    // An edit the radio could not hold is refused as the editor refuses it.
    b.evaluate(
        "document.querySelector(`#channels tr[data-channel='7']`).click();"
        "document.getElementById('efreq').value = '99.9'; document.getElementById('esave').click();");
    ASSERT_TRUE(replied(b, "refused"));

    b.click("#loadchanged");
    ASSERT_TRUE(
        b.waitFor("document.querySelectorAll('#channels tr.changed').length === 0 && "
                  "document.getElementById('result').dataset.result === 'done'",
                  60000))
        << b.evaluate("document.getElementById('result').textContent");
    EXPECT_EQ(b.evaluate("document.getElementById('loadchanged').textContent"), "Load changed (0)");
    // The radio holds them: a channel set shows the loaded frequency, and
    // the cleared one what an empty channel shows, the VFO's.
    {
        RigClient c(serve.reported.rigPort);
        const std::string vfo = c.ask("f\n");
        EXPECT_EQ(c.ask("V MEM\n"), "RPRT 0\n");
        EXPECT_EQ(c.ask("E 3\n"), "RPRT 0\n");
        EXPECT_EQ(c.ask("f\n"), vfo) << "channel 3 still holds 3.56 MHz";
        EXPECT_EQ(c.ask("E 9\n"), "RPRT 0\n");
        EXPECT_EQ(c.ask("f\n"), "7035500\n");
    }

    Browser desk(dir.file("profile-desk"), 1280, 900, false);
    pair(desk, serve.url(), serve.reported.token);
    ASSERT_TRUE(desk.waitFor("document.querySelectorAll('#channels tr').length === 64"));
    desk.screenshot(picture("web-desktop.png"));
}

// The program restarted under the page (the service restarted, say): the
// page says the connection is lost, refuses commands meanwhile, knocks
// again by itself and, the token being the same, goes on without pairing
// again, showing the new program's radio.
TEST(BrowserEndToEnd, ThePageReconnectsWhenTheProgramComesBack) {
    test::TempDir dir("web-e2e-reconnect");
    std::optional<Serve> serve(std::in_place, dir, "serve");
    const std::uint16_t port = serve->reported.webPort;
    ASSERT_NE(port, 0) << readFile(serve->log);
    Browser b(dir.file("profile"), 390, 844, true);
    pair(b, serve->url(), serve->reported.token);
    keyIn(b, "7.074");
    ASSERT_TRUE(replied(b, "done"));

    serve.reset();
    ASSERT_TRUE(b.waitFor("document.getElementById('banner').textContent.startsWith('Connection to the program lost')"))
        << b.evaluate("document.getElementById('banner').textContent");
    keyIn(b, "10.1");
    ASSERT_TRUE(replied(b, "refused"));
    EXPECT_EQ(b.evaluate("document.getElementById('result').textContent"), "not connected");

    serve.emplace(dir, "serve", port);
    ASSERT_EQ(serve->reported.webPort, port) << readFile(serve->log);
    ASSERT_TRUE(
        b.waitFor("!document.getElementById('banner').classList.contains('show') && "
                  "document.getElementById('freq').dataset.hz === '14200000'",
                  15000))
        << b.evaluate("document.getElementById('banner').textContent");
    EXPECT_TRUE(b.evaluate("document.getElementById('pairing').classList.contains('hidden')").get<bool>());
    keyIn(b, "10.1");
    ASSERT_TRUE(replied(b, "done")) << b.evaluate("document.getElementById('result').textContent");
    EXPECT_EQ(hz(b), 10100000);
}

TEST(BrowserEndToEnd, UnpairedPagesAndOtherSitesCanDoNothing) {
    test::TempDir dir("web-e2e-refuse");
    Serve serve(dir, "serve");
    Serve other(dir, "other");  // another site: the same host name, another port
    ASSERT_NE(serve.reported.webPort, 0) << readFile(serve.log);
    ASSERT_NE(other.reported.webPort, 0) << readFile(other.log);
    const std::string ws = "ws://127.0.0.1:" + std::to_string(serve.reported.webPort) + "/ws";
    // Opens a socket and sends a tuning command; what came back.
    const std::string attempt = "new Promise((done) => { const s = new WebSocket('" + ws +
                                "'); let got = 'nothing';"
                                "s.onopen = () => { got = 'opened'; s.send(JSON.stringify({type:'hello',rev:0}));"
                                "s.send(JSON.stringify({type:'command',id:1,op:'frequency',hz:3500000})); };"
                                "s.onmessage = (e) => { got = 'message'; };"
                                "s.onclose = () => done(got); setTimeout(() => done(got), 4000); })";

    Browser b(dir.file("profile"), 390, 844, true);
    // Without pairing the page offers only the pairing form, and a socket
    // is refused at its handshake.
    b.open(serve.url());
    ASSERT_TRUE(b.waitFor("!document.getElementById('pairing').classList.contains('hidden')"));
    EXPECT_EQ(b.evaluate(attempt), "nothing");
    // A wrong token pairs nothing.
    b.evaluate("document.getElementById('token').value = '0123456789abcdef0123456789abcdef'");
    b.click("#pairbutton");
    ASSERT_TRUE(b.waitFor("document.getElementById('pairresult').textContent === 'wrong token'"));
    EXPECT_EQ(b.evaluate(attempt), "nothing");

    // Paired, the same browser on another site's page: the browser sends
    // the cookie (a port is no other site to it), the Origin stops it.
    pair(b, serve.url(), serve.reported.token);
    // (The other site's plain-text answer, which no content policy of ours
    // restricts, stands for any page of any site.)
    b.open(other.url() + "session");
    ASSERT_TRUE(b.waitFor("document.readyState === 'complete' && location.port === '" +
                          std::to_string(other.reported.webPort) + "'"));
    EXPECT_EQ(b.evaluate(attempt), "nothing");
    const std::string pairFromElsewhere =
        "fetch('http://127.0.0.1:" + std::to_string(serve.reported.webPort) +
        "/pair', {method:'POST', mode:'no-cors', credentials:'include', body:'token=" + serve.reported.token +
        "'}).then(() => 'sent', () => 'failed')";
    b.evaluate(pairFromElsewhere);
    {
        RigClient c(serve.reported.rigPort);
        EXPECT_EQ(c.ask("f\n"), "14200000\n") << "nothing retuned the radio";
    }
    const std::string log = readFile(serve.log);
    EXPECT_NE(log.find("refused: WebSocket without a paired cookie"), std::string::npos) << log;
    EXPECT_NE(log.find("refused: wrong pairing token"), std::string::npos) << log;
    EXPECT_NE(log.find("refused: Origin \"http://127.0.0.1:" + std::to_string(other.reported.webPort)),
              std::string::npos)
        << log;
}

TEST(BrowserEndToEnd, PageAndFullScreenFollowEachOther) {
    test::TempDir dir("web-e2e-screen");
    const std::string log = dir.file("stderr");
    Tmux t("cd " + std::string(PARAGON_BUILD_DIR) + " && XDG_STATE_HOME=" + dir.file("state") + " " + PARAGON +
           " --simulate --pause 0 --web 127.0.0.1:0 2>" + log);
    const Reported reported = waitForReport(log, dir.file("state"));
    ASSERT_NE(reported.webPort, 0) << readFile(log);
    ASSERT_TRUE(t.waitForText("2.2 01/05")) << t.screen();
    // W shows what a new browser needs; any key takes it away.
    t.type("w");
    ASSERT_TRUE(t.waitForText("PAIRING TOKEN   " + reported.token)) << t.screen();
    EXPECT_NE(t.screen().find("http://127.0.0.1:" + std::to_string(reported.webPort) + "/"), std::string::npos);
    t.keys("Escape");
    ASSERT_TRUE(t.waitFor([&](const std::string& screen) { return screen.find("PAIRING TOKEN") == std::string::npos; }))
        << t.screen();
    Browser b(dir.file("profile"), 390, 844, true);
    pair(b, "http://127.0.0.1:" + std::to_string(reported.webPort) + "/", reported.token);

    // The page's keypad: the full screen follows.
    keyIn(b, "10.1");
    ASSERT_TRUE(replied(b, "done"));
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(5), 42, 16) == " 1 0 . 1 0 0 0 0"; }))
        << t.screen();

    // A key at the full screen: the page follows.
    int before = rev(b);
    t.keys("F1");
    t.type("21.2");
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor([&](const std::string&) { return cells(t.row(5), 42, 16) == " 2 1 . 2 0 0 0 0"; }))
        << t.screen();
    ASSERT_TRUE(b.waitFor("document.getElementById('freq').dataset.hz === '21200000'", 10000));
    EXPECT_GT(rev(b), before);

    // `paragon web-token --new`: the page, which only watches, is unpaired
    // within a second or two and offers the pairing form again.
    EXPECT_EQ(std::system(
                  ("XDG_STATE_HOME=" + dir.file("state") + " " + PARAGON + " web-token --new >/dev/null 2>&1").c_str()),
              0);
    EXPECT_TRUE(b.waitFor("!document.getElementById('pairing').classList.contains('hidden')", 10000));
    t.type("x");
    EXPECT_TRUE(t.waitForText("EXITED 0")) << t.screen();
}

}  // namespace
}  // namespace paragon
