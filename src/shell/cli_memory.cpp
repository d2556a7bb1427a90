// cli_memory.cpp - `paragon memory read|load|show|export|import`: the memory
// table between the radio, its file and CSV, without the memory screens.
//
// read and load are the full-screen read-all and load themselves (the same
// commands on the line), with progress on stderr instead of the screen. A
// load first checks the whole table (channel_check.h): a channel the radio
// cannot take (a frequency outside its range, a mode the load cannot select)
// is refused, naming it, before the port is opened. A wrong acknowledgement during a load leaves a channel
// in doubt: the load goes on, as on the full screen, and then fails (exit 1)
// saying how many there were.
//
// load --since sends only what differs from OLD, the table the radio held
// (channel_diff.h), and clears on the radio the channels emptied since; when
// it only clears, it puts the radio back where it found it.
//
// The full screen's read leaves the radio on channel 00, where its steps
// ended; a script's read must not: a logging program following the
// frequency would see the radio jump. So the one-shot read puts the radio
// back where it found it (radio_return.h).
#include <optional>

#include "cli.h"
#include "cli_files.h"
#include "cli_radio.h"
#include "memory/channel_check.h"
#include "memory/channel_diff.h"
#include "memory/csv.h"
#include "memory/table_text.h"
#include "memory/transfer.h"
#include "platform/failure.h"
#include "radio/status_report.h"
#include "radio_return.h"

