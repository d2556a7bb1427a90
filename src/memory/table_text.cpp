// table_text.cpp - see table_text.h.
#include "table_text.h"

#include "radio/status_report.h"
#include "table_lines.h"

namespace paragon::memory {

namespace {

std::string trimmed(std::string row) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return radio::pcTextToUtf8(row) + "\n";
}

}  // namespace

std::string tableText(const MemoryTable& table) {
    std::string text;
    for (const std::string& row : pageHeadingRows()) text += trimmed(row);
    for (int n = 0; n < CHANNELS; ++n)
        for (const std::string& row : channelLineRows(table, n)) text += trimmed(row);
    return text;
}

}  // namespace paragon::memory
