// file.cpp - the memory-table file; see file.h.
#include "file.h"

#include <array>
#include <memory>

#include "display.h"
#include "platform/failure.h"
#include "ui/fields.h"
#include "ui/line_entry.h"

namespace paragon::memory {

namespace {

constexpr int END_OF_FILE = -1;
constexpr char QUOTE = '"';
constexpr char COMMA = ',';
constexpr char CR = '\r';
constexpr char LF = '\n';

// A quote, CR or LF inside a text would end its field early on reading and
// shift every later field of the file. The record stays readable with the
// nearest harmless character in their place: an apostrophe for a quote, a
// blank for a line end. Texts from the radio, the editor and a file read by
// this program never hold them; only a hand-made file can bring them in.
std::string safeText(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c == QUOTE) c = '\'';
        else if (c == CR || c == LF) c = ' ';
    }
    return out;
}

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

std::string channelRecord(const MemoryChannel& ch) {
    const std::array<const std::string*, FIELDS_PER_CHANNEL> fields = {
        &ch.mhzText, &ch.fractionText, &ch.alphaTag, &ch.modeText, &ch.filterText};
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += COMMA;
        line += QUOTE;
        line += safeText(*fields[i]);
        line += QUOTE;
    }
    line += CR;
    line += LF;
    return line;
}

int FieldReader::take() {
    if (ahead_ != NOTHING_AHEAD) {
        int c = ahead_;
        ahead_ = NOTHING_AHEAD;
        return c;
    }
    return file_.get();
}

void FieldReader::skipLineFeeds() {
    int c = take();
    while (c == LF) c = take();
    ahead_ = c;
}

bool FieldReader::next(std::string& field) {
    field.clear();
    auto keep = [&field](int c) {
        if (field.size() < MAX_FIELD_LENGTH) field.push_back(static_cast<char>(c));
    };
    int c = take();
    while (c == ' ') c = take();
    if (c == END_OF_FILE) return false;

    if (c == QUOTE) {
        for (c = take(); c != END_OF_FILE && c != QUOTE; c = take()) keep(c);
        if (c == END_OF_FILE) return true;
        // Only blanks and tabs belong here; whatever else stands before the
        // delimiter is dropped too, so the fields after it stay in place.
        for (c = take(); c != END_OF_FILE && c != COMMA && c != CR && c != LF; c = take()) {
        }
    } else {
        for (; c != END_OF_FILE && c != COMMA && c != CR && c != LF; c = take()) keep(c);
    }
    if (c == CR) skipLineFeeds();
    return true;
}

void writeTable(platform::OutputFile& out, const MemoryTable& table, const ChannelDone& done) {
    for (int n = 0; n < CHANNELS; ++n) {
        out.write(channelRecord(table.channel(n)));
        if (done) done(n);
    }
}

void readTable(platform::InputFile& in, MemoryTable& table, const ChannelDone& done) {
    FieldReader reader(in);
    for (int n = 0; n < CHANNELS; ++n) {
        std::array<std::string, FIELDS_PER_CHANNEL> f;
        for (std::string& text : f) {
            if (!reader.next(text))
                throw platform::Failure(platform::INPUT_PAST_END,
                                        "memory file ends within channel " + std::to_string(n));
        }
        // A channel only part of which is in the file keeps what it held.
        table.setChannel(n, MemoryChannel{f[0], f[1], f[2], f[3], f[4]});
        if (done) done(n);
    }
}

std::string memoryFilePath(platform::FileSystem& files, const DriveMap& drives,
                           std::string_view driveKey, const std::string& name) {
    int drive = -1;
    if (driveKey.size() == 1) {
        char c = driveKey[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c < 'A' + static_cast<int>(drives.directory.size())) drive = c - 'A';
    }
    if (drive < 0)
        throw platform::Failure(platform::DISK_NOT_READY, "no drive for the key pressed");
    if (name.empty()) throw platform::Failure(platform::BAD_FILE_NAME, "no file name typed");
    return files.pathInDirectory(drives.directory[static_cast<std::size_t>(drive)], name);
}

void readFileIntoTable(MemoryContext& ctx) {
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
        }
    }
    screen.clear();
    // A failure while reading leaves through the unique_ptr, which closes
    // the file before the trap takes over.
    readTable(*in, ctx.table, [&screen](int n) { showProgress(screen, READING, n); });
    in.reset();
}

void readMemoryFile(MemoryContext& ctx) {
    readFileIntoTable(ctx);
    memoryMenuScreen(ctx);
}

void writeMemoryFile(MemoryContext& ctx) {
    platform::TextScreen& screen = ctx.ui.screen;
    std::string driveKey = askDriveKey(ctx);
    std::string path = memoryFilePath(ctx.files, ctx.drives, driveKey, askFileName(ctx));
    // The new content goes to a temporary file that takes the name only on
    // commit: a full disk or a vanished directory leaves the old file whole.
    std::unique_ptr<platform::OutputFile> out = ctx.files.openForReplacing(path);
    screen.clear();
    writeTable(*out, ctx.table, [&screen](int n) { showProgress(screen, WRITING, n); });
    out->commit();
}

}  // namespace paragon::memory
