// port_scan.h - the facts about this machine's serial ports, gathered from
// /dev, /dev/serial/by-id, sysfs (/sys/class/tty), /proc/*/fd and the UUCP
// lock files, for the survey of port_survey.h. Nothing is opened but
// directories and small sysfs and /proc files.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "port_survey.h"

namespace paragon::platform {

// The ports worth listing, in name order.
std::vector<DeviceFacts> scanSerialPorts();

// Every device node whose path begins with the prefix ("/dev/tty",
// "/dev/snd/pcm") that another process holds open, with the processes; the
// sound cards' capture devices are judged by it too.
std::map<std::string, std::vector<Holder>> openDeviceNodes(std::string_view prefix);

}  // namespace paragon::platform
