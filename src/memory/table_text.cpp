// table_text.cpp - see table_text.h.
#include "table_text.h"

#include "display.h"
#include "platform/screen.h"
#include "radio/status_report.h"

namespace paragon::memory {

namespace {

std::string trimmedRow(const platform::TextScreen& screen, int row) {
    std::string text = screen.rowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return radio::pcTextToUtf8(text) + "\n";
}

}  // namespace

std::string tableText(const MemoryTable& table) {
    platform::TextScreen scratch;
    std::string text;
    writePageHeadings(scratch);
    for (int row = 1; row < scratch.cursorRow(); ++row) text += trimmedRow(scratch, row);
    for (int n = 0; n < CHANNELS; ++n) {
        // One channel line at a time from the top: even the longest texts a
        // file can hold (5 x 255 characters) fit the 25 rows.
        scratch.clear();
        writeChannelLine(scratch, table, n);
        for (int row = 1; row < scratch.cursorRow(); ++row) text += trimmedRow(scratch, row);
    }
    return text;
}

}  // namespace paragon::memory
