// options.cpp - see options.h.
#include "options.h"

#include <algorithm>
#include <charconv>

#include "paragon_version.h"
#include "platform/ascii_case.h"

namespace paragon::shell {

namespace {

// Milliseconds: a whole number from 0 to one hour; anything else is refused.
std::chrono::milliseconds parseMilliseconds(std::string_view option, const std::string& value) {
    // Starts out of range, because from_chars leaves ms untouched when it finds no number.
    long long ms = -1;
    const char* first = value.data();
    const char* last = first + value.size();
    auto [ptr, ec] = std::from_chars(first, last, ms);
    // The whole value must be consumed: "250ms" stops at the m and is refused, as are a leading
    // blank or plus sign. A number too large for long long is reported through ec.
    if (value.empty() || ec != std::errc() || ptr != last || ms < 0 || ms > 3'600'000)
        throw UsageError("--" + std::string(option) + ": '" + value +
                         "' is not a number of milliseconds from 0 to 3600000");
    return std::chrono::milliseconds(ms);
}

void parseDrive(const std::string& value, std::array<std::string, 4>& drives) {
    if (value.size() < 3 || value[1] != '=')
        throw UsageError("--drive: '" + value + "' is not of the form L=DIRECTORY");
    const char letter = platform::asciiUpper(value[0]);
    if (letter < 'A' || letter > 'D')
        throw UsageError("--drive: the drive letter must be A, B, C or D, not '" + value.substr(0, 1) + "'");
    drives[letter - 'A'] = value.substr(2);
}

// [ADDR:]PORT; the address alone defaults to loopback, as the protocol has
// no authentication.
// "localhost" is taken as 127.0.0.1, the one name a service's settings are
// often written with; any other name is refused, as resolving it would make
// the address the server binds depend on the resolver of the day.
platform::ListenAddress parseListen(const std::string& value) {
    std::string text = value;
    if (auto colon = text.rfind(':'); colon != std::string::npos) {
        if (platform::asciiLower(text.substr(0, colon)) == "localhost") text = "127.0.0.1" + text.substr(colon);
    }
    auto a = platform::parseListenAddress(text);
    if (!a)
        throw UsageError("--listen: '" + value +
                         "' is not [ADDRESS:]PORT with a numeric address (or localhost) and a port 0..65535");
    return *a;
}

platform::Palette parsePalette(const std::string& value) {
    auto palette = platform::paletteNamed(value);
    if (!palette) throw UsageError("--palette: '" + value + "' is not a palette: legible or vga");
    return *palette;
}

// The browser's usual port, taken when an address is given alone.
constexpr std::string_view WEB_PORT = "8532";

// The browser remote's address, read as --listen's is; an address alone
// ("192.168.1.5", "localhost", "[::1]") gets the usual port, which a
// browser's address bar then needs no number for but that one. A number
// alone is a port, as for --listen.
platform::ListenAddress parseWeb(const std::string& value) {
    const bool bracketed = !value.empty() && value.front() == '[';
    const bool addressAlone =
        bracketed ? value.back() == ']'
                  : value.find(':') == std::string::npos && value.find_first_not_of("0123456789") != std::string::npos;
    try {
        if (addressAlone) return parseListen(value + ":" + std::string(WEB_PORT));
        return parseListen(value);
    } catch (const UsageError&) {
        throw UsageError("--web: '" + value +
                         "' is not [ADDRESS:]PORT with a numeric address (or localhost) and a port 0..65535");
    }
}

std::string yesNo(bool b) { return b ? "yes" : "no"; }
// A flag's value: "" on the command line, "1" or "0" from the settings file.
bool flagValue(const std::string& value) { return value != "0"; }

// The last argument completes the sentence of the error, as in "--image needs a file name".
std::string nonEmpty(std::string_view option, const std::string& value, std::string_view what) {
    if (value.empty()) throw UsageError("--" + std::string(option) + " needs " + std::string(what));
    return value;
}

// What --no-NAME leaves: the setting as if no line had set it, the default
// that Options itself holds.
template <auto setting>
void toDefault(Options& o) {
    o.*setting = Options{}.*setting;
}

const OptionRow OPTIONS[] = {
    {"port", "DEVICE", "serial device of the radio (default /dev/ttyS0)", true, "",
     [](Options& o, const std::string& v) { o.port = nonEmpty("port", v, "a device name"); },
     [](const Options& o) { return std::vector<std::string>{o.port}; }, toDefault<&Options::port>},
    {"simulate", "", "talk to the built-in simulated radio instead", true, "",
     [](Options& o, const std::string& v) { o.simulate = flagValue(v); },
     [](const Options& o) { return std::vector<std::string>{yesNo(o.simulate)}; }, toDefault<&Options::simulate>},
    {"pause", "MS", "length of the standard pause (default 1000)", true, "-|memory load|serve",
     [](Options& o, const std::string& v) { o.pause = parseMilliseconds("pause", v); },
     [](const Options& o) { return std::vector<std::string>{std::to_string(o.pause.count())}; }},
    {"reply-timeout", "MS", "longest wait for a byte from the radio, 0 waits for ever (default 2000)", true, "",
     [](Options& o, const std::string& v) { o.replyTimeout = parseMilliseconds("reply-timeout", v); },
     [](const Options& o) { return std::vector<std::string>{std::to_string(o.replyTimeout.count())}; }},
    {"image", "FILE", "screen image of the main screen (default paragon.bsv here, else the installed one)", true, "-",
     [](Options& o, const std::string& v) { o.image = nonEmpty("image", v, "a file name"); },
     [](const Options& o) { return std::vector<std::string>{o.image.value_or("paragon.bsv")}; },
     toDefault<&Options::image>},
    {"drive", "L=DIR", "drive letter A..D for memory-table files (default: all four are the current directory)", true,
     "-", [](Options& o, const std::string& v) { parseDrive(v, o.drives); },
     [](const Options& o) {
         std::vector<std::string> lines;
         for (int i = 0; i < 4; ++i) lines.push_back(std::string(1, static_cast<char>('A' + i)) + "=" + o.drives[i]);
         return lines;
     }},
    {"trace", "FILE", "append every exchange with the radio to FILE (times in ms since the start; see the README)",
     true, "", [](Options& o, const std::string& v) { o.trace = nonEmpty("trace", v, "a file name"); },
     [](const Options& o) { return std::vector<std::string>{o.trace.value_or("")}; }, toDefault<&Options::trace>},
    {"listen", "[ADDR:]PORT",
     "serve the radio-control network protocol there (default address 127.0.0.1; serve: 127.0.0.1:4532)", true,
     "-|serve", [](Options& o, const std::string& v) { o.listen = parseListen(v); },
     [](const Options& o) { return std::vector<std::string>{o.listen ? platform::addressText(*o.listen) : ""}; },
     toDefault<&Options::listen>},
    {"status-age", "MS", "answer a network client's get from a status read younger than this (default 1000)", true,
     "-|serve", [](Options& o, const std::string& v) { o.statusAge = parseMilliseconds("status-age", v); },
     [](const Options& o) { return std::vector<std::string>{std::to_string(o.statusAge.count())}; }},
    {"palette", "NAME", "colours of the full screen: legible (default), or vga for the PC's own", true, "-",
     [](Options& o, const std::string& v) { o.palette = parsePalette(v); },
     [](const Options& o) { return std::vector<std::string>{std::string(platform::paletteName(o.palette))}; },
     toDefault<&Options::palette>},
    {"web", "[ADDR:]PORT", "serve the browser remote there (default address 127.0.0.1, default port 8532)", true,
     "-|serve|web-token", [](Options& o, const std::string& v) { o.web = parseWeb(v); },
     [](const Options& o) { return std::vector<std::string>{o.web ? platform::addressText(*o.web) : ""}; },
     toDefault<&Options::web>},
    {"web-https", "", "serve the browser remote over HTTPS on loopback too (beyond loopback it always is)", true,
     "-|serve", [](Options& o, const std::string& v) { o.webHttps = flagValue(v); },
     [](const Options& o) { return std::vector<std::string>{yesNo(o.webHttps)}; }, toDefault<&Options::webHttps>},
    {"audio", "DEVICE",
     "capture the radio's receive audio from this ALSA device for the browser remote's pages (default, "
     "plughw:CARD=...,DEV=0; paragon audio-devices lists them); none: no audio",
     true, "-|serve", [](Options& o, const std::string& v) { o.audio = nonEmpty("audio", v, "a capture device name"); },
     [](const Options& o) { return std::vector<std::string>{o.audio.value_or("")}; }, toDefault<&Options::audio>},
    {"new", "", "web-token: make a new pairing token; every paired browser must pair again", false, "web-token",
     [](Options& o, const std::string&) { o.renewToken = true; }, nullptr},
    {"quiet", "", "no progress output from memory read and memory load", true, "memory read|memory load",
     [](Options& o, const std::string& v) { o.quiet = flagValue(v); },
     [](const Options& o) { return std::vector<std::string>{yesNo(o.quiet)}; }, toDefault<&Options::quiet>},
    {"json", "", "status and set: the status as one JSON object instead of the line", false, "status|set",
     [](Options& o, const std::string&) { o.json = true; }, nullptr},
    {"since", "OLD", "memory load: send only the channels that differ from the table file OLD", false, "memory load",
     [](Options& o, const std::string& v) { o.since = nonEmpty("since", v, "a file name"); }, nullptr},
    {"csv", "", "memory export and import: the CSV form", false, "memory export|memory import",
     [](Options& o, const std::string&) { o.csv = true; }, nullptr},
    {"skip-bad", "", "memory import: write the good rows even when some are bad", false, "memory import",
     [](Options& o, const std::string&) { o.skipBad = true; }, nullptr},
    {"config", "FILE",
     "read the settings from FILE, which must be there (default: ~/.config/paragon/paragon.conf, if there)", false, "",
     [](Options& o, const std::string& v) { o.config = nonEmpty("config", v, "a file name"); },
     [](const Options& o) { return std::vector<std::string>{o.config.value_or("")}; }},
    {"print-config", "", "show the settings in force and where each came from", false, "",
     [](Options& o, const std::string&) { o.printConfig = true; }, nullptr},
    {"help", "", "show this text", false, "", [](Options& o, const std::string&) { o.help = true; }, nullptr},
    {"version", "", "show the version", false, "", [](Options& o, const std::string&) { o.version = true; }, nullptr},
};

}  // namespace

// The name must match exactly, without dashes; abbreviations are not found. The pointer returned
// stays valid for the whole run, as the table is static.
const OptionRow* findOption(std::string_view name) {
    for (const OptionRow& option : OPTIONS)
        if (option.name == name) return &option;
    return nullptr;
}

std::string originKey(const OptionRow& option, const std::string& value) {
    if (option.name == "drive" && !value.empty()) return "drive " + std::string(1, platform::asciiUpper(value[0]));
    return std::string(option.name);
}

void applyOption(Options& options, const OptionRow& option, const std::string& value, const std::string& source) {
    // A bad value throws here, before the origin is recorded. Whichever source is applied last
    // determines the origin.
    option.apply(options, value);
    options.origin[originKey(option, value)] = source;
}

void applyArguments(Options& o, const std::vector<std::string>& args) {
    bool optionsEnded = false;
    // The radio as the command line names it: a device, or the simulated
    // radio (the last --simulate / --no-simulate counts).
    bool portNamed = false;
    std::optional<bool> simulateGiven;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.rfind("-", 0) != 0 || arg == "-") {
            o.words.push_back(arg);
            continue;
        }
        if (arg == "--") {  // every word after it is an argument, even one that begins with "-"
            optionsEnded = true;
            continue;
        }
        std::string name = arg == "-h" ? "help" : arg.rfind("--", 0) == 0 ? arg.substr(2) : "";
        std::string value;
        bool inlineValue = false;
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const OptionRow* option = name.empty() ? nullptr : findOption(name);
        bool turnedOff = false;  // --no-NAME
        if (option == nullptr && name.rfind("no-", 0) == 0) {
            option = findOption(name.substr(3));
            turnedOff = option != nullptr;
        }
        if (option == nullptr) throw UsageError("unknown option '" + arg + "'");
        if (turnedOff && option->unset == nullptr)
            throw UsageError("--" + name + ": --" + std::string(option->name) +
                             " cannot be turned off; give it a value instead");
        if (turnedOff || option->valueName.empty()) {
            if (inlineValue) throw UsageError("--" + name + " takes no value");
        } else if (!inlineValue) {
            if (i + 1 >= args.size()) throw UsageError("--" + name + " needs a value");
            value = args[++i];
        }
        if (turnedOff) {
            option->unset(o);
            o.origin[originKey(*option, value)] = "command line";
        } else {
            applyOption(o, *option, value, "command line");
        }
        o.given.emplace_back(option->name);
        if (option->name == "port") portNamed = !turnedOff;
        if (option->name == "simulate") simulateGiven = !turnedOff;
    }
    if (portNamed && simulateGiven == true) throw UsageError("--port and --simulate name two radios; give one of them");
    // A device named on the command line is the radio of this run, whatever
    // the settings file says.
    if (portNamed && !simulateGiven && o.simulate) {
        o.simulate = false;
        o.origin["simulate"] = "command line: --port";
    }
}

