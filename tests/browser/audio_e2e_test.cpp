// The receiver's audio end to end: paragon-sim writes its receiver's audio
// to a FIFO, ALSA's file plugin reads the FIFO as a capture device (an
// asoundrc of the test's own), `paragon serve --audio` captures and
// encodes it, and headless Chromium decodes and plays it. The test judges
// what the page decoded by its spectrum: the carrier at the pitch the dial
// gives, gone when tuned away, and brought to the CW pitch by a click on
// its trace in the waterfall.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "support/background_program.h"
#include "support/browser.h"
#include "support/temp_dir.h"
#include "support/waiting.h"

namespace paragon {
namespace {

using test::Browser;
using test::readFile;

const std::string BUILD = PARAGON_BUILD_DIR;
std::string picture(const std::string& name) { return test::picturePath(PARAGON_SOURCE_DIR, PARAGON_BUILD_DIR, name); }

// The first match of the pattern's group in the program's log, within
// 10 s; "" when there is none.
std::string matchInLog(const test::BackgroundProgram& program, const std::string& pattern) {
    const std::regex re(pattern);
    std::string found;
    test::waitUntil([&] {
        std::smatch m;
        const std::string text = program.logText();
        if (!std::regex_search(text, m, re)) return false;
        found = m[1];
        return true;
    });
    return found;
}

// The loudest pitch in 10 Hz steps from 200 to 3400 Hz of what the page
// decoded last (half a second), and how far it stands above the median.
struct Peak {
    double hz = 0, aboveMedian = 0, magnitude = 0;
};
Peak loudest(Browser& b) {
    const auto samples = b.evaluate("paragonAudio.recent(24000)").get<std::vector<double>>();
    const double rate = b.evaluate("paragonAudio.ctx.sampleRate").get<double>();
    std::vector<double> mags;
    Peak p;
    for (double hz = 200; hz <= 3400; hz += 10) {
        double re = 0, im = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            re += samples[i] * std::cos(2 * std::numbers::pi * hz * double(i) / rate);
            im += samples[i] * std::sin(2 * std::numbers::pi * hz * double(i) / rate);
        }
        const double m = 2 * std::hypot(re, im) / double(samples.size());
        mags.push_back(m);
        if (m > p.magnitude) p = {hz, 0, m};
    }
    std::sort(mags.begin(), mags.end());
    p.aboveMedian = p.magnitude / std::max(mags[mags.size() / 2], 1e-9);
    return p;
}

bool done(Browser& b) { return b.waitFor("document.getElementById('result').dataset.result === 'done'", 15000); }
// Past the jitter buffer and the half second the spectrum is taken over.
void heard(Browser& b) {
    const double frames = b.evaluate("paragonAudio.frames").get<double>();
    ASSERT_TRUE(b.waitFor("paragonAudio.frames > " + std::to_string(frames + 40), 5000)) << "the audio stopped";
}

TEST(BrowserEndToEnd, ThePageHearsTheRadioAndAClickOnATraceTunesToIt) {
    test::TempDir dir("audio-e2e");
    const std::string fifo = dir.file("receiver.raw");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string asoundrc = dir.file("asoundrc");
    std::ofstream(asoundrc) << "pcm.radio {\n type file\n slave.pcm \"null\"\n file \"/dev/null\"\n infile \"" << fifo
                            << "\"\n format \"raw\"\n}\n";
    test::BackgroundProgram sim({BUILD + "/paragon-sim", "--audio", fifo}, dir.file("sim.log"));
    const std::string pty = matchInLog(sim, "radio on (/dev/pts/[0-9]+)");
    ASSERT_FALSE(pty.empty()) << sim.logText();
    const std::string state = dir.file("state");
    test::BackgroundProgram serve(
        {BUILD + "/paragon", "serve", "--port", pty, "--pause", "0", "--listen", "127.0.0.1:0", "--web", "127.0.0.1:0",
         "--audio", "radio"},
        dir.file("serve.log"),
        {{"ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + asoundrc}, {"XDG_STATE_HOME", state}});
    const std::uint16_t webPort = serve.ports(true).web;
    ASSERT_NE(webPort, 0) << serve.logText();
    const std::string port = std::to_string(webPort);
    ASSERT_TRUE(serve.logged("audio: capturing from radio")) << serve.logText();
    std::string token = readFile(state + "/paragon/web-token");
    token.erase(token.find_last_not_of('\n') + 1);

    Browser b(dir.file("profile"), 1280, 900, false);
    b.open("http://127.0.0.1:" + port + "/");
    ASSERT_TRUE(b.waitFor("!document.getElementById('pairing').classList.contains('hidden')"));
    b.evaluate("document.getElementById('token').value = '" + token + "'");
    b.click("#pairbutton");
    ASSERT_TRUE(b.waitFor("document.body.dataset.audio === 'running' && document.getElementById('freq').dataset.hz"))
        << serve.logText();
    b.click("#listen");
    ASSERT_TRUE(b.waitFor("paragonAudio.frames > 25", 5000))
        << b.evaluate("document.getElementById('audionote').textContent");
    EXPECT_EQ(b.evaluate("paragonAudio.codec"), "opus") << "Chromium decodes Opus in AudioDecoder";

    // USB 2.4 kHz at 14.19950 MHz: the carrier on 14.20100 at 1500 Hz.
    b.evaluate("document.getElementById('entry').value = '14.1995'");
    b.click("#enter");
    ASSERT_TRUE(done(b));
    heard(b);
    Peak p = loudest(b);
    EXPECT_NEAR(p.hz, 1500, 10);
    EXPECT_GT(p.aboveMedian, 30) << "no clear tone: " << p.hz << " Hz, " << p.magnitude;
    const double toneLevel = p.magnitude;

    // 14.30000: no signal within the passband; the tone is gone.
    b.evaluate("document.getElementById('entry').value = '14.3'");
    b.click("#enter");
    ASSERT_TRUE(done(b));
    heard(b);
    p = loudest(b);
    EXPECT_LT(p.magnitude, toneLevel / 10) << "a tone at " << p.hz << " Hz after tuning away";

    // CW with the 1.8 kHz filter at 14.20000: the carrier 1 kHz above the
    // dial is heard at 700 + 1000 Hz. A click on its trace tunes so that
    // it lands on the operator's CW pitch, 700 Hz.
    b.click("[data-mode='CW']");
    ASSERT_TRUE(done(b));
    b.click("[data-filter='1.8']");
    ASSERT_TRUE(done(b));
    b.evaluate("document.getElementById('entry').value = '14.2'");
    b.click("#enter");
    ASSERT_TRUE(done(b));
    heard(b);
    EXPECT_NEAR(loudest(b).hz, 1700, 10);
    heard(b);
    b.screenshot(picture("web-audio-desktop.png"));
    b.evaluate(
        "(() => { const r = document.getElementById('wfwrap').getBoundingClientRect();"
        "document.getElementById('wfwrap').dispatchEvent(new MouseEvent('click', {bubbles: true,"
        " clientX: r.left + r.width * 1700 / 3500, clientY: r.top + 10})); })()");
    ASSERT_TRUE(done(b)) << b.evaluate("document.getElementById('result').textContent");
    EXPECT_EQ(b.evaluate("document.getElementById('freq').dataset.hz"), "14201000");
    heard(b);
    EXPECT_NEAR(loudest(b).hz, 700, 10);
    const auto stats = b.evaluate("paragonAudio.stats");
    EXPECT_LT(stats["delay"].get<double>(), 1000) << stats.dump();

    // The narrowest phone the page is made for, listening too.
    Browser phone(dir.file("profile-phone"), 360, 780, true);
    phone.open("http://127.0.0.1:" + port + "/");
    ASSERT_TRUE(phone.waitFor("!document.getElementById('pairing').classList.contains('hidden')"));
    phone.evaluate("document.getElementById('token').value = '" + token + "'");
    phone.click("#pairbutton");
    ASSERT_TRUE(phone.waitFor("document.body.dataset.audio === 'running'"));
    phone.click("#listen");
    ASSERT_TRUE(phone.waitFor("paragonAudio.frames > 100", 5000));
    EXPECT_LE(phone.evaluate("document.documentElement.scrollWidth").get<int>(), 360) << "wider than the phone";
    phone.screenshot(picture("web-audio-phone.png"));
}

}  // namespace
}  // namespace paragon
