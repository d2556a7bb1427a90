// table_text.h - the memory table as plain text (`paragon memory show`):
// the display screen's title, headings and channel lines, all 64 channels
// one after the other, without the paging. The rows are the ones the display
// screen writes (table_lines.h), so the columns are the screen's exactly (a
// tag longer than a zone pushes the rest right, a line past column 80 goes
// on in the next line, as there). Trailing blanks are cut; PC characters
// come out in UTF-8.
#pragma once

#include <string>

#include "table.h"

namespace paragon::memory {

std::string tableText(const MemoryTable& table);

}  // namespace paragon::memory
