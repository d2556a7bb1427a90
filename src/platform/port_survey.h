// port_survey.h - which serial ports this machine has and whether the
// program could use each now (`paragon ports`). Pure: the facts come from
// the scanner (port_scan.h), which reads them from /dev, sysfs and /proc;
// here they are judged and written out, so tests feed made-up facts.
//
// A port is listed when it is a USB serial adapter (/dev/ttyUSB*, with its
// /dev/serial/by-id names), a USB modem-class device (/dev/ttyACM*), or a
// /dev/ttyS* whose UART the kernel found (its sysfs type is not 0: most
// ttyS names have no hardware behind them).
//
// The survey does not open the ports: opening one raises its DTR and RTS
// lines, and some transmitters key up on those. Instead it tells from the
// facts: another process holds it open (/proc, or a UUCP lock file naming a
// live process) - busy; the user may not read and write it - not permitted,
// with the cure its mode bits give: the group to join where the group may
// read and write it (never root's), a new login where the user has joined
// it since this one began, udev's rule where only its owner may open it;
// else it can be opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace paragon::platform {

struct Holder {
    int pid = 0;
    std::string command;  // /proc/PID/comm, "" when unreadable
};
// "busy: held by pid 4242 (minicom), pid 17", for a port or a sound card.
std::string busyText(const std::vector<Holder>& holders);

struct DeviceFacts {
    std::string path;                    // /dev/ttyUSB0
    std::vector<std::string> byIdNames;  // /dev/serial/by-id/... leading to it
    std::string manufacturer;            // USB strings, "" when none
    std::string product;
    std::optional<int> uartType;  // ttyS: /sys/class/tty/NAME/type
    bool accessAllowed = true;    // read and write permitted to this user
    std::string group;            // the device's group ("dialout")
    std::vector<Holder> holders;  // processes that hold it open
    unsigned mode = 0660;         // its permission bits
    std::string owner = "root";
    bool groupNow = false;     // this process has the device's group
    bool groupListed = false;  // the group database lists this user in it (a new login has it)
};

// ttyS without hardware behind it is left out of the list.
bool worthListing(std::string_view path, std::optional<int> uartType);

// The pid a UUCP lock file names (ten ASCII digits, or a binary int as old
// programs wrote it); none when it names none.
std::optional<int> lockFilePid(std::string_view content);

enum class PortState { FREE, BUSY, NOT_PERMITTED };
PortState portState(const DeviceFacts& facts);

// The listing: one line per port (path, what it is, its state), then its
// by-id names indented under it; a line saying so when there is none.
std::string portListText(const std::vector<DeviceFacts>& ports);

}  // namespace paragon::platform
