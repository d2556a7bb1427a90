// sim_options.cpp - see sim_options.h.
#include "sim_options.h"

#include <charconv>

namespace paragon::sim {

namespace {

struct FaultName {
    std::string_view name;
    FaultKind kind;
    int defaultCount;
};
// Silence lasts until the radio is switched off and on again, unless counted;
// so does each of the radio's quirks, which describe the radio, not one
// exchange.
constexpr FaultName FAULT_NAMES[] = {
    {"wrong-ack", FaultKind::WRONG_ACK, 1},
    {"extra-ack", FaultKind::EXTRA_ACK, 1},
    {"silent", FaultKind::SILENCE, 0},
    {"garble", FaultKind::GARBLED_FRAME, 1},
    {"short-frame", FaultKind::SHORT_FRAME, 1},
    {"noise", FaultKind::NOISE, 1},
    {"ignore", FaultKind::IGNORED, 1},
    {"timeout", FaultKind::TIME_OUT, 0},
    {"tune-toggles", FaultKind::TUNE_TOGGLES, 0},
    {"clear-leaves-memory", FaultKind::CLEAR_LEAVES_MEMORY, 0},
    {"skip-locked", FaultKind::SKIPS_LOCKED, 0},
};

std::string faultKinds() {
    std::string names;
    for (const FaultName& n : FAULT_NAMES) {
        if (!names.empty()) names += ", ";
        names += n.name;
    }
    return names;
}

// Gives at least one part, even for empty text, so parts[0] can be read unchecked. Empty fields
// are kept: "silent:3:" gives "silent", "3" and "". The parts are views into the caller's text,
// which must outlive them.
std::vector<std::string_view> split(std::string_view s, char by) {
    std::vector<std::string_view> parts;
    for (;;) {
        auto at = s.find(by);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

int number(std::string_view text, int least, std::string_view what) {
    int value = 0;
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so the end check refuses "12x";
    // empty text, a leading blank or plus sign, and overflow fail too. A minus sign parses, but
    // the result then falls below least, which is 0 or 1 for the callers here.
    if (err != std::errc{} || end != text.data() + text.size() || value < least)
        throw SimUsageError(std::string(what) + " must be a whole number from " + std::to_string(least) + ": \"" +
                            std::string(text) + "\"");
    return value;
}

}  // namespace

Fault parseFault(std::string_view text) {
    auto parts = split(text, ':');
    const FaultName* name = nullptr;
    for (const FaultName& n : FAULT_NAMES)
        if (n.name == parts[0]) name = &n;
    if (!name || parts.size() < 2 || parts.size() > 4)
        throw SimUsageError("--fault wants KIND:AT[:COUNT[:VALUE]] with KIND one of " + faultKinds() + ": \"" +
                            std::string(text) + "\"");
    Fault f;
    f.kind = name->kind;
    f.at = number(parts[1], 1, "the exchange of a fault");
    f.count = parts.size() > 2 ? number(parts[2], 0, "the count of a fault") : name->defaultCount;
    if (parts.size() > 3) {
        if (f.kind == FaultKind::WRONG_ACK && parts[3].size() == 1)
            f.byte = parts[3][0];
        else if (f.kind == FaultKind::SHORT_FRAME)
            f.length = number(parts[3], 0, "the length of a short frame");
        else if (f.kind == FaultKind::NOISE)
            f.length = number(parts[3], 0, "the length of the noise");
        else
            throw SimUsageError("a value is for wrong-ack (one character), short-frame or noise (a length): \"" +
                                std::string(text) + "\"");
    }
    return f;
}

SimProgramOptions parseSimOptions(const std::vector<std::string>& args) {
    SimProgramOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            inlineValue = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
        }
        auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= args.size()) throw SimUsageError(arg + " needs a value");
            return args[++i];
        };
        auto flag = [&] {
            if (inlineValue) throw SimUsageError(arg + " takes no value");
        };
        if (arg == "--channels") {
            o.channelsFile = value();
        } else if (arg == "--empty") {
            flag();
            o.emptyChannels = true;
        } else if (arg == "--link") {
            o.link = value();
        } else if (arg == "--no-pace") {
            flag();
            o.pace = false;
        } else if (arg == "--reaction") {
            o.reaction = std::chrono::milliseconds(number(value(), 0, "--reaction"));
        } else if (arg == "--reply-hold") {
            o.replyHold = std::chrono::milliseconds(number(value(), 0, "--reply-hold"));
        } else if (arg == "--audio") {
            o.audio = value();
            if (o.audio->empty()) throw SimUsageError("--audio needs the path of a FIFO");
        } else if (arg == "--fault") {
            o.faults.push_back(parseFault(value()));
        } else if (arg == "--help" || arg == "-h") {
            flag();
            o.help = true;
        } else if (arg == "--version") {
            flag();
            o.version = true;
        } else {
            throw SimUsageError("unknown option \"" + args[i] + "\" (--help lists them)");
        }
    }
    return o;
}

