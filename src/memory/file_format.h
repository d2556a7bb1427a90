// file_format.h - the memory-table file's format: the line a channel is
// written as, and the field reader that splits a file back into texts. Pure:
// bytes in, table out and back; the screens that ask for the file are in
// file_screens.h.
//
// The file is 64 lines, one per channel 00..63, each the five texts of the
// channel in double quotes, separated by commas, ended by CR LF:
//     " 1 4"," 2 5 0 0 0","NET    ","USB","2.4"<CR><LF>
// Nothing else is in it. Reading splits the bytes into 320 fields by the
// rules of FieldReader, which also reads files written by hand or by other
// programs (unquoted fields, blanks after a closing quote, bare LF ends).
#pragma once

#include <functional>
#include <string>

#include "platform/files.h"
#include "table.h"

namespace paragon::memory {

inline constexpr int FIELDS_PER_CHANNEL = 5;
inline constexpr std::size_t MAX_FIELD_LENGTH = 255;

// One channel's line, CR LF included.
std::string channelRecord(const MemoryChannel& channel);

// Splits a file into fields, one byte at a time:
//  - blanks before a field are skipped;
//  - a field that begins with a double quote runs to the next double quote
//    (commas, blanks and line ends inside belong to it); after the closing
//    quote everything up to the comma or line end is dropped;
//  - any other field runs up to the next comma, CR or LF;
//  - a CR and any LFs after it are one line end; a lone LF is one too;
//  - a field keeps at most its first 255 characters, the rest up to its end
//    is dropped, and reading goes on with the next field.
class FieldReader {
public:
    explicit FieldReader(platform::InputFile& file) : file_(file) {}
    // The next field; false when the file ends before a field begins.
    bool next(std::string& field);

private:
    int take();
    void skipLineFeeds();

    platform::InputFile& file_;
    int ahead_ = NOTHING_AHEAD;
    static constexpr int NOTHING_AHEAD = -2;
};

// Called after each channel has been written or read, with its number.
using ChannelDone = std::function<void(int n)>;

// Writes the 64 lines (the caller commits the file).
void writeTable(platform::OutputFile& out, const MemoryTable& table, const ChannelDone& done = {});
// Reads 320 fields into channels 0..63 in turn; a channel is replaced once
// all five of its fields are read. A file that ends early throws
// Failure(INPUT_PAST_END), with the channels before that point replaced.
void readTable(platform::InputFile& in, MemoryTable& table, const ChannelDone& done = {});
// The same from a reader, which stands after the 320th field afterwards.
void readTable(FieldReader& reader, MemoryTable& table, const ChannelDone& done = {});

}  // namespace paragon::memory
