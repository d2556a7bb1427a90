// cli_ports.cpp - `paragon ports` and `paragon audio-devices`: the serial
// ports and the sound cards' capture devices of this machine, and whether
// each can be opened now (see platform/port_survey.h and
// platform/audio_devices.h).
#include "cli.h"
#include "platform/audio_devices.h"
#include "platform/port_scan.h"

namespace paragon::shell {

int runPorts(CommandContext& ctx) {
    ctx.out << platform::portListText(platform::scanSerialPorts());
    return 0;
}

int runAudioDevices(CommandContext& ctx) {
    ctx.out << platform::captureListText(platform::scanCaptureDevices());
    return 0;
}

}  // namespace paragon::shell
