// cli.cpp - the command table and the one error trap of the one-shot
// commands; see cli.h.
#include "cli.h"

#include <array>

#include "platform/failure.h"

namespace paragon::shell {

namespace {

const std::array<Command, 11> COMMANDS = {{
    {"status", "", 0, 0, "one status read, as one line (or one JSON object with --json)", runStatus,
     "paragon status --port /dev/ttyUSB0 --json"},
    {"set", "WHAT VALUE", 2, 2,
     "freq MHZ | mode NAME | filter KHZ | vfo A|B | split on|off | channel N,\n"
     "      then reads the status back",
     runSet, "paragon set freq 14.074 && paragon set mode USB"},
    {"memory read", "FILE", 1, 1, "reads all channels from the radio into the table file FILE", runMemoryRead,
     "paragon memory read station.mem"},
    {"memory load", "FILE", 1, 1, "loads the table file FILE into the radio (--since OLD: only what changed)",
     runMemoryLoad, "paragon memory load contest.mem --since station.mem"},
    {"memory show", "FILE", 1, 1, "prints the table file FILE as the display screen's table", runMemoryShow,
     "paragon memory show station.mem | less"},
    {"memory export", "FILE", 1, 1, "--csv: prints the table file FILE as CSV", runMemoryExport,
     "paragon memory export --csv station.mem > station.csv"},
    {"memory import", "CSV OUT", 2, 2, "--csv: makes the table file OUT from the CSV file CSV", runMemoryImport,
     "paragon memory import --csv station.csv station.mem"},
    {"ports", "", 0, 0, "lists the serial ports and whether each can be opened now", runPorts, "paragon ports"},
    {"audio-devices", "", 0, 0, "lists the sound cards' capture devices (for --audio) and whether each is free now",
     runAudioDevices, "paragon audio-devices"},
    {"serve", "", 0, 0,
     "shares the radio with the station's programs over the radio-control\n"
     "      network protocol (TCP, --listen, default 127.0.0.1:4532), until a signal;\n"
     "      with --web the browser remote beside it",
     runServe, "paragon serve --port /dev/ttyUSB0 --listen 127.0.0.1:4532 --web 0.0.0.0:8532"},
    {"web-token", "", 0, 0,
     "shows the browser remote's pairing token (--new: a new one, which\n"
     "      unpairs every browser)",
     runWebToken, "paragon web-token --new"},
}};

// "memory load" into its words, "status|memory read" into its modes.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> list;
    while (!text.empty()) {
        std::size_t at = text.find(separator);
        list.push_back(text.substr(0, at));
        // The last piece takes the rest of the text with it, which ends the loop. The pieces point
        // into the caller's text, so it must outlive them.
        text.remove_prefix(at == std::string_view::npos ? text.size() : at + 1);
    }
    return list;
}
std::vector<std::string_view> wordsOf(std::string_view words) { return splitAt(words, ' '); }

std::string commandList() {
    std::string list;
    for (const Command& c : COMMANDS) list += (list.empty() ? "" : ", ") + std::string(c.words);
    return list;
}

std::string usageLine(const Command& c) {
    std::string line = "paragon ";
    line += c.words;
    if (!c.arguments.empty()) {
        line += ' ';
        line += c.arguments;
    }
    return line;
}

bool takes(const OptionRow& option, std::string_view mode) {
    // An option row that lists no commands is taken in every mode, the full-screen program
    // included.
    if (option.commands.empty()) return true;
    for (std::string_view m : splitAt(option.commands, '|'))
        if (m == mode) return true;
    return false;
}

std::string modesOf(const OptionRow& option) {
    std::string modes(option.commands);
    for (std::size_t at; (at = modes.find('|')) != std::string::npos;) modes.replace(at, 1, ", ");
    // Runs after the bars are gone, so "status|-" is now "status, -" and the dash follows a blank.
    // That test also ends the loop: the hyphen of the inserted "full-screen" follows an l and is
    // left alone, where a plain search would go on replacing it forever.
    for (std::size_t at; (at = modes.find('-')) != std::string::npos && (at == 0 || modes[at - 1] == ' ');)
        modes.replace(at, 1, "the full-screen program");
    return modes;
}

}  // namespace

