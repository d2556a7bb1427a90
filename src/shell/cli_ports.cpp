// cli_ports.cpp - `paragon ports`: the serial ports of this machine, and
// whether each can be opened now (see platform/port_survey.h).
#include "cli.h"
#include "platform/port_scan.h"

namespace paragon::shell {

int runPorts(CommandContext& ctx) {
    ctx.out << platform::portListText(platform::scanSerialPorts());
    return 0;
}

}  // namespace paragon::shell
