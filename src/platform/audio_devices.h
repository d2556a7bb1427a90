// audio_devices.h - which sound cards can capture the radio's audio, and
// whether each is free now (`paragon audio-devices`). The listing is pure:
// the scanner gathers the facts from ALSA's card list, /proc/asound and
// /proc/*/fd, and tests feed made-up ones. As for the serial ports nothing
// is opened: an open would take a card from the program that uses it, and
// a file source (a FIFO behind ALSA's file plugin) would wait for a writer.
#pragma once

#include <string>
#include <vector>

#include "port_survey.h"

namespace paragon::platform {

struct CaptureFacts {
    // The name to give --audio: "plughw:CARD=CODEC,DEV=0" for a card's
    // device, or a name of ALSA's configuration ("default", "pulse").
    std::string name;
    std::string description;      // "USB Audio CODEC: USB Audio", "" when none
    bool hardware = false;        // a card's device, whose state is known
    bool open = false;            // hardware: its substream is not closed
    std::vector<Holder> holders;  // hardware: the processes that hold it
};

// One line per device: its name, what it is, and for a card's device
// whether it can be opened now; then the configured names. A line saying
// so when there is none.
std::string captureListText(const std::vector<CaptureFacts>& devices);

// The cards' capture devices in card order, then ALSA's configured names
// that capture.
std::vector<CaptureFacts> scanCaptureDevices();

}  // namespace paragon::platform
