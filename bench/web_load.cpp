// web_load.cpp - browsers of the program's browser remote for the
// benchmarks (bench/run.sh), speaking to it as the page does: the pairing
// POST, the WebSocket handshake with the cookie, hello, then the pushed
// states; plus rigctl clients polling beside them.
//
//   web_load follow WEB RIG TOKEN BROWSERS CLIENTS SECONDS
//       BROWSERS pages and CLIENTS rigctl clients (each f, m, v, s ten
//       times a second) connected; one more rigctl client sets the
//       frequency every 1.5 s. For each set: the time from its RPRT 0 to
//       each page holding a state that shows it (0 when the page had it
//       first), and from sending the F. Prints "changes N median_ms X
//       p99_ms Y max_ms Z missed M sent_median_ms S".
//   web_load command WEB TOKEN COUNT
//       COUNT frequency commands from one page, one after the other: the
//       wall time from sending it to its "done". Prints "commands N
//       median_ms X min_ms Y".
//   web_load listen WEB RIG TOKEN PAGES CLIENTS SECONDS [TRANSFER]
//       PAGES pages listening to the receiver's audio (Opus) while CLIENTS
//       rigctl clients poll and one more page keeps the line busy with a
//       transfer: "read" (the default) reads all 64 channels back for
//       SECONDS; "load" uploads a table of 64 full channels and loads it
//       into the radio, and the run ends with the load's "done" (SECONDS
//       the most it waits); "none" sends nothing, for SECONDS. For every
//       page, from one second in: the audio frames lost (steps of the
//       sequence number) and the longest time between two frames. Prints
//       "pages N bytes_per_s_per_page B lost L max_gap_ms G mean_gap_ms M
//       seconds S transfer T channels C transfer_ms D capture_gap_ms K
//       spread_ms J", C the channels read or loaded, D the transfer's time
//       to "done" (0 unfinished), K the longest step between the capture
//       times of two frames, J how far the time from capture to arrival
//       strays at a page (its most less its least).
//   web_load first WEB TOKEN
//       the page's weight and the time from asking for the page to holding
//       the first state with a status and the memory table (pairing
//       included). Prints "page_bytes B first_state_ms T".
//   web_load hostile WEB TOKEN SECONDS PID
//       in a network namespace where the server (process PID) listens on
//       0.0.0.0:WEB over HTTPS and 192.0.2.1 to .10 are this machine's:
//       the operator's browser at 192.0.2.9 pairs afresh and sends a
//       frequency command, one after the other, while for SECONDS a paired
//       page at .2 sends pings and never reads, 50 connections from .3 to
//       .7 send their headers a byte every 200 ms, .8 sends a wrong token
//       every 50 ms, and 100 paired TLS pages from .10 are dropped without
//       a close. Then: the server's memory, its descriptors against before
//       the run, and how many pages can still connect. Prints one line of
//       names and figures.
//   web_load read WEB TOKEN
//       one page's read of all channels back: the wall time from sending
//       memory-read to its "done" (the radio put back included), once the
//       page has its first state. Prints "read_ms T result R channels N".
//   web_load silent WEB RIG TOKEN PAGES SECONDS
//       PAGES pages connected (0 for none) and one rigctl client asking
//       "f" 250 ms after each reply, for SECONDS: against a silent radio,
//       how many gets were answered at all. Prints "replies N errors E"
//       (E of them RPRT errors).
#include <dirent.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "samples.h"
#include "support/rig_client.h"
#include "support/web_client.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
using paragon::bench::largest;
using paragon::bench::percentile;
using paragon::test::WebConnection;

// Rigctl clients polling ten times a second, their turns spread over the
// tenth, while `more` holds for the next turn: each asks f and m, and v
// and s as well when `all`.
void pollers(std::vector<std::thread>& threads, int clients, int rig,
             const std::function<bool(Clock::time_point next)>& more, bool all) {
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([=] {
            paragon::test::RigClient client(static_cast<std::uint16_t>(rig));
            auto next = Clock::now() + std::chrono::milliseconds(100 * c / std::max(clients, 1));
            while (more(next)) {
                std::this_thread::sleep_until(next);
                next += std::chrono::milliseconds(100);
                client.ask("f\n");
                client.ask("m\n", 2);
                if (!all) continue;
                client.ask("v\n");
                client.ask("s\n", 2);
            }
        });
    }
}

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

