// One memory table per program: the full screen's memory screens and a
// browser page show the same one. A table a page reads is what F7's display
// shows, and a page's edit shows on it at once; a file retrieved in F7 is
// on the page; the next run shows the table last read, with its time.
//
// The program runs on the harness's thread and parks at each wait for a
// key; the page's server is served from the test's thread only while the
// program is parked, as the program's own waits would serve it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "memory/file_format.h"
#include "net/arbiter.h"
#include "net/web_server.h"
#include "platform/screen_image.h"
#include "sim/sim_port.h"
#include "support/hook_turns.h"
#include "support/program_harness.h"
#include "support/temp_dir.h"
#include "support/web_client.h"

namespace paragon {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using platform::key::function;

const std::string ENTER(1, platform::key::ENTER);
// 2027-01-02 10:00:38 UTC.
const std::chrono::system_clock::time_point READ_TIME{std::chrono::sys_days{std::chrono::year{2027} / 1 / 2} + 10h +
                                                      38s};

// The arbiter's waits (the page's server on it) in the test's thread,
// while the program is parked.
using Serving = paragon::test::HookThread;

// The radio's port, serving the arbiter (and the page's server on it) in
// each wait for a byte when asked to, as the program's waits serve it: the
// pages' turns within the operator's exchanges.
struct ServingPort : platform::Port {
    explicit ServingPort(platform::Port& inner) : inner(inner) {}
    void write(std::string_view bytes) override { inner.write(bytes); }
    void discardInput() override { inner.discardInput(); }
    std::uint8_t readByte() override {
        if (arbiter) paragon::test::hookTurn(*arbiter, platform::WaitPlace::MID_EXCHANGE);
        return inner.readByte();
    }
    platform::Port& inner;
    net::Arbiter* arbiter = nullptr;
};

// A program on the simulated radio with the browser remote attached to it.
struct Station {
    test::TempDir& dir;
    sim::InProcessRadio radio;
    ServingPort port{radio.port};
    shell::Settings settings;
    std::unique_ptr<test::ProgramHarness> program;
    net::web::Pairing pairing{dir.str()};
    std::unique_ptr<net::Arbiter> arbiter;
    std::unique_ptr<net::web::WebServer> server;

