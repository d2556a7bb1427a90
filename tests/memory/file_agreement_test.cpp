// The program's memory-file reader and the simulated radio's channel-file
// reader read one file format; over every file of the memory-file fuzz
// corpus they must agree: both take the whole file, with the same channels,
// or both refuse it as ending too early.
//
// "The same channels" is judged the way the radio holds a channel: where the
// program read a channel (its filter text not empty), the radio holds the
// same frequency, mode, filter and tag (upper case, blanks for what its tag
// keys cannot type), or it left that channel empty because it cannot hold
// those texts (a mode or filter it does not have, a frequency outside its
// range or not one at all). Where the program read an empty channel, so did
// the radio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "memory/file_format.h"
#include "memory/table.h"
#include "platform/ascii_case.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "sim/channel_file.h"
#include "sim/radio.h"

namespace paragon {
namespace {

namespace fs = std::filesystem;

std::optional<memory::MemoryTable> programReads(const fs::path& path) {
    platform::DiskFiles disk;
    auto in = disk.openForReading(path.string());
    memory::MemoryTable table;
    try {
        memory::readTable(*in, table);
    } catch (const platform::Failure& f) {
        EXPECT_EQ(f.number(), platform::INPUT_PAST_END) << f.what();
        return std::nullopt;
    }
    return table;
}

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string withoutBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// The channel the radio makes of the program's texts; nullopt when it
// cannot hold them.
std::optional<sim::Channel> asTheRadioHoldsIt(const memory::MemoryChannel& c) {
    const std::string mhz = withoutBlanks(c.mhzText);
    std::string fraction = withoutBlanks(c.fractionText);
    auto digits = [](const std::string& s) {
        return std::all_of(s.begin(), s.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
    };
    if (mhz.empty() || mhz.size() > 2 || fraction.size() > 5 || !digits(mhz) || !digits(fraction)) return std::nullopt;
    fraction.resize(5, '0');
    const sim::Frequency frequency = std::stol(mhz) * 100000 + std::stol(fraction);
    const auto mode = sim::modeFromText(c.modeText);
    const auto filter = sim::filterFromText(c.filterText);
    if (frequency < sim::MIN_FREQUENCY || frequency > sim::MAX_FREQUENCY || !mode || !filter) return std::nullopt;
    std::string tag;
    for (char ch : c.alphaTag.substr(0, sim::TAG_LENGTH)) {
        const char up = platform::asciiUpper(ch);
        tag += (up >= 'A' && up <= 'Z') || (up >= '0' && up <= '9') ? up : ' ';
    }
    tag.resize(sim::TAG_LENGTH, ' ');
    return sim::Channel{true, sim::Setting{frequency, *mode, *filter}, tag, false};
}

TEST(MemoryFileReaders, AgreeOnEveryCorpusFile) {
    const fs::path corpus = fs::path(PARAGON_SOURCE_DIR) / "tests/fuzz/corpus/memory_file";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        const std::optional<memory::MemoryTable> program = programReads(entry.path());
        const sim::ChannelTable radio = sim::parseChannelTable(contentOf(entry.path()));
        ASSERT_EQ(program.has_value(), radio.complete)
            << "the program " << (program ? "took" : "refused") << " the file, the radio did the opposite";
        if (!program) continue;
        for (int n = 0; n < sim::CHANNELS; ++n) {
            SCOPED_TRACE("channel " + std::to_string(n));
            const memory::MemoryChannel& read = program->channel(n);
            const sim::Channel& held = radio.channels[static_cast<std::size_t>(n)];
            if (read.filterText.empty()) {
                EXPECT_FALSE(held.filled);
                continue;
            }
            const std::optional<sim::Channel> expected = asTheRadioHoldsIt(read);
            EXPECT_EQ(held, expected.value_or(sim::Channel{}))
                << "program read \"" << read.mhzText << "\",\"" << read.fractionText << "\",\"" << read.alphaTag
                << "\",\"" << read.modeText << "\",\"" << read.filterText << "\"";
        }
    }
    EXPECT_GT(files, 0) << "no corpus in " << corpus;
}

}  // namespace
}  // namespace paragon