std::string settingOrigin(const Options& options, std::string_view name) {
    const auto from = options.origin.find(std::string(name));
    if (from == options.origin.end() || from->second.rfind("command line", 0) == 0) return "";
    return " (the " + std::string(name) + " setting of " + from->second + ")";
}

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    applyArguments(o, args);
    return o;
}

std::optional<std::string> configArgument(const std::vector<std::string>& args) { return parseOptions(args).config; }

std::string configText(const Options& options) {
    std::string text;
    for (const OptionRow& option : OPTIONS) {
        if (option.show == nullptr) continue;
        for (const std::string& value : option.show(options)) {
            auto from = options.origin.find(originKey(option, value));
            std::string origin = from == options.origin.end() ? "default" : from->second;
            // The simulated radio wins over a port of the settings file.
            if (option.name == "port" && options.simulate) origin += "; not used: simulate is on";
            text += std::string(option.name) + " =" + (value.empty() ? "" : " " + value) + "  (" + origin + ")\n";
        }
    }
    return text;
}

std::string usageText() {
    return "Options (before or after the subcommand's words):\n" +
           optionLines([](const OptionRow&, std::string_view) { return true; }, "");
}

std::string optionLines(bool (*shown)(const OptionRow& option, std::string_view mode), std::string_view mode) {
    constexpr std::size_t HELP_COLUMN = 24;
    constexpr std::size_t WIDTH = 79;
    std::string text;
    for (const OptionRow& option : OPTIONS) {
        if (!shown(option, mode)) continue;
        std::string line = option.unset ? "  --[no-]" : "  --";
        line += option.name;
        if (!option.valueName.empty()) {
            line += ' ';
            line += option.valueName;
        }
        line.resize(std::max(line.size() + 2, HELP_COLUMN), ' ');
        // The help text in words, carried over under its first line.
        std::string_view help = option.help;
        while (!help.empty()) {
            std::size_t blank = help.find(' ');
            std::string_view word = help.substr(0, blank);
            help.remove_prefix(blank == std::string_view::npos ? help.size() : blank + 1);
            if (line.size() + word.size() > WIDTH && line.size() > HELP_COLUMN) {
                text += line.substr(0, line.size() - 1) + "\n";  // without the blank after the last word
                line.assign(HELP_COLUMN, ' ');
            }
            line += std::string(word) + (help.empty() ? "" : " ");
        }
        text += line + "\n";
    }
    return text;
}

std::string versionText() {
    std::string text = "paragon ";
    text += VERSION_TEXT;
    text += '\n';
    return text;
}

}  // namespace paragon::shell
