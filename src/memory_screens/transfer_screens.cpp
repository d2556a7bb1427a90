// transfer_screens.cpp - see transfer_screens.h.
#include "transfer_screens.h"

#include <chrono>
#include <string>

#include "memory/progress.h"
#include "memory/table_lines.h"
#include "memory/transfer.h"

namespace paragon::memory {

namespace {

constexpr const char* RECALLING = "RECALLING ALL MEMORIES FROM PARAGON";
constexpr const char* PLEASE_WAIT = "**** PLEASE WAIT ****";
constexpr const char* LOADING = "NOW LOADING PARAGON MEMORY CHANNEL ";

// The read's progress line sits two rows under "**** PLEASE WAIT ****".
constexpr int PROGRESS_ROW = 14;
constexpr int PROGRESS_COL = 20;

constexpr int LOADING_ROW = 20;
constexpr int LOADING_COL = 20;
// Where a load that will not start says why: the line under the progress line.
constexpr int REFUSAL_ROW = 21;

}  // namespace

void recallAllOnScreen(radio::Link& link, radio::Status& status, platform::TextScreen& screen, MemoryStore& store,
                       platform::Clock* clock) {
    screen.clear();
    screen.locate(10, 20);
    screen.print(RECALLING);
    screen.locate(12, 27);
    screen.print(PLEASE_WAIT);
    std::optional<std::chrono::steady_clock::time_point> start;
    if (clock) start = clock->steadyNow();
    MemoryStore::Transfer holding(store);
    const auto into = [&store](int n, const MemoryChannel& ch) { store.channelRead(n, ch); };
    recallAllChannels(link, status, into, [&](int done, int total) {
        ProgressPoint p{done, total, {}, start.has_value()};
        if (start) p.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock->steadyNow() - *start);
        screen.locate(PROGRESS_ROW, PROGRESS_COL);
        screen.print(progressScreenLine(p));
    });
    store.radioDone(RadioMark::Kind::READ);
}

std::optional<BadChannel> loadAllOnScreen(radio::Link& link, platform::TextScreen& screen, MemoryStore& store) {
    screen.clear();
    LoadReport report;
    report.channel = [&screen](int n) {
        screen.locate(LOADING_ROW, LOADING_COL);
        screen.print(LOADING + numberForm(n));
        screen.newLine();
    };
    report.refused = [&screen, &link](const BadChannel& bad) {
        screen.locate(REFUSAL_ROW, 1);
        screen.print("ERROR! channel " + std::to_string(bad.channel) + ": " + bad.problem);
        screen.newLine();
        link.standardPause();
    };
    MemoryStore::Transfer holding(store);
    const MemoryTable table = store.table();
    report.loaded = [&store, &table](int n) { store.channelLoaded(n, table.channel(n)); };
    const std::optional<BadChannel> bad = loadChannelsIntoRadio(link, table, report);
    if (!bad) store.radioDone(RadioMark::Kind::LOADED);
    return bad;
}

}  // namespace paragon::memory