namespace paragon::shell {

namespace {

// A CSV of 64 channels is a few kilobytes; a megabyte is surely no such file.
constexpr std::size_t CSV_LIMIT = 1024 * 1024;

std::string plural(int n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

void refuseUnloadable(const memory::MemoryTable& table, const std::string& path) {
    if (auto bad = memory::firstUnloadableChannel(table))
        throw CommandFailed("file " + path + ": channel " + std::to_string(bad->channel) + ": " + bad->problem +
                            "; nothing was sent");
}

void requireCsv(const CommandContext& ctx, std::string_view command) {
    if (!ctx.options.csv)
        throw UsageError("memory " + std::string(command) + " needs --csv (CSV is the form it knows)");
}

}  // namespace

int runMemoryRead(CommandContext& ctx) {
    TableFileWriter file(ctx.files, ctx.args[0]);
    RadioSession radio(ctx);
    memory::MemoryTable table;
    Progress progress(ctx, "memory read");
    radio.beforeMessage([&progress] { progress.finish(); });
    // The read starts from where the radio stands, as on the full screen.
    radio::readCompleteStatus(radio.link(), radio.status());
    const radio::Status before = radio.status();
    memory::recallAllChannels(radio.link(), radio.status(), table, std::ref(progress));
    progress.finish();
    file.write(table);
    try {
        putRadioBack(radio.link(), radio.status(), before, radio.trace(), "memory read");
    } catch (const platform::Failure& f) {
        throw CommandFailed("radio" + (ctx.options.simulate ? std::string() : " on " + ctx.options.port) +
                            ": the table is in " + ctx.args[0] + ", but the radio was not put back as it was (" +
                            radio::statusLine(before) + "): " + f.what());
    }
    int used = 0;
    for (int n = 0; n < memory::CHANNELS; ++n) used += table.isEmpty(n) ? 0 : 1;
    ctx.out << "read " << plural(used, "channel", "channels") << " into " << ctx.args[0] << "\n";
    return 0;
}

int runMemoryLoad(CommandContext& ctx) {
    const std::string& path = ctx.args[0];
    const memory::MemoryTable table = readTableFile(ctx.files, path);
    refuseUnloadable(table, path);
    memory::LoadPlan plan;
    if (ctx.options.since) {
        plan = memory::planLoadSince(table, readTableFile(ctx.files, *ctx.options.since));
    } else {
        plan.toSend = table;
        plan.sent = memory::channelsToLoad(table);
    }

    RadioSession radio(ctx);
    Progress progress(ctx, "memory load");
    radio.beforeMessage([&progress] { progress.finish(); });
    // The channels emptied since OLD first: the load's keyed-in frequencies
    // then take the radio from memory operation back to a VFO, as a full
    // load leaves it.
    const int cleared = static_cast<int>(plan.toClear.size());
    const int total = cleared + plan.sent;
    std::optional<radio::Status> before;
    if (cleared > 0) {
        radio::readCompleteStatus(radio.link(), radio.status());
        before = radio.status();
    }
    for (int i = 0; i < cleared; ++i) {
        memory::clearChannel(radio.link(), radio.status(), plan.toClear[static_cast<std::size_t>(i)]);
        progress(i + 1, total);
    }
    memory::LoadReport report;
    report.progress = [&](int done, int) { progress(cleared + done, total); };
    memory::loadChannelsIntoRadio(radio.link(), plan.toSend, report);
    progress.finish();
    // With nothing typed in after the clears, nothing need bring the radio
    // back from the last channel cleared, where no load leaves it.
    if (before && plan.sent == 0) {
        try {
            radio::readCompleteStatus(radio.link(), radio.status());
            putRadioBack(radio.link(), radio.status(), *before, radio.trace(), "memory load");
        } catch (const platform::Failure& f) {
            throw CommandFailed("radio" + (ctx.options.simulate ? std::string() : " on " + ctx.options.port) + ": " +
                                plural(cleared, "channel was", "channels were") +
                                " cleared, but the radio was not put back as it was (" + radio::statusLine(*before) +
                                "): " + f.what());
        }
    }
    if (radio.wrongAcks() > 0)
        throw CommandFailed("radio: " + plural(radio.wrongAcks(), "command was", "commands were") +
                            " answered with a wrong acknowledgement; the radio may not hold all of " + path);
    ctx.out << "sent " << plural(plan.sent, "channel", "channels");
    if (cleared > 0) ctx.out << ", cleared " << cleared;
    if (ctx.options.since) ctx.out << ", " << plan.same << " the same as in " << *ctx.options.since;
    ctx.out << "\n";
    return 0;
}

int runMemoryShow(CommandContext& ctx) {
    ctx.out << memory::tableText(readTableFile(ctx.files, ctx.args[0]));
    return 0;
}

int runMemoryExport(CommandContext& ctx) {
    requireCsv(ctx, "export");
    const memory::CsvExport csv = memory::exportCsv(readTableFile(ctx.files, ctx.args[0]));
    ctx.out << csv.text;
    for (const memory::SkippedChannel& s : csv.skipped)
        ctx.err << "paragon: file " << ctx.args[0] << ": channel " << s.channel << " left out: " << s.reason << "\n";
    return csv.skipped.empty() ? 0 : 1;
}

int runMemoryImport(CommandContext& ctx) {
    requireCsv(ctx, "import");
    const std::string& csvPath = ctx.args[0];
    const std::string& outPath = ctx.args[1];
    const memory::CsvImport csv = memory::importCsv(readTextFile(ctx.files, csvPath, CSV_LIMIT));
    for (const memory::CsvProblem& p : csv.problems)
        ctx.err << "paragon: " << csvPath << ":" << p.line << ": " << p.reason << "\n";
    const int taken = csv.rows - static_cast<int>(csv.problems.size());
    if (csv.rows == 0 && !csv.problems.empty())
        throw CommandFailed("file " + csvPath + ": no channels read; " + outPath + " was not written");
    if (!csv.problems.empty() && !ctx.options.skipBad)
        throw CommandFailed("file " + csvPath + ": " + plural(static_cast<int>(csv.problems.size()), "row", "rows") +
                            " cannot be taken; " + outPath + " was not written (--skip-bad writes the others)");
    TableFileWriter(ctx.files, outPath).write(csv.table);
    ctx.out << "wrote " << plural(taken, "channel", "channels") << " to " << outPath;
    if (!csv.problems.empty())
        ctx.out << " (" << plural(static_cast<int>(csv.problems.size()), "row", "rows") << " left out)";
    ctx.out << "\n";
    return 0;
}

}  // namespace paragon::shell
