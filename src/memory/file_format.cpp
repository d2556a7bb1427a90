// file_format.cpp - the memory-table file's format; see file_format.h.
#include "file_format.h"

#include <array>

#include "platform/failure.h"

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
        if (c == QUOTE)
            c = '\'';
        else if (c == CR || c == LF)
            c = ' ';
    }
    return out;
}

}  // namespace

std::string channelRecord(const MemoryChannel& ch) {
    const std::array<const std::string*, FIELDS_PER_CHANNEL> fields = {&ch.mhzText, &ch.fractionText, &ch.alphaTag,
                                                                       &ch.modeText, &ch.filterText};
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
    readTable(reader, table, done);
}

void readTable(FieldReader& reader, MemoryTable& table, const ChannelDone& done) {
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

}  // namespace paragon::memory
