// audio_delay.cpp - the receiver's audio end to end for the benchmarks
// (bench/run.sh), in a headless Chromium page listening to `paragon serve
// --audio` fed by paragon-sim's audio.
//
//   audio_delay WEB_PORT TOKEN BURSTS PROFILE_DIR [RELAY_PORT]
//       the page tuned to the 5 MHz time station, whose ticks start at each
//       whole second, marks where each tick starts in what it plays; the
//       delay is when it played it, on the page's clock, from the whole
//       second the tick began at. Prints "bursts N median_ms X max_ms Y
//       buffer_ms B target_ms T underruns U bytes_per_s R codec C". With
//       RELAY_PORT (bench/delay_relay.cpp in front of the server), the
//       page is opened as http://localhost:WEB_PORT/ and Chromium is told
//       to reach that host and port at the relay's port instead: the
//       server sees its own name in Host and Origin, as it demands, while
//       every byte both ways goes through the relay.
//   audio_delay watch WEB_PORT TOKEN PROFILE_DIR SECONDS
//       a listening page, counting its jitter buffer's underruns: prints
//       "playing" once the buffer plays, then at SIGUSR1 (or after SECONDS)
//       "underruns U seconds S buffer_ms B target_ms T max_target_ms M
//       frames F bytes_per_s R codec C" for the time between.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "samples.h"
#include "support/browser.h"

namespace {

using paragon::test::Browser;

volatile sig_atomic_t reportNow = 0;

// Pairs the page and waits until its audio may start; with a relay, the
// page's host is mapped to it.
std::unique_ptr<Browser> pairedPage(const std::string& web, const std::string& token, const std::string& profile,
                                    const std::string& relay) {
    std::vector<std::string> extra;
    std::string url = "http://127.0.0.1:" + web + "/";
    if (!relay.empty()) {
        extra.push_back("--host-resolver-rules=MAP localhost:" + web + " 127.0.0.1:" + relay);
        url = "http://localhost:" + web + "/";
    }
    auto b = std::make_unique<Browser>(profile, 1280, 900, false, extra);
    b->open(url);
    if (!b->waitFor("!document.getElementById('pairing').classList.contains('hidden')", 15000))
        throw std::runtime_error("no page");
    b->evaluate("document.getElementById('token').value = '" + token + "'");
    b->click("#pairbutton");
    if (!b->waitFor("document.body.dataset.audio === 'running' && document.getElementById('freq').dataset.hz", 15000))
        throw std::runtime_error("no audio on the page");
    return b;
}

int delay(const std::string& web, const std::string& token, int bursts, const std::string& profile,
          const std::string& relay) {
    auto page = pairedPage(web, token, profile, relay);
    Browser& b = *page;
    b.evaluate("document.getElementById('entry').value = '4.999'");
    b.click("#enter");
    if (!b.waitFor("document.getElementById('result').dataset.result === 'done'", 15000))
        throw std::runtime_error("could not tune to the time station");
    b.click("#listen");
    // The first tick may come while the buffer still fills: skipped.
    if (!b.waitFor("paragonAudio.onsets.length >= 1", 10000)) throw std::runtime_error("no tick heard");
    const double bytes0 = b.evaluate("paragonAudio.bytes").get<double>();
    const auto t0 = std::chrono::steady_clock::now();
    if (!b.waitFor("paragonAudio.onsets.length >= " + std::to_string(bursts + 1), (bursts + 10) * 1000))
        throw std::runtime_error("fewer ticks than asked");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double bytes = b.evaluate("paragonAudio.bytes").get<double>() - bytes0;
    const auto onsets = b.evaluate("paragonAudio.onsets.slice(1)");
    std::vector<double> delays;
    for (const auto& o : onsets) {
        const double c = o["c"].get<double>(), at = o["at"].get<double>();
        delays.push_back(at - std::round(c / 1000) * 1000);
    }
    delays.resize(static_cast<std::size_t>(bursts));
    const auto stats = b.evaluate("paragonAudio.stats");
    std::printf(
        "bursts %d median_ms %.0f max_ms %.0f buffer_ms %.0f target_ms %.0f underruns %d bytes_per_s %.0f codec "
        "%s\n",
        bursts, paragon::bench::percentile(delays, 0.5), paragon::bench::largest(delays), stats.value("buffered", 0.0),
        stats.value("target", 0.0), stats.value("underruns", 0), bytes / seconds,
        b.evaluate("paragonAudio.codec").get<std::string>().c_str());
    return 0;
}

int watch(const std::string& web, const std::string& token, const std::string& profile, int limitSeconds) {
    auto page = pairedPage(web, token, profile, "");
    Browser& b = *page;
    b.click("#listen");
    // Playing: the player has reported and its buffer has filled once.
    if (!b.waitFor("paragonAudio.stats.playing > 0", 10000)) throw std::runtime_error("the page never played");
    const auto stats0 = b.evaluate("paragonAudio.stats");
    const double bytes0 = b.evaluate("paragonAudio.bytes").get<double>();
    const double frames0 = b.evaluate("paragonAudio.frames").get<double>();
    const auto t0 = std::chrono::steady_clock::now();
    std::printf("playing\n");
    std::fflush(stdout);
    double maxTarget = stats0.value("target", 0.0);
    const auto until = t0 + std::chrono::seconds(limitSeconds);
    while (!reportNow && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        maxTarget = std::max(maxTarget, b.evaluate("paragonAudio.stats.target || 0").get<double>());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto stats = b.evaluate("paragonAudio.stats");
    std::printf(
        "underruns %d seconds %.1f buffer_ms %.0f target_ms %.0f max_target_ms %.0f frames %.0f bytes_per_s %.0f "
        "codec %s\n",
        stats.value("underruns", 0) - stats0.value("underruns", 0), seconds, stats.value("buffered", 0.0),
        stats.value("target", 0.0), std::max(maxTarget, stats.value("target", 0.0)),
        b.evaluate("paragonAudio.frames").get<double>() - frames0,
        (b.evaluate("paragonAudio.bytes").get<double>() - bytes0) / seconds,
        b.evaluate("paragonAudio.codec").get<std::string>().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    // Restarted calls: the signal must not look like the browser's pipe
    // breaking in the middle of a read.
    struct sigaction report {};
    report.sa_handler = [](int) { reportNow = 1; };
    report.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &report, nullptr);
    try {
        if (a.size() == 5 && a[0] == "watch") return watch(a[1], a[2], a[3], std::atoi(a[4].c_str()));
        if (a.size() == 4 || a.size() == 5)
            return delay(a[0], a[1], std::atoi(a[2].c_str()), a[3], a.size() == 5 ? a[4] : "");
    } catch (const std::exception& e) {
        std::printf("not measured: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: audio_delay WEB_PORT TOKEN BURSTS PROFILE_DIR [RELAY_PORT] | watch WEB_PORT TOKEN PROFILE_DIR "
                 "SECONDS\n");
    return 2;
}
