// sim_main.cpp - paragon-sim: the simulated radio on a pseudo-terminal of
// its own, for `paragon --port PATH` and the end-to-end tests. It prints
// the line's path as its first line ("paragon-sim: radio on /dev/pts/7"),
// serves until SIGINT, SIGTERM or SIGHUP, and keeps its memory channels in
// a memory-table file when given one. With --audio it writes its
// receiver's audio to a FIFO (receiver_audio.h, platform/pcm_fifo.h).
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "channel_file.h"
#include "line.h"
#include "paragon_version.h"
#include "platform/calendar.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/pcm_fifo.h"
#include "platform/process.h"
#include "platform/pty.h"
#include "platform/pty_line.h"
#include "radio.h"
#include "receiver_audio.h"
#include "signalled_server.h"
#include "sim_options.h"

namespace {

using namespace paragon;

// Runs a simulated radio as a process of its own, from the command line to the exit status. The
// options choose the first channel set, which is copied into a radio served on a new
// pseudo-terminal until an ending signal. The radio's current channels go back to the file on
// request and once more after serving. Failures travel up to main, which turns them into a message
// and a status: 2 for bad usage, 1 for a platform failure.
sim::ChannelSet startingSet(const sim::SimProgramOptions& options, platform::FileSystem& files) {
    sim::ChannelSet fallback = options.emptyChannels ? sim::ChannelSet{} : sim::startingChannels();
    if (!options.channelsFile) return fallback;
    try {
        sim::ChannelTable table = sim::readChannelFile(files, *options.channelsFile);
        for (const std::string& problem : table.problems)
            std::cerr << "paragon-sim: " << *options.channelsFile << ": " << problem << "\n";
        return table.channels;
    } catch (const platform::Failure& f) {
        // Only a missing file may fall back. Any other failure ends the program before it serves,
        // so the save on exit cannot replace a file that could not be read.
        if (f.number() != platform::FILE_NOT_FOUND) throw;
        std::cerr << "paragon-sim: " << *options.channelsFile << " does not exist yet; it will be written on exit\n";
        return fallback;
    }
}

void save(const sim::SimProgramOptions& options, platform::FileSystem& files, const sim::Radio& radio) {
    if (options.channelsFile) sim::writeChannelFile(files, *options.channelsFile, radio.channels());
}

int run(const sim::SimProgramOptions& options) {
    platform::DiskFiles files;
    sim::ChannelSet channels = startingSet(options, files);

    sim::SignalledServer server;
    platform::PseudoTerminal pty;
    platform::PtyLine line(pty);
    std::optional<platform::PathLink> link;
    if (options.link) link.emplace(line.slavePath(), *options.link);

    platform::SystemCalendar calendar;
    sim::Radio radio(calendar, channels);
    sim::RadioLine radioLine(radio, options.faults);
    std::cout << "paragon-sim: radio on " << line.slavePath() << std::endl;

    // The receiver's audio is made on the writer's thread from what the
    // line last set: the one thing the two threads share.
    std::mutex tuning;
    sim::ReceiverAudio receiver;
    std::optional<platform::PcmFifoWriter> audio;
    if (options.audio) {
        auto retune = [&] {
            std::lock_guard lock(tuning);
            receiver.tune(sim::receptionOf(radio, radioLine.poweredOn()));
        };
        retune();
        radioLine.onChange = retune;
        audio.emplace(*options.audio, sim::AUDIO_RATE, [&](std::span<std::int16_t> chunk, auto at) {
            std::lock_guard lock(tuning);
            receiver.render(chunk, at);
        });
    }

    server.onPowerSwitched = [](bool on) {
        std::cerr << "paragon-sim: radio switched " << (on ? "on" : "off") << std::endl;
    };
    server.onSaveAsked = [&] { save(options, files, radio); };
    sim::Pacing pacing =
        sim::linePacing(options.pace, std::chrono::duration_cast<std::chrono::microseconds>(options.reaction));
    pacing.hold = std::chrono::duration_cast<std::chrono::microseconds>(options.replyHold);
    server.serve(line, radioLine, pacing);
    audio.reset();
    save(options, files, radio);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    sim::SimProgramOptions options;
    try {
        options = sim::parseSimOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const sim::SimUsageError& e) {
        std::cerr << "paragon-sim: " << e.what() << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << sim::simUsageText();
        return 0;
    }
    if (options.version) {
        std::cout << "paragon-sim " << paragon::VERSION_TEXT << "\n";
        return 0;
    }
    try {
        return run(options);
    } catch (const platform::Failure& f) {
        std::cerr << "paragon-sim: " << f.what() << " (error " << f.number() << ")\n";
        return 1;
    }
}
