// windows.cpp - the window stack: colours, opening, closing and writing into
// the newest window; see windows.h.
#include "windows.h"

#include <algorithm>
#include <span>

#include "kit.h"

namespace paragon::ui {

namespace {

constexpr std::string_view TOO_MANY_WINDOWS = "TOO MANY WINDOWS!";
constexpr std::string_view NO_WINDOW_TO_CLOSE = "IDX = 0";

void reportAtCursor(platform::TextScreen& screen, std::string_view text) {
    screen.print(text);
    screen.newLine();
}

}  // namespace

int saveReservation(int height, int width) { return (std::max(width, 0) + 2) * (std::max(height, 0) + 1) * 2 + 1; }

bool openWindow(platform::TextScreen& screen, WindowStack& windows, const WindowLayout& layout) {
    int start = 0;
    if (windows.windowCount > 0) {
        const WindowRecord& below = windows.records[windows.windowCount];
        start = below.saveStart + saveReservation(below.height, below.width);
    }
    const int reservation = saveReservation(layout.height, layout.width);
    // A window that would save cells past the end of the save area is
    // refused like a 31st window: the operator sees the same message and the
    // cells of the open windows stay intact.
    if (windows.windowCount >= MAX_WINDOWS || start + reservation > SAVE_AREA_CELLS) {
        reportAtCursor(screen, TOO_MANY_WINDOWS);
        return false;
    }

    WindowRecord& record = windows.records[++windows.windowCount];
    record.topRow = layout.topRow;
    record.height = layout.height;
    record.leftColumn = layout.leftColumn;
    record.width = layout.width;
    record.textAttr = layout.textAttr;
    record.shadowType = layout.shadowType;
    record.cursorRow = screen.cursorRow();
    record.cursorColumn = screen.cursorCol();
    record.saveStart = start;

    drawWindow(screen, layout, std::span(windows.saveArea).subspan(start, reservation));
    return true;
}

void closeWindow(platform::TextScreen& screen, WindowStack& windows) {
    if (windows.windowCount <= 0) {
        reportAtCursor(screen, NO_WINDOW_TO_CLOSE);
        return;
    }
    const WindowRecord& record = windows.records[windows.windowCount];
    restoreArea(screen, record.topRow, record.leftColumn, record.height, record.width, record.shadowType,
                std::span<const platform::Cell>(windows.saveArea)
                    .subspan(record.saveStart, saveReservation(record.height, record.width)));
    --windows.windowCount;
    screen.locate(record.cursorRow, record.cursorColumn);
}

void writeInWindow(platform::TextScreen& screen, const WindowStack& windows, int rowOffset, int columnOffset,
                   std::string_view text) {
    if (windows.windowCount <= 0) return;  // no window of the caller's to write into
    const WindowRecord& record = windows.records[windows.windowCount];
    fastWrite(screen, record.topRow + rowOffset, record.leftColumn + columnOffset, text, record.textAttr);
}

}  // namespace paragon::ui
