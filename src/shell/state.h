// state.h - one program instance: the state every subsystem owns, bundled,
// and the devices it runs on.
//
// Nothing here is global: a test builds as many independent instances as it
// likes, each from its own fakes. Each subsystem keeps the state it changes
// (decoded status in radio, the window stack in ui, the memory table in
// memory); the shell owns the bundle and hands every function only the
// pieces it needs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image_overlay.h"
#include "main_screen.h"
#include "memory/kept_table.h"
#include "memory/store.h"
#include "memory_screens/context.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/trace.h"
#include "radio/link.h"
#include "radio/status.h"
#include "ui/windows.h"

namespace paragon::shell {

// The devices of one instance; real ones in paragon_main, fakes in tests.
struct Devices {
    platform::Keyboard& keyboard;
    platform::Port& port;
    platform::Clock& clock;
    platform::Speaker& speaker;
    platform::Pauser& pauser;
    platform::FileSystem& files;
    platform::TraceSink* trace = nullptr;  // the wire trace (--trace); none: no trace
};

// The choices the command line can change.
struct Settings {
    std::chrono::milliseconds pause{1000};
    std::string screenImagePath = "paragon.bsv";
    memory::DriveMap drives;
    // Where the radio's memory table is kept from one run to the next (the
    // state directory's memory-table); "": nowhere.
    std::string keptTablePath;
    // With the browser remote on, what the W key shows: its address, the
    // pairing token as it is now, the certificate's fingerprint.
    std::function<std::vector<std::string>()> webPairing;
};

struct State {
    explicit State(platform::TextScreen& screen, const Devices& devices, const Settings& settings)
        : screen(screen),
          link(devices.port, screen, devices.pauser, settings.pause, devices.trace),
          kept(settings.keptTablePath.empty()
                   ? std::nullopt
                   : std::make_optional<memory::KeptTableFile>(devices.files, settings.keptTablePath)),
          memory(devices.clock, kept ? &*kept : nullptr) {}

    platform::TextScreen& screen;
    radio::Link link;         // the radio port and ACK_CHAR
    radio::Status status;     // the decoded status values
    ui::WindowStack windows;  // windowCount 0: no window open
    std::optional<memory::KeptTableFile> kept;
    // The program's one memory table, which the browser pages show too:
    // empty at start, or as the last run read or loaded it.
    memory::MemoryStore memory;
    std::int16_t VFO_RATE = 1;  // tuning steps per arrow press, 1..100
    ImageOverlay splitMark = makeSplitMark();
    ImageOverlay clientsField = makeClientsField();
    std::size_t networkClients = 0;  // as the network server last told

    // A silent radio must not lock the operator out: after the status read at
    // the top of a pass has failed, the next pass shows the last values with
    // a notice and waits for a key before it asks the radio again.
    bool radioSilent = false;
    // What the last failure said, or the silent radio's notice, until the
    // next key.
    ImageOverlay notice = makeNoticeRow();
};

}  // namespace paragon::shell
