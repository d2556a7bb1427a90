// port_survey.cpp - see port_survey.h.
#include "port_survey.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace paragon::platform {

namespace {

// A string shorter than the prefix simply compares unequal, because substr cuts the count to what
// is there.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The kernel's serial port types (include/uapi/linux/serial.h) most often met.
constexpr std::array<std::string_view, 9> UART_NAMES = {"unknown", "8250",  "16450",   "16550", "16550A",
                                                        "Cirrus",  "16650", "16650V2", "16750"};

// The sources are tried from the most telling to the least: the USB strings, then the UART type,
// then the path alone. The joining space appears only when a manufacturer precedes the product.
std::string description(const DeviceFacts& f) {
    std::string d = f.manufacturer;
    if (!f.product.empty()) d += (d.empty() ? "" : " ") + f.product;
    if (d.empty() && f.uartType) {
        const int t = *f.uartType;
        // The range is tested before the cast, so a negative or unlisted type is never used as an
        // index: type 4 gives "16550A UART", type 9 gives "UART type 9".
        d = t >= 0 && t < static_cast<int>(UART_NAMES.size())
                ? std::string(UART_NAMES[static_cast<std::size_t>(t)]) + " UART"
                : "UART type " + std::to_string(t);
    }
    if (d.empty()) d = startsWith(f.path, "/dev/ttyACM") ? "USB modem-class device" : "serial port";
    return d;
}

std::string modeText(const DeviceFacts& f) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", f.mode & 07777);
    return f.owner + ":" + f.group + " " + octal;
}

// Read and write, as the program opens the port.
constexpr unsigned GROUP_RW = 060;

std::string notPermittedText(const DeviceFacts& f) {
    const std::string group = f.group.empty() ? "dialout" : f.group;
    // Joining root's group would be giving away the machine, whatever it
    // opened: never the cure.
    if ((f.mode & GROUP_RW) == GROUP_RW && group != "root") {
        if (f.groupListed && !f.groupNow)
            return "not permitted yet: this user joined the group " + group +
                   " after this login began; log in again (or run `newgrp " + group + "`)";
        if (!f.groupNow)
            return "not permitted: join the group " + group + " (sudo adduser $USER " + group + "), then log in again";
        return "not permitted (" + modeText(f) + "), though this user is in the group " + group +
               ": something beside the mode bits refuses it (an ACL, a security module)";
    }
    const std::string who = f.owner == "root" ? "root" : "the user " + f.owner;
    return "not permitted: only " + who + " may open it (" + modeText(f) +
           "); give it the group dialout with a udev rule such as SUBSYSTEM==\"tty\", KERNEL==\"" +
           f.path.substr(f.path.rfind('/') + 1) +
           "\", GROUP=\"dialout\", MODE=\"0660\" in /etc/udev/rules.d/, then `sudo udevadm trigger`";
}

std::string stateText(const DeviceFacts& f) {
    switch (portState(f)) {
    case PortState::BUSY: return busyText(f.holders);
    case PortState::NOT_PERMITTED: return notPermittedText(f);
    case PortState::FREE: break;
    }
    return "can be opened";
}

}  // namespace

std::string busyText(const std::vector<Holder>& holders) {
    std::string s = "busy: held by";
    for (std::size_t i = 0; i < holders.size(); ++i) {
        s += (i ? ", pid " : " pid ") + std::to_string(holders[i].pid);
        if (!holders[i].command.empty()) s += " (" + holders[i].command + ")";
    }
    return s;
}

bool worthListing(std::string_view path, std::optional<int> uartType) {
    if (startsWith(path, "/dev/ttyUSB") || startsWith(path, "/dev/ttyACM")) return true;
    // A ttyS whose type could not be learned is left out just like one of type 0.
    if (startsWith(path, "/dev/ttyS")) return uartType.has_value() && *uartType != 0;
    return false;
}

std::optional<int> lockFilePid(std::string_view content) {
    std::string_view digits = content;
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    while (!digits.empty() && (digits.back() == '\n' || digits.back() == ' ')) digits.remove_suffix(1);
    // At most ten digits, so the sum below stays within a long long and the int range can be
    // tested afterwards.
    if (!digits.empty() && digits.size() <= 10) {
        long long pid = 0;
        bool allDigits = true;
        for (char c : digits) {
            if (c < '0' || c > '9')
                allDigits = false;
            else
                pid = pid * 10 + (c - '0');
        }
        // Text made only of digits is settled here, even when it names no usable pid: "0000000000"
        // gives none, and "1234" is not read again as a four-byte binary int.
        if (allDigits) return pid > 0 && pid <= 0x7fffffff ? std::optional<int>(static_cast<int>(pid)) : std::nullopt;
    }
    // The untrimmed content is measured, since a byte of a binary pid may happen to equal a space
    // or a newline.
    if (content.size() == sizeof(int)) {  // the binary form of old UUCP programs
        int pid = 0;
        std::memcpy(&pid, content.data(), sizeof pid);
        if (pid > 0) return pid;
    }
    return std::nullopt;
}

// Holders are judged first, so a port that is both held and forbidden to the user is reported as
// busy.
PortState portState(const DeviceFacts& f) {
    if (!f.holders.empty()) return PortState::BUSY;
    if (!f.accessAllowed) return PortState::NOT_PERMITTED;
    return PortState::FREE;
}

std::string portListText(const std::vector<DeviceFacts>& ports) {
    if (ports.empty())
        return "no serial ports found (looked for /dev/ttyUSB*, /dev/ttyACM* and the /dev/ttyS* with a UART)\n";
    std::size_t width = 0;
    for (const DeviceFacts& f : ports) width = std::max(width, f.path.size());
    std::string text;
    for (const DeviceFacts& f : ports) {
        std::string line = f.path;
        // Pads to the longest path plus two, so the descriptions line up: with /dev/ttyS0 and
        // /dev/ttyUSB0 the width is 12 and both are filled to 14.
        line.resize(width + 2, ' ');
        text += line + description(f) + ": " + stateText(f) + "\n";
        for (const std::string& name : f.byIdNames) text += "    " + name + "\n";
    }
    return text;
}

}  // namespace paragon::platform
