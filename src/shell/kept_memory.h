// kept_memory.h - where the full screen and `paragon serve` keep the radio's
// memory table from one run to the next (memory/kept_table.h): the file
// memory-table in the state directory (platform/install_paths.h), beside the
// pairing token and the server's log.
#pragma once

#include <ostream>
#include <string>

namespace paragon::shell {

// The kept table's path, its directory made as needed; "" when there is no
// state directory to use (platform::stateDirectoryToUse) or it cannot be
// made, which err is told once: the program runs on, keeping nothing.
std::string keptTablePath(std::ostream& err);

}  // namespace paragon::shell
