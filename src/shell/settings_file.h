// settings_file.h - paragon.conf, the settings a user keeps instead of typing
// them: one "key = value" per line, the keys the long option names
// (port, pause, reply-timeout, image, drive, ...), so every option the
// settings file may hold is read by the same option table and checked by the
// same rules as on the command line. The command line, applied after it,
// wins.
//
//     # my radio
//     port = /dev/serial/by-id/usb-FTDI_FT232R-if00-port0
//     pause = 600
//     drive = A=/home/me/radio
//     simulate = no
//
// Blank lines and lines that begin with "#" are skipped. Blanks around the
// key and the value do not count; a value in double quotes keeps its blanks.
// An option without a value on the command line (simulate, quiet) takes
// yes/no, true/false, on/off or 1/0. A key may stand more than once (drive
// for each letter); the last one wins. Every fault is a UsageError naming
// the file and the line.
#pragma once

#include <string>
#include <string_view>

#include "options.h"

namespace paragon::shell {

// Applies the settings of a file's text; fileName is for the messages.
void applySettingsText(Options& options, std::string_view text, const std::string& fileName);

}  // namespace paragon::shell