std::string simUsageText() {
    return "usage: paragon-sim [options]\n"
           "A simulated PARAGON radio on a pseudo-terminal. It prints the terminal's path;\n"
           "connect the program to it with: paragon --port PATH\n"
           "\n"
           "  --channels FILE   start from the memory channels of a memory-table file and\n"
           "                    save them there on exit and on SIGUSR2 (a missing file\n"
           "                    is made, from the channels the radio starts with)\n"
           "  --empty           start with every memory channel empty (with --channels:\n"
           "                    when the file is missing)\n"
           "  --link PATH       also make PATH a symbolic link to the terminal\n"
           "  --no-pace         answer at once instead of at the 1200 baud line rate\n"
           "  --reaction MS     wait MS milliseconds before each answer (default 0)\n"
           "  --reply-hold MS   hold the answer bytes as a USB adapter without low\n"
           "                    latency does: each batch passed on MS milliseconds\n"
           "                    after its first byte (16 is usual; default 0)\n"
           "  --audio FIFO      write the receiver's audio to the FIFO in real time while\n"
           "                    a reader has it open: raw 16-bit little-endian mono at\n"
           "                    48000 Hz (noise, carriers, CW beacons and time stations\n"
           "                    on the bands, heard as the dial, mode and filter give)\n"
           "  --fault FAULT     a fault, KIND:AT[:COUNT[:VALUE]], repeatable; AT counts\n"
           "                    from 1, COUNT 0 means for ever:\n"
           "                      wrong-ack:K[:N[:C]]    commands K.. answered C (\"N\")\n"
           "                      extra-ack:K[:N]        commands K.. answered \"A\" twice\n"
           "                      silent:K[:N]           exchanges K.. not answered (for ever)\n"
           "                      garble:K[:N]           status frames K.. random bytes\n"
           "                      short-frame:K[:N[:L]]  status frames K.. cut to L bytes (20)\n"
           "                      noise:K[:N[:L]]        exchanges K.. followed by L random bytes (20)\n"
           "                      ignore:K[:N]           commands K.. answered \"A\" but not carried out\n"
           "                    and the radio's quirks, ways a real radio might differ\n"
           "                    where its manual is silent (for ever unless counted):\n"
           "                      timeout:K[:N]          status requests K.. first end an entry or\n"
           "                                             an \"X\" left open, as a time-out would\n"
           "                      tune-toggles:K[:N]     commands K..: \"A\" on a memory channel\n"
           "                                             goes back to the VFO\n"
           "                      clear-leaves-memory:K[:N]\n"
           "                                             commands K..: \"=\" goes back to the VFO\n"
           "                      skip-locked:K[:N]      commands K..: \"[\" and \"]\" pass over\n"
           "                                             locked-out channels\n"
           "  --help            this text\n"
           "  --version         the version, paragon's\n"
           "\n"
           "Signals: SIGUSR1 switches the radio off and on again; SIGUSR2 saves the\n"
           "channels; SIGINT, SIGTERM and SIGHUP save them and end the radio.\n"
           "A pseudo-terminal has no framing or parity errors, so none can be simulated.\n";
}

}  // namespace paragon::sim
