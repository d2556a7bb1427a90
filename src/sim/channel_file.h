// channel_file.h - the radio's memory channels as a memory-table file, the
// text file the program saves its table in: 64 lines, one per channel,
// each of five double-quoted fields (whole MHz and the five digits after
// the point in spaced digit form, the alpha tag, the mode, the filter)
// separated by commas and ended by carriage return and line feed. An empty
// channel is five empty fields. The radio writes a channel the way the
// program would read it back from the radio: " 1 4", " 2 5 0 0 0", the tag
// with its 7 characters, "USB", "2.4"; so a file saved by the program after
// reading the radio and a file saved by the radio match byte for byte.
//
// Reading follows the program's field rules (blanks before a field skipped,
// a quoted text up to the next quote, an unquoted one up to a comma or line
// end, at most 255 characters). A channel is empty when its filter field is;
// a channel whose frequency, mode or filter the radio cannot hold is left
// empty and reported, as is a file that ends before 64 channels. Tag letters
// are taken in upper case and characters the radio's tag keys cannot type
// become blanks. Lock-outs are not part of the file: a read channel is not
// locked out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "radio.h"

namespace paragon::sim {

struct ChannelTable {
    ChannelSet channels{};
    std::vector<std::string> problems;  // one line each, naming the channel
    bool complete = true;               // false: the file ends before its 320th field
};

std::string formatChannelTable(const ChannelSet& channels);
ChannelTable parseChannelTable(std::string_view content);

// Through the file system; failures are the file system's (Failure).
ChannelTable readChannelFile(platform::FileSystem& files, const std::string& path);
// Replaces the file as a whole: a failure leaves the old file as it was.
void writeChannelFile(platform::FileSystem& files, const std::string& path, const ChannelSet& channels);

}  // namespace paragon::sim