std::string host(int port) { return "127.0.0.1:" + std::to_string(port); }

std::string pairCookie(int port, const std::string& token) {
    WebConnection c("127.0.0.1", static_cast<std::uint16_t>(port));
    const std::string body = "token=" + token;
    const auto r = c.request("POST /pair HTTP/1.1\r\nHost: " + host(port) + "\r\nOrigin: http://" + host(port) +
                             "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body);
    if (r.status != 200) {
        std::printf("pairing refused: %d\n", r.status);
        std::exit(1);
    }
    const std::string set = r.header("Set-Cookie");
    return set.substr(0, set.find(';'));
}

std::unique_ptr<WebConnection> openPage(int port, const std::string& cookie) {
    auto c = std::make_unique<WebConnection>("127.0.0.1", static_cast<std::uint16_t>(port));
    const auto r = c->request(paragon::test::upgradeRequest(host(port), "http://" + host(port), cookie));
    if (r.status != 101) {
        std::printf("handshake refused: %d\n", r.status);
        std::exit(1);
    }
    c->startWebSocket();
    c->sendText(R"({"type":"hello","rev":0})");
    return c;
}

int follow(int web, int rig, const std::string& token, int browsers, int clients, int seconds) {
    const std::string cookie = pairCookie(web, token);
    const auto stop = Clock::now() + std::chrono::seconds(seconds);
    struct Set {
        Clock::time_point sent, answered;
        long long hz;
    };
    std::vector<Set> sets;
    // Every state each page got: when, and the frequency it showed.
    std::vector<std::vector<std::pair<Clock::time_point, long long>>> seen(static_cast<std::size_t>(browsers));
    std::vector<std::thread> threads;
    for (int b = 0; b < browsers; ++b) {
        threads.emplace_back([&, b] {
            auto page = openPage(web, cookie);
            auto& mine = seen[static_cast<std::size_t>(b)];
            while (Clock::now() < stop + std::chrono::seconds(2)) {
                auto msg = page->nextMessage(200);
                if (!msg) {
                    if (page->closed()) return;
                    continue;
                }
                const json j = json::parse(*msg, nullptr, false);
                if (!j.is_object() || j["type"] != "state" || j["status"].is_null()) continue;
                mine.emplace_back(Clock::now(), j["status"]["hz"].get<long long>());
            }
        });
    }
    pollers(
        threads, clients, rig, [stop](Clock::time_point next) { return next < stop; }, true);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // every page has its first state
    {
        paragon::test::RigClient setter(static_cast<std::uint16_t>(rig));
        for (long long i = 0; Clock::now() + std::chrono::milliseconds(1500) < stop; ++i) {
            const long long hz = i % 2 ? 14074000 : 7074000 + 10 * (i % 50);
            const auto sent = Clock::now();
            if (setter.ask("F " + std::to_string(hz) + "\n") == "RPRT 0\n") sets.push_back({sent, Clock::now(), hz});
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
    }
    for (auto& t : threads) t.join();
    // The change is there when the set is answered (its status read shows
    // it); a page that had it sooner counts as 0.
    std::vector<double> delays, fromSent;
    int missed = 0;
    for (const Set& set : sets) {
        for (const auto& page : seen) {
            auto it = std::find_if(page.begin(), page.end(),
                                   [&](const auto& e) { return e.first >= set.sent && e.second == set.hz; });
            if (it == page.end()) {
                ++missed;
                continue;
            }
            delays.push_back(
                std::max(0.0, std::chrono::duration<double, std::milli>(it->first - set.answered).count()));
            fromSent.push_back(std::chrono::duration<double, std::milli>(it->first - set.sent).count());
        }
    }
    std::printf("changes %d median_ms %.2f p99_ms %.2f max_ms %.2f missed %d sent_median_ms %.1f\n",
                static_cast<int>(delays.size()), percentile(delays, 0.5), percentile(delays, 0.99), largest(delays),
                missed, percentile(fromSent, 0.5));
    return 0;
}

int command(int web, const std::string& token, int count) {
    auto page = openPage(web, pairCookie(web, token));
    std::vector<double> times;
    for (int i = 1; i <= count; ++i) {
        const long long hz = i % 2 ? 14074000 : 7074000;
        const auto t0 = Clock::now();
        page->sendText(R"({"type":"command","op":"frequency","id":)" + std::to_string(i) + R"(,"hz":)" +
                       std::to_string(hz) + "}");
        for (;;) {
            auto msg = page->nextMessage(10000);
            if (!msg) {
                std::printf("no reply\n");
                return 1;
            }
            const json j = json::parse(*msg, nullptr, false);
            if (j["type"] == "reply" && j["id"] == i && j["result"] != "sent") {
                if (j["result"] == "done") times.push_back(msSince(t0));
                break;
            }
        }
    }
    std::printf("commands %d median_ms %.1f min_ms %.1f\n", static_cast<int>(times.size()), percentile(times, 0.5),
                times.empty() ? 0.0 : *std::min_element(times.begin(), times.end()));
    return 0;
}

int first(int web, const std::string& token) {
    const auto t0 = Clock::now();
    std::size_t bytes = 0;
    {
        WebConnection c("127.0.0.1", static_cast<std::uint16_t>(web));
        const auto r = c.request("GET / HTTP/1.1\r\nHost: " + host(web) + "\r\n\r\n");
        bytes = r.body.size();
    }
    auto page = openPage(web, pairCookie(web, token));
    bool state = false, memory = false;
    while (!(state && memory)) {
        auto msg = page->nextMessage(10000);
        if (!msg) {
            std::printf("no first state\n");
            return 1;
        }
        const json j = json::parse(*msg, nullptr, false);
        if (j["type"] == "state" && !j["status"].is_null()) state = true;
        if (j["type"] == "memory") memory = true;
    }
    std::printf("page_bytes %zu first_state_ms %.1f\n", bytes, msSince(t0));
    return 0;
}

// --- The hostile web -------------------------------------------------------

constexpr const char* SERVER = "192.0.2.1";

struct Hostile {
    int port;
    std::string token;
    std::string cookie;
    std::atomic<bool> stop{false};
    std::string host() const { return std::string(SERVER) + ":" + std::to_string(port); }
    std::string origin() const { return "https://" + host(); }

    std::unique_ptr<WebConnection> connect(const std::string& from) {
        return std::make_unique<WebConnection>(SERVER, static_cast<std::uint16_t>(port), true, nullptr, from);
    }
    // The pairing POST on a fresh connection: its status, or 0 when the
    // connection failed.
    int pair(const std::string& from, const std::string& typed, std::string* cookieOut = nullptr) {
        try {
            auto c = connect(from);
            const std::string body = "token=" + typed;
            const auto r = c->request("POST /pair HTTP/1.1\r\nHost: " + host() + "\r\nOrigin: " + origin() +
                                      "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\n\r\n" + body);
            if (cookieOut && r.status == 200) {
                const std::string set = r.header("Set-Cookie");
                *cookieOut = set.substr(0, set.find(';'));
            }
            return r.status;
        } catch (const std::exception&) {
            return 0;
        }
    }
    std::unique_ptr<WebConnection> page(const std::string& from) {
        try {
            auto c = connect(from);
            if (c->request(paragon::test::upgradeRequest(host(), origin(), cookie)).status != 101) return nullptr;
            c->startWebSocket();
            c->sendText(R"({"type":"hello","rev":0})");
            return c;
        } catch (const std::exception&) {
            return nullptr;
        }
    }
};

int descriptorsOf(int pid) {
    int n = -2;  // . and ..
    if (DIR* d = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str())) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

long statusKb(int pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

int hostile(int port, const std::string& token, int seconds, int pid) {
    Hostile h{port, token, "", {}};
    if (h.pair("192.0.2.9", token, &h.cookie) != 200) {
        std::printf("pairing refused before the run\n");
        return 1;
    }
    auto operatorPage = h.page("192.0.2.9");
    if (!operatorPage) {
        std::printf("no page before the run\n");
        return 1;
    }
    operatorPage->messageWith("\"status\"", 5000);
    const int fdsBefore = descriptorsOf(pid);
    std::atomic<int> pingerClosed{0}, slowEnded{0}, wrongRefused{0}, dropped{0};
    std::vector<std::thread> threads;
    // A paired page that pings and never reads; closed, it comes back.
    threads.emplace_back([&] {
        std::string pings;
        for (int i = 0; i < 200; ++i) pings += std::string("\x89\xfd\0\0\0\0", 6) + std::string(125, 'p');
        while (!h.stop) {
            auto p = h.page("192.0.2.2");
            if (!p) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            const int small = 4096;
            ::setsockopt(p->fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            // A write the server holds back ends within a second, so the
            // run can end; a new page follows either way.
            const timeval second{1, 0};
            ::setsockopt(p->fd(), SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
            try {
                while (!h.stop) p->writeAll(pings);
            } catch (const std::exception&) {
                // Closed by the server (its end, not a held write)?
                char b;
                const ssize_t n = ::recv(p->fd(), &b, 1, MSG_PEEK | MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) ++pingerClosed;
            }
        }
    });
    // 50 connections sending their headers a byte every 200 ms.
    threads.emplace_back([&] {
        struct Slow {
            std::unique_ptr<WebConnection> c;
            std::string from;
        };
        std::vector<Slow> slow(50);
        for (std::size_t i = 0; i < slow.size(); ++i) slow[i].from = "192.0.2." + std::to_string(3 + i % 5);
        const std::string head = "GET / HTTP/1.1\r\nHost: " + h.host() + "\r\nX-Slow: ";
        while (!h.stop) {
            for (auto& s : slow) {
                try {
                    if (!s.c) {
                        s.c = h.connect(s.from);
                        s.c->writeAll(head);
                    }
                    s.c->writeAll("a");
                    if (!s.c->readSome(0)) throw std::runtime_error("ended");
                } catch (const std::exception&) {
                    if (s.c) ++slowEnded;
                    s.c.reset();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    // A wrong token every 50 ms from one address.
    threads.emplace_back([&] {
        while (!h.stop) {
            if (h.pair("192.0.2.8", std::string(32, '0')) != 200) ++wrongRefused;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    // 100 paired TLS pages dropped without a close, spread over the run.
    threads.emplace_back([&] {
        const auto every = std::chrono::milliseconds(seconds * 1000 / 100);
        for (int i = 0; i < 100 && !h.stop; ++i) {
            if (auto p = h.page("192.0.2.10")) {
                p->nextMessage(1000);
                p->drop();
                ++dropped;
            }
            std::this_thread::sleep_for(every);
        }
    });
    // The operator: a pairing afresh and a command, at most twice a second.
    std::vector<double> pairs, commands;
    int pairFailed = 0, commandFailed = 0;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    for (int id = 1; Clock::now() < end; ++id) {
        const auto next = Clock::now() + std::chrono::milliseconds(500);
        auto t0 = Clock::now();
        if (h.pair("192.0.2.9", token) == 200)
            pairs.push_back(msSince(t0));
        else
            ++pairFailed;
        if (!operatorPage || operatorPage->closed()) operatorPage = h.page("192.0.2.9");
        t0 = Clock::now();
        bool done = false;
        if (operatorPage) {
            try {
                operatorPage->sendText(R"({"type":"command","op":"frequency","id":)" + std::to_string(id) +
                                       R"(,"hz":)" + std::to_string(id % 2 ? 14074000 : 7074000) + "}");
                while (auto m = operatorPage->nextMessage(5000)) {
                    const json j = json::parse(*m, nullptr, false);
                    if (j.is_object() && j["type"] == "reply" && j["id"] == id && j["result"] != "sent") {
                        done = j["result"] == "done";
                        break;
                    }
                }
            } catch (const std::exception&) {
            }
        }
        if (done)
            commands.push_back(msSince(t0));
        else
            ++commandFailed;
        std::this_thread::sleep_until(next);
    }
    h.stop = true;
    for (auto& t : threads) t.join();
    const long hwm = statusKb(pid, "VmHWM");
    // What is left once the hostile connections are gone: descriptors,
    // and how many pages can connect (the operator's own is one).
    int fdsAfter = descriptorsOf(pid);
    for (int i = 0; i < 100 && fdsAfter > fdsBefore; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        fdsAfter = descriptorsOf(pid);
    }
    std::vector<std::unique_ptr<WebConnection>> more;
    for (int i = 0; i < 40; ++i)
        if (auto p = h.page("192.0.2.9")) more.push_back(std::move(p));
    const std::size_t pages = more.size() + (operatorPage && !operatorPage->closed() ? 1 : 0);
    std::printf(
        "pair_median_ms %.1f pair_max_ms %.1f pairs %zu pair_failed %d cmd_median_ms %.1f cmd_max_ms %.1f cmds %zu "
        "cmd_failed %d hwm_kb %ld rss_kb %ld fds_before %d fds_after %d pages_after %zu pinger_closed %d slow_ended %d "
        "wrong_refused %d dropped %d\n",
        percentile(pairs, 0.5), largest(pairs), pairs.size(), pairFailed, percentile(commands, 0.5), largest(commands),
        commands.size(), commandFailed, hwm, statusKb(pid, "VmRSS"), fdsBefore, fdsAfter, pages, pingerClosed.load(),
        slowEnded.load(), wrongRefused.load(), dropped.load());
    return 0;
}

int readAll(int web, const std::string& token) {
    auto page = openPage(web, pairCookie(web, token));
    for (bool state = false; !state;) {
        auto msg = page->nextMessage(10000);
        if (!msg) {
            std::printf("no first state\n");
            return 1;
        }
        const json j = json::parse(*msg, nullptr, false);
        state = j["type"] == "state" && !j["status"].is_null();
    }
    const auto t0 = Clock::now();
    page->sendText(R"({"type":"memory-read","id":1})");
    // 65 status reads and 64 steps at 1200 baud take some 23 s.
    const auto until = t0 + std::chrono::minutes(5);
    json memory;
    while (Clock::now() < until) {
        auto msg = page->nextMessage(10000);
        if (!msg) continue;
        const json j = json::parse(*msg, nullptr, false);
        if (j["type"] == "memory") memory = j;
        if (j["type"] == "reply" && j["id"] == 1 && j["result"] != "sent") {
            const double ms = msSince(t0);
            int channels = 0;
            if (memory.is_object())
                for (const json& ch : memory["channels"]) channels += ch.is_null() ? 0 : 1;
            std::printf("read_ms %.1f result %s channels %d\n", ms, j["result"].get<std::string>().c_str(), channels);
            return j["result"] == "done" ? 0 : 1;
        }
    }
    std::printf("no reply within 5 minutes\n");
    return 1;
}

int silent(int web, int rig, const std::string& token, int pages, int seconds) {
    const std::string cookie = pairCookie(web, token);
    const auto stop = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    std::atomic<bool> holding{true};
    for (int p = 0; p < pages; ++p) {
        threads.emplace_back([&] {
            auto page = openPage(web, cookie);
            while (holding) page->nextMessage(200);
        });
    }
    int replies = 0, errors = 0;
    {
        paragon::test::RigClient client(static_cast<std::uint16_t>(rig));
        while (Clock::now() < stop) {
            const std::string reply = client.ask("f\n");
            if (reply.empty()) break;
            ++replies;
            if (reply.rfind("RPRT -", 0) == 0) ++errors;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }
    holding = false;
    for (auto& t : threads) t.join();
    std::printf("replies %d errors %d\n", replies, errors);
    return 0;
}

// The capture time in an audio frame's header: a big-endian double.
double capturedMs(const std::string& frame) {
    std::uint64_t bits = 0;
    for (int i = 8; i < 16; ++i) bits = bits << 8 | static_cast<unsigned char>(frame[static_cast<std::size_t>(i)]);
    double ms;
    std::memcpy(&ms, &bits, sizeof ms);
    return ms;
}

// A table of 64 full channels in the CSV the page uploads: every mode and
// filter the load sends, tags of up to seven characters.
std::string fullTableCsv() {
    static const char* const modes[] = {"USB", "LSB", "CW", "AM", "FM", "RTTY"};
    static const char* const filters[] = {"2.4", "2.4", ".50", "6.0", "6.0", ".25"};
    std::string csv = "Location,Name,Frequency,Mode,Filter\r\n";
    for (int n = 0; n < 64; ++n) {
        char row[96];
        std::snprintf(row, sizeof row, "%d,CH%d,%d.%d%d%d00,%s,%s\r\n", n, n, 3 + n % 27, n % 10, n * 3 % 10,
                      n * 7 % 10, modes[n % 6], filters[n % 6]);
        csv += row;
    }
    return csv;
}

int listen(int web, int rig, const std::string& token, int pages, int clients, int seconds,
           const std::string& transfer) {
    const std::string cookie = pairCookie(web, token);
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    std::atomic<bool> over{false};
    const auto going = [&] { return !over && Clock::now() < deadline; };
    struct Heard {
        double bytes = 0, maxGap = 0, gaps = 0, frames = 0;
        long long lost = 0;
        // Between the capture times of two frames; and how far the time
        // from capture to arrival strays: what the page's buffer must hide.
        double maxCaptureGap = 0, leastLate = 1e18, mostLate = -1e18;
        Clock::time_point ended{};  // when the page stopped counting
    };
    std::vector<Heard> heard(static_cast<std::size_t>(pages));
    std::atomic<int> channels{0};
    std::atomic<double> transferMs{0};
    const auto from = Clock::now() + std::chrono::seconds(1);  // past the start
    std::vector<std::thread> threads;
    for (int p = 0; p < pages; ++p) {
        threads.emplace_back([&, p] {
            auto page = openPage(web, cookie);
            page->sendText(R"({"type":"listen","codec":"opus"})");
            Heard& h = heard[static_cast<std::size_t>(p)];
            long long last = -1;
            Clock::time_point lastAt{};
            double lastCaptured = 0;
            while (going()) {
                // Each frame stamped as it comes: a wait for a text would
                // hold the frames behind it.
                page->nextAny(50);
                while (page->nextMessage(0)) {
                }
                for (; !page->binaries().empty(); page->binaries().pop_front()) {
                    const std::string& m = page->binaries().front();
                    if (m.size() < 16 || Clock::now() < from) continue;
                    const long long seq = (static_cast<unsigned char>(m[4]) << 24) |
                                          (static_cast<unsigned char>(m[5]) << 16) |
                                          (static_cast<unsigned char>(m[6]) << 8) | static_cast<unsigned char>(m[7]);
                    const auto now = Clock::now();
                    const double captured = capturedMs(m);
                    const double late =
                        std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
                            .count() -
                        captured;
                    h.leastLate = std::min(h.leastLate, late);
                    h.mostLate = std::max(h.mostLate, late);
                    if (last >= 0) {
                        h.lost += std::max(0LL, seq - last - 1);
                        const double gap = std::chrono::duration<double, std::milli>(now - lastAt).count();
                        h.maxGap = std::max(h.maxGap, gap);
                        h.gaps += gap;
                        h.maxCaptureGap = std::max(h.maxCaptureGap, captured - lastCaptured);
                    }
                    last = seq;
                    lastAt = now;
                    lastCaptured = captured;
                    h.bytes += static_cast<double>(m.size());
                    ++h.frames;
                }
                if (page->closed()) break;
            }
            h.ended = Clock::now();
        });
    }
    if (transfer != "none") {
        threads.emplace_back([&] {
            auto page = openPage(web, cookie);
            if (transfer == "load") {
                page->sendText(json({{"type", "memory-upload"}, {"id", 1}, {"csv", fullTableCsv()}}).dump());
                for (bool uploaded = false; !uploaded && going();) {
                    auto msg = page->nextMessage(200);
                    if (!msg) continue;
                    const json j = json::parse(*msg, nullptr, false);
                    if (j.is_object() && j["type"] == "reply" && j["id"] == 1 && j["result"] != "sent") {
                        if (j["result"] != "done") {
                            std::printf("upload refused: %s\n", msg->substr(0, 200).c_str());
                            std::exit(1);
                        }
                        uploaded = true;
                    }
                }
            }
            std::this_thread::sleep_until(from);
            const auto t0 = Clock::now();
            page->sendText(json({{"type", transfer == "load" ? "memory-load" : "memory-read"}, {"id", 2}}).dump());
            while (going()) {
                auto msg = page->nextMessage(200);
                if (!msg) continue;
                const json j = json::parse(*msg, nullptr, false);
                if (!j.is_object()) continue;
                if (j["type"] == "state" && j["transfer"].is_object()) channels = j["transfer"]["done"].get<int>();
                if (j["type"] == "reply" && j["id"] == 2 && j["result"] != "sent") {
                    if (j["result"] != "done") {
                        std::printf("%s refused: %s\n", transfer.c_str(), msg->substr(0, 200).c_str());
                        std::exit(1);
                    }
                    channels = 64;
                    transferMs = msSince(t0);
                    // A load ends the run: what is measured is the time it
                    // kept the line.
                    if (transfer == "load") over = true;
                }
            }
        });
    }
    pollers(
        threads, clients, rig, [&](Clock::time_point) { return going(); }, false);
    for (auto& t : threads) t.join();
    // The pages' own time: a rigctl client still waiting for its answer
    // at the end does not lengthen it.
    Clock::time_point ended = from;
    for (const Heard& h : heard) ended = std::max(ended, h.ended);
    const double window = std::chrono::duration<double>((pages > 0 ? ended : Clock::now()) - from).count();
    double bytes = 0, maxGap = 0, gaps = 0, frames = 0, captureGap = 0, spread = 0;
    long long lost = 0;
    for (const Heard& h : heard) {
        bytes += h.bytes;
        maxGap = std::max(maxGap, h.maxGap);
        captureGap = std::max(captureGap, h.maxCaptureGap);
        if (h.frames > 0) spread = std::max(spread, h.mostLate - h.leastLate);
        gaps += h.gaps;
        frames += h.frames;
        lost += h.lost;
    }
    std::printf(
        "pages %d bytes_per_s_per_page %.0f lost %lld max_gap_ms %.1f mean_gap_ms %.1f seconds %.1f transfer %s "
        "channels %d transfer_ms %.0f capture_gap_ms %.1f spread_ms %.1f\n",
        pages, pages > 0 ? bytes / pages / window : 0.0, lost, maxGap, frames > pages ? gaps / (frames - pages) : 0.0,
        window, transfer.c_str(), channels.load(), transferMs.load(), captureGap, spread);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "follow" && argc == 8)
        return follow(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], std::atoi(argv[5]), std::atoi(argv[6]),
                      std::atoi(argv[7]));
    if (mode == "command" && argc == 5) return command(std::atoi(argv[2]), argv[3], std::atoi(argv[4]));
    if (mode == "first" && argc == 4) return first(std::atoi(argv[2]), argv[3]);
    if (mode == "read" && argc == 4) return readAll(std::atoi(argv[2]), argv[3]);
    if (mode == "listen" && (argc == 8 || argc == 9)) {
        const std::string transfer = argc == 9 ? argv[8] : "read";
        if (transfer == "read" || transfer == "load" || transfer == "none")
            return listen(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], std::atoi(argv[5]), std::atoi(argv[6]),
                          std::atoi(argv[7]), transfer);
    }
    if (mode == "hostile" && argc == 6)
        return hostile(std::atoi(argv[2]), argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    if (mode == "silent" && argc == 7)
        return silent(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], std::atoi(argv[5]), std::atoi(argv[6]));
    std::fprintf(stderr,
                 "usage: web_load follow WEB RIG TOKEN BROWSERS CLIENTS SECONDS | command WEB TOKEN COUNT | first "
                 "WEB TOKEN | listen WEB RIG TOKEN PAGES CLIENTS SECONDS [read|load|none] | read WEB TOKEN | hostile "
                 "WEB TOKEN SECONDS PID | silent WEB RIG TOKEN PAGES SECONDS\n");
    return 2;
}