// There must be at least one word, and args must be another vector than words, since it is
// overwritten from it.
const Command& findCommand(const std::vector<std::string>& words, std::vector<std::string>& args) {
    const Command* best = nullptr;
    std::size_t bestLength = 0;
    for (const Command& c : COMMANDS) {
        auto own = wordsOf(c.words);
        // A row longer than the words cannot match, and one no longer than the best so far cannot
        // beat it, so the longest match wins in whatever order the rows stand.
        if (own.size() > words.size() || own.size() <= bestLength) continue;
        bool match = true;
        for (std::size_t i = 0; i < own.size(); ++i) match = match && words[i] == own[i];
        if (match) {
            best = &c;
            bestLength = own.size();
        }
    }
    if (best == nullptr) {
        // A group word alone ("memory") or with an unknown second word.
        std::string group = words.front();
        std::string next;
        for (const Command& c : COMMANDS) {
            auto own = wordsOf(c.words);
            // For "memory" this collects "read, load, show, export, import"; a word that starts no
            // group leaves it empty and gets the full command list instead.
            if (own.size() > 1 && own[0] == group) next += (next.empty() ? "" : ", ") + std::string(own[1]);
        }
        if (!next.empty())
            throw UsageError(words.size() > 1
                                 ? "unknown command '" + group + " " + words[1] + "' (" + group + " takes " + next + ")"
                                 : "'" + group + "' needs one of: " + next);
        throw UsageError("unknown command '" + group + "' (the commands are " + commandList() + ")");
    }
    // "memory load FILE" has two words of its own, so args becomes just FILE. It is set before the
    // count is checked, and so also when the error below is thrown.
    args.assign(words.begin() + static_cast<std::ptrdiff_t>(bestLength), words.end());
    const int n = static_cast<int>(args.size());
    if (n < best->minArgs || n > best->maxArgs)
        throw UsageError(std::string(n < best->minArgs ? "too few" : "too many") +
                         " arguments; usage: " + usageLine(*best));
    return *best;
}

void checkOptionsFor(const Command* command, const Options& options) {
    const std::string_view mode = command ? command->words : std::string_view("-");
    for (const std::string& name : options.given) {
        const OptionRow* option = findOption(name);
        if (option && !takes(*option, mode))
            throw UsageError("--" + name + " is for " + modesOf(*option) + ", not for " +
                             (command ? "'" + std::string(command->words) + "'" : "the full-screen program"));
    }
    // The audio goes to the pages alone: without them it would be opened
    // for nobody.
    if (options.audio && !options.web && (!command || command->words == "serve"))
        throw UsageError("--audio sends the radio's audio to the browser remote's pages: give --web too");
}

int runCommand(const Command& command, CommandContext& ctx) {
    try {
        return command.run(ctx);
    } catch (const CommandFailed& f) {
        ctx.err << "paragon: " << f.what() << "\n";
    } catch (const SettingRefused& f) {
        ctx.err << "paragon: " << f.what() << "\n";
        return 2;
    } catch (const platform::Failure& f) {
        // Files are read and written through cli_files, which names them; a
        // failure that reaches here came from the radio line.
        ctx.err << "paragon: radio" << (ctx.options.simulate ? "" : " on " + ctx.options.port) << ": " << f.what()
                << "\n";
        return exitStatusOf(radio::refusalOf(f));
    }
    return 1;
}

int exitStatusOf(radio::Refusal refusal) {
    switch (refusal) {
    // A value refused before the port is opened is bad usage (2) and never
    // gets here; one the radio cannot take now (split in memory operation)
    // is what the radio is, as is every other class: the radio failed.
    case radio::Refusal::INVALID:
    case radio::Refusal::BUSY:
    case radio::Refusal::NOT_TAKEN:
    case radio::Refusal::SILENT:
    case radio::Refusal::GONE: return 1;
    }
    return 1;
}

std::string commandHelp(const std::vector<std::string>& words) {
    std::string text;
    for (const Command& c : COMMANDS) {
        auto own = wordsOf(c.words);
        bool named = words.size() <= own.size();
        for (std::size_t i = 0; named && i < words.size(); ++i) named = words[i] == own[i];
        if (!named) continue;
        std::string summary(c.summary);
        for (std::size_t at; (at = summary.find("\n      ")) != std::string::npos;) summary.replace(at, 7, "\n  ");
        if (!text.empty()) text += '\n';
        text += "Usage: ";
        text += usageLine(c);
        text += " [OPTION]...\n  ";
        text += summary;
        text += '\n';
        text += "Options:\n";
        text +=
            optionLines([](const OptionRow& option, std::string_view mode) { return takes(option, mode); }, c.words);
        text += "Example:\n  " + std::string(c.example) + "\n";
    }
    if (text.empty()) {
        std::string named;
        for (const std::string& w : words) named += (named.empty() ? "" : " ") + w;
        throw UsageError("no command '" + named + "' to help with (the commands are " + commandList() + ")");
    }
    return text;
}

std::string helpText() {
    std::string text =
        "Usage: paragon [OPTION]...              the full-screen program\n"
        "       paragon COMMAND [ARGUMENT]... [OPTION]...\n"
        "Remote control for the PARAGON HF transceiver on a serial line.\n"
        "\n"
        "Commands (no terminal needed; exit status 0 done, 1 the radio or a file\n"
        "failed, 2 bad usage):\n";
    for (const Command& c : COMMANDS) text += "  " + usageLine(c) + "\n      " + std::string(c.summary) + "\n";
    text +=
        "\n'paragon help COMMAND' (or 'paragon COMMAND --help') shows a command's options and an\n"
        "example; 'paragon help memory' those of every memory command.\n\n";
    text += usageText();
    text +=
        "\nSettings: $XDG_CONFIG_HOME/paragon/paragon.conf (else ~/.config/paragon/paragon.conf),\n"
        "or the file of --config, one 'option = value' a line; the command line wins\n"
        "over it (--port there also over 'simulate = yes', --no-OPTION takes a line back).\n";
    return text;
}

}  // namespace paragon::shell
