// file_screens.cpp - the memory-table file's screens; see file_screens.h.
#include "file_screens.h"

#include <memory>
#include <optional>

#include "memory/channel_check.h"
#include "memory/file_format.h"
#include "memory/table_lines.h"
#include "platform/failure.h"
#include "ui/fields.h"
#include "ui/line_entry.h"

namespace paragon::memory {

namespace {

constexpr const char* DRIVE_PROMPT = "ENTER DRIVE LETTER (A-D)";
constexpr int DRIVE_ROW = 20;
constexpr int DRIVE_COL = 20;
constexpr int DRIVE_KEY_COL = 45;
constexpr const char* NAME_PROMPT = "ENTER FILENAME";
constexpr int NAME_ROW = 22;
constexpr int NAME_COL = 20;
constexpr const char* NOT_FOUND = "FILE NOT FOUND         ";
constexpr int PROGRESS_ROW = 20;
constexpr int PROGRESS_COL = 20;
constexpr const char* READING = "READING MEMORY CHANNEL ";
constexpr const char* WRITING = "WRITING MEMORY CHANNEL ";
constexpr int REFUSAL_ROW = 22;
constexpr const char* NOT_TAKEN = "THE FILE WAS NOT TAKEN; THE TABLE IS AS IT WAS";

std::string askDriveKey(MemoryContext& ctx) {
    platform::TextScreen& screen = ctx.ui.screen;
    screen.clear();
    screen.locate(DRIVE_ROW, DRIVE_COL);
    screen.print(DRIVE_PROMPT);
    screen.newLine();
    std::string key = ctx.ui.keyboard.readKey();
    screen.locate(DRIVE_ROW, DRIVE_KEY_COL);
    screen.print(key);
    screen.newLine();
    return key;
}

std::string askFileName(MemoryContext& ctx) {
    ctx.ui.screen.locate(NAME_ROW, NAME_COL);
    return ui::textField(ui::lineEntry(ctx.ui.screen, ctx.ui.keyboard, NAME_PROMPT, true));
}

void showProgress(platform::TextScreen& screen, const char* text, int n) {
    screen.locate(PROGRESS_ROW, PROGRESS_COL);
    screen.print(text + numberForm(n));
    screen.newLine();
}

}  // namespace

void readMemoryFile(MemoryContext& ctx) {
    platform::TextScreen& screen = ctx.ui.screen;
    std::string driveKey = askDriveKey(ctx);
    std::unique_ptr<platform::InputFile> in;
    while (!in) {
        std::string path = memoryFilePath(ctx.files, ctx.drives, driveKey, askFileName(ctx));
        try {
            in = ctx.files.openForReading(path);
        } catch (const platform::Failure& failure) {
            // The one failure handled here: a name typed wrong is asked for
            // again on the same drive. Everything else goes to the trap.
            if (failure.number() != platform::FILE_NOT_FOUND) throw;
            screen.locate(NAME_ROW, NAME_COL);
            screen.print(NOT_FOUND);
            screen.newLine();
            ctx.ui.link.standardPause();
            // The message covers only the start of a long name: the rest of
            // the row is cleared, so the prompt asked again shows no part of it.
            screen.locate(NAME_ROW, NAME_COL);
            screen.print(std::string(platform::TextScreen::COLS - NAME_COL + 1, ' '));
        }
    }
    screen.clear();
    // Read beside the table, so that a file holding a channel the radio
    // cannot take leaves the table as it was. A file that ends early still
    // gives the channels before that point, as they are judged the same way,
    // and its failure goes to the trap once the file is closed.
    MemoryTable incoming = ctx.store.table();
    std::optional<platform::Failure> failed;
    try {
        readTable(*in, incoming, [&screen](int n) { showProgress(screen, READING, n); });
    } catch (const platform::Failure& failure) {
        failed = failure;
    }
    in.reset();
    if (const std::optional<BadChannel> bad = firstBadChannel(incoming)) {
        screen.locate(REFUSAL_ROW, 1);
        screen.print("ERROR! channel " + std::to_string(bad->channel) + ", line " + std::to_string(bad->channel + 1) +
                     " of the file:");
        screen.newLine();
        screen.print(bad->problem);
        screen.newLine();
        screen.print(NOT_TAKEN);
        screen.newLine();
        ctx.ui.link.standardPause();
        return;
    }
    ctx.store.replaceTable(incoming);
    if (failed) throw *failed;
}

void writeMemoryFile(MemoryContext& ctx) {
    platform::TextScreen& screen = ctx.ui.screen;
    std::string driveKey = askDriveKey(ctx);
    std::string path = memoryFilePath(ctx.files, ctx.drives, driveKey, askFileName(ctx));
    // The new content goes to a temporary file that takes the name only on
    // commit: a full disk or a vanished directory leaves the old file whole.
    std::unique_ptr<platform::OutputFile> out = ctx.files.openForReplacing(path);
    screen.clear();
    writeTable(*out, ctx.store.table(), [&screen](int n) { showProgress(screen, WRITING, n); });
    out->commit();
}

}  // namespace paragon::memory
