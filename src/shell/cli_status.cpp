// cli_status.cpp - `paragon status` and `paragon set WHAT VALUE`.
//
// set does what the pop-ups do for the same choice: its words judged into
// an operation of the one vocabulary (radio/vocabulary.h), carried out by
// its one perform, confirmed by a fresh status read: when the radio's
// status then does not show it, that is the failure with what the status
// shows instead. A value the radio cannot take is bad usage (exit 2), and
// nothing is sent for it; what the line refuses is its class's exit status
// (exitStatusOf). On success the status read back is printed, as status
// prints it.
#include <array>
#include <charconv>

#include "cli.h"
#include "cli_radio.h"
#include "radio/status_report.h"
#include "radio/vocabulary.h"

namespace paragon::shell {

namespace {

struct Setter {
    std::string_view what;
    std::string_view values;  // for the usage error
    // The operation, or a UsageError before anything is sent.
    radio::Operation (*operation)(const std::string& value);
};

[[noreturn]] void bad(std::string_view what, const std::string& value, std::string_view values) {
    throw UsageError("set " + std::string(what) + ": '" + value + "' is not " + std::string(values));
}

std::int64_t hertzOf(const std::string& value) {
    auto hz = radio::parseMegahertz(value);
    if (!hz) bad("freq", value, "a frequency from 0.1 to 29.99999 MHz (e.g. 14.250)");
    if (const std::string problem = radio::frequencyProblem(*hz); !problem.empty())
        throw UsageError("set freq: " + problem);
    return *hz;
}

radio::Mode modeOf(const std::string& value) {
    auto mode = radio::modeFromName(value);
    if (!mode) bad("mode", value, "a mode: USB, LSB, CW, AM, FM, RTTY or TUNE");
    return *mode;
}

radio::Filter filterOf(const std::string& value) {
    auto filter = radio::parseFilter(value);
    if (!filter) bad("filter", value, "a filter: 6.0, 2.4, 1.8, .50 or .25 (kHz)");
    return *filter;
}

radio::Selection vfoOf(const std::string& value) {
    auto sel = radio::selectionFromName(value);
    if (!sel || (*sel != radio::Selection::VFO_A && *sel != radio::Selection::VFO_B)) bad("vfo", value, "A or B");
    return *sel;
}

bool splitOf(const std::string& value) {
    if (value == "on") return true;
    if (value != "off") bad("split", value, "on or off");
    return false;
}

int channelOf(const std::string& value) {
    int n = -1;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (value.empty() || ec != std::errc() || ptr != value.data() + value.size() || n < 0 ||
        n >= radio::MEMORY_CHANNELS)
        bad("channel", value, "a channel number from 0 to 63");
    return n;
}

const std::array<Setter, 6> SETTERS = {{
    {"freq", "MHZ", [](const std::string& v) -> radio::Operation { return radio::SetFrequency{hertzOf(v)}; }},
    {"mode", "USB|LSB|CW|AM|FM|RTTY|TUNE",
     [](const std::string& v) -> radio::Operation {
         return radio::SetMode{modeOf(v), std::nullopt};
     }},
    {"filter", "6.0|2.4|1.8|.50|.25",
     [](const std::string& v) -> radio::Operation { return radio::SetFilter{filterOf(v)}; }},
    {"vfo", "A|B", [](const std::string& v) -> radio::Operation { return radio::SelectVfo{vfoOf(v)}; }},
    {"split", "on|off", [](const std::string& v) -> radio::Operation { return radio::SetSplit{splitOf(v)}; }},
    {"channel", "0..63", [](const std::string& v) -> radio::Operation { return radio::SelectChannel{channelOf(v)}; }},
}};

void printStatus(CommandContext& ctx, const radio::Status& status) {
    ctx.out << (ctx.options.json ? radio::statusJson(status) : radio::statusLine(status)) << "\n";
}

}  // namespace

int runStatus(CommandContext& ctx) {
    RadioSession radio(ctx);
    radio::readCompleteStatus(radio.link(), radio.status());
    printStatus(ctx, radio.status());
    return 0;
}

int runSet(CommandContext& ctx) {
    const std::string& what = ctx.args[0];
    const std::string& value = ctx.args[1];
    const Setter* setter = nullptr;
    std::string known;
    for (const Setter& s : SETTERS) {
        if (s.what == what) setter = &s;
        known += (known.empty() ? "" : ", ") + std::string(s.what) + " " + std::string(s.values);
    }
    if (setter == nullptr) throw UsageError("set: '" + what + "' is nothing to set (set takes " + known + ")");
    // Before the port is opened: a typing error costs nothing.
    const radio::Operation operation = setter->operation(value);

    RadioSession radio(ctx);
    radio::perform(radio.link(), radio.status(), operation);  // a Failure: runCommand words it
    printStatus(ctx, radio.status());
    return 0;
}

}  // namespace paragon::shell
