// audio_delay.cpp - the receiver's audio end to end for the benchmarks
// (bench/run.sh): a headless Chromium page listens to `paragon serve
// --audio` fed by paragon-sim's audio, tuned to the 5 MHz time station,
// whose ticks start at each whole second. The page marks where each tick
// starts in what it plays; the delay is when it played it, on the page's
// clock, from the whole second the tick began at.
//
//   audio_delay WEB_PORT TOKEN BURSTS PROFILE_DIR
//       prints "bursts N median_ms X max_ms Y buffer_ms B target_ms T
//       underruns U bytes_per_s R codec C"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/browser.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: audio_delay WEB_PORT TOKEN BURSTS PROFILE_DIR\n");
        return 2;
    }
    const std::string url = std::string("http://127.0.0.1:") + argv[1] + "/";
    const std::string token = argv[2];
    const int bursts = std::atoi(argv[3]);
    try {
        paragon::test::Browser b(argv[4], 1280, 900, false);
        b.open(url);
        if (!b.waitFor("!document.getElementById('pairing').classList.contains('hidden')"))
            throw std::runtime_error("no page");
        b.evaluate("document.getElementById('token').value = '" + token + "'");
        b.click("#pairbutton");
        if (!b.waitFor("document.body.dataset.audio === 'running' && document.getElementById('freq').dataset.hz",
                       15000))
            throw std::runtime_error("no audio on the page");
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
        std::sort(delays.begin(), delays.end());
        const auto stats = b.evaluate("paragonAudio.stats");
        std::printf(
            "bursts %d median_ms %.0f max_ms %.0f buffer_ms %.0f target_ms %.0f underruns %d bytes_per_s %.0f codec "
            "%s\n",
            bursts, delays[delays.size() / 2], delays.back(), stats.value("buffered", 0.0), stats.value("target", 0.0),
            stats.value("underruns", 0), bytes / seconds, b.evaluate("paragonAudio.codec").get<std::string>().c_str());
    } catch (const std::exception& e) {
        std::printf("not measured: %s\n", e.what());
        return 1;
    }
    return 0;
}