    explicit Station(test::TempDir& d) : dir(d) {
        settings.pause = 0ms;
        settings.screenImagePath = dir.file("paragon.bsv");
        std::ofstream(settings.screenImagePath, std::ios::binary) << platform::makeScreenImage(platform::TextScreen{});
        settings.drives.directory = {dir.str(), dir.str(), dir.str(), dir.str()};
        settings.keptTablePath = dir.file("memory-table");
    }
    void start() {
        program = std::make_unique<test::ProgramHarness>(port, settings);
        program->clock.wall = READ_TIME;
        auto& state = program->state();
        arbiter = std::make_unique<net::Arbiter>(state.link, state.status, program->clock, net::ArbiterSettings{1000ms},
                                                 net::ArbiterEvents{});
        server = std::make_unique<net::web::WebServer>(program->clock, pairing,
                                                       net::web::WebConfig{{"127.0.0.1", 0}, std::nullopt, {}});
        server->attach(*arbiter, state.memory, net::web::WebEvents{});
    }
    ~Station() {
        port.arbiter = nullptr;
        if (server) server->detach();
    }
    // The keys, then the program's turns until it waits for one more.
    void keys(const std::vector<std::string>& keys) {
        program->keys.add(keys);
        ASSERT_TRUE(program->run());
    }
    std::string row(int r) const {
        std::string text = program->screen.rowText(r);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

// A paired page on the station's server.
struct Page {
    test::WebConnection c;
    explicit Page(Station& s) : c("127.0.0.1", s.server->port()) {
        const std::string host = "127.0.0.1:" + std::to_string(s.server->port());
        const auto r = c.request(test::upgradeRequest(
            host, "http://" + host, std::string(net::web::COOKIE_NAME) + "=" + s.pairing.cookieValue()));
        EXPECT_EQ(r.status, 101);
        c.startWebSocket();
        c.sendText(R"({"type":"hello","rev":0})");
    }
    // The first message of the type that fits.
    json next(
        const std::string& type, const std::function<bool(const json&)>& fits = [](const json&) { return true; }) {
        for (int i = 0; i < 2000; ++i) {
            const auto m = c.nextMessage(5000);
            if (!m) break;
            json j = json::parse(*m);
            if (j["type"] == type && fits(j)) return j;
        }
        return json();
    }
    json replyTo(int id) {
        return next("reply", [id](const json& j) { return j["id"] == id && j["result"] != "sent"; });
    }
};

// The display's line of a channel the simulated radio starts with.
const std::string WWV_LINE = " 0        1 0. 0 0 0 0 0    WWV 10        AM            6.0";
const std::string RTTY_LINE = " 8        1 4. 0 8 0 0 0    RTTY 20       RTTY          .50";

TEST(OneTable, WhatAPageReadsIsWhatTheDisplayShowsAndAPagesEditShowsThereAtOnce) {
    test::TempDir dir("one-table");
    Station s(dir);
    s.start();
    s.keys({});
    {
        Serving serving(*s.arbiter);
        Page page(s);
        page.c.sendText(R"({"type":"memory-read","id":1})");
        ASSERT_EQ(page.replyTo(1)["result"], "done");
    }
    // F7, Manage Mems, Display Memory: the first page.
    s.keys({function(7), "m", "d"});
    ASSERT_EQ(s.row(1), std::string(24, ' ') + "PARAGON MEMORY TABLE");
    EXPECT_EQ(s.row(2), std::string(24, ' ') + "READ 2027-01-02 10:00:38 UTC, * CHANGED SINCE");
    EXPECT_EQ(s.row(4), WWV_LINE);
    EXPECT_EQ(s.row(12), RTTY_LINE);
    {
        Serving serving(*s.arbiter);
        Page page(s);
        page.c.sendText(
            R"({"type":"memory-edit","id":2,"channel":8,"frequency":"14.061","mode":"CW","filter":".50","tag":"QRP"})");
        ASSERT_EQ(page.replyTo(2)["result"], "done");
    }
    EXPECT_EQ(s.row(12), " 8      * 1 4. 0 6 1 0 0    QRP           CW            .50")
        << "the open page was painted again, the channel marked as one a load would change";
    EXPECT_EQ(s.row(4), WWV_LINE);
}

TEST(OneTable, AFileRetrievedInF7IsOnThePage) {
    test::TempDir dir("one-table");
    std::string file;
    for (int n = 0; n < memory::CHANNELS; ++n)
        file += memory::channelRecord(n == 7 ? memory::MemoryChannel{" 1 4", " 2 5 0 0 0", "NET    ", "USB", "2.4"}
                                             : memory::MemoryChannel{});
    std::ofstream(dir.file("MEMS.DAT"), std::ios::binary) << file;
    Station s(dir);
    s.start();
    s.keys({});
    std::optional<Page> page;
    {
        Serving serving(*s.arbiter);
        page.emplace(s);
        ASSERT_FALSE(page->next("memory").is_null());
    }
    // Retrieve Disk File, drive A, the name; then M from the load/save menu.
    s.program->keys.add({function(7), "m", "r", "A"});
    s.program->keys.addText("MEMS.DAT");
    s.keys({ENTER, "M"});
    Serving serving(*s.arbiter);
    const json memory = page->next("memory", [](const json& m) { return !m["channels"][7].is_null(); });
    ASSERT_FALSE(memory.is_null());
    EXPECT_EQ(memory["channels"][7],
              (json{{"frequency", "14.25000"}, {"mode", "USB"}, {"filter", "2.4"}, {"tag", "NET    "}}));
    EXPECT_EQ(memory["changed"], json::array({7})) << "nothing read from the radio: the load would send it";
    EXPECT_TRUE(memory["radio"].is_null());
}

// The operator's read holds the table: a page sees each channel as it
// comes, and its edit meanwhile is refused, not lost under the read.
TEST(OneTable, WhileTheOperatorsReadRunsThePagesSeeItAndTheirEditsAreRefused) {
    test::TempDir dir("one-table");
    Station s(dir);
    s.start();
    s.keys({});
    std::optional<Page> page;
    {
        Serving serving(*s.arbiter);
        page.emplace(s);
        ASSERT_FALSE(page->next("memory").is_null());
    }
    page->c.sendText(
        R"({"type":"memory-edit","id":2,"channel":8,"frequency":"14.061","mode":"CW","filter":".50","tag":"QRP"})");
    page->c.sendText(
        json({{"type", "memory-upload"}, {"id", 3}, {"csv", "Location,Frequency,Mode\r\n8,7.074,USB\r\n"}}).dump());
    s.port.arbiter = s.arbiter.get();
    s.keys({function(7), "m", "s"});  // the read, to the load/save menu
    s.port.arbiter = nullptr;
    const json reply = page->replyTo(2);
    EXPECT_EQ(reply["result"], "refused") << reply.dump();
    EXPECT_EQ(reply["reason"], "busy") << reply.dump();
    EXPECT_EQ(page->replyTo(3)["reason"], "busy");
    EXPECT_EQ(s.program->state().memory.table().channel(8).alphaTag, "RTTY 20");
    const json during = page->next("memory", [](const json& m) { return !m["channels"][20].is_null(); });
    EXPECT_TRUE(during["radio"].is_null()) << "a channel of the read, pushed before the read ended";
}

TEST(OneTable, TheNextRunShowsTheTableLastReadWithItsTime) {
    test::TempDir dir("one-table");
    {
        Station first(dir);
        first.start();
        first.keys({});
        // Save Memory to Disk reads every channel back; M leaves the menu.
        first.keys({function(7), "m", "s", "M"});
    }
    Station next(dir);
    next.start();
    next.program->clock.wall = READ_TIME + 24h;
    next.keys({});
    {
        Serving serving(*next.arbiter);
        Page page(next);
        const json memory = page.next("memory");
        EXPECT_EQ(memory["radio"], (json{{"how", "read"}, {"at", "2027-01-02 10:00:38 UTC"}}));
        EXPECT_EQ(memory["channels"][0]["tag"], "WWV 10 ");
        EXPECT_EQ(memory["changed"], json::array());
    }
    next.keys({function(7), "m", "d"});
    EXPECT_EQ(next.row(2), std::string(24, ' ') + "READ 2027-01-02 10:00:38 UTC, * CHANGED SINCE");
    EXPECT_EQ(next.row(4), WWV_LINE);
    EXPECT_EQ(next.row(12), RTTY_LINE);
}

}  // namespace
}  // namespace paragon
