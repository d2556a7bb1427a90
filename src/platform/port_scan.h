// port_scan.h - the facts about this machine's serial ports, gathered from
// /dev, /dev/serial/by-id, sysfs (/sys/class/tty), /proc/*/fd and the UUCP
// lock files, for the survey of port_survey.h. Nothing is opened but
// directories and small sysfs and /proc files.
#pragma once

#include <vector>

#include "port_survey.h"

namespace paragon::platform {

// The ports worth listing, in name order.
std::vector<DeviceFacts> scanSerialPorts();

}  // namespace paragon::platform
