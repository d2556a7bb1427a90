// memory_file.cpp - fuzz target: the memory-table file reader over a file
// of whatever bytes the fuzzer gives.
//
// What must hold for any file: the field reader ends, no field is longer
// than 255 characters; reading the table either fills all 64 channels or
// fails with INPUT_PAST_END, having replaced exactly the channels whose five
// fields were all in the file and left every other channel as it was; and a
// table read from any file, written out and read back, comes back as it was
// (with the characters the file format cannot hold replaced the way the
// writer replaces them), and then writes out to the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "memory/file_format.h"
#include "memory/table.h"
#include "platform/failure.h"
#include "platform/files.h"

namespace {

using namespace paragon;

class BufferFile : public platform::InputFile {
public:
    explicit BufferFile(std::string_view bytes) : bytes_(bytes) {}
    int get() override {
        if (next_ == bytes_.size()) {
            ++readsPastEnd;
            return -1;
        }
        return static_cast<unsigned char>(bytes_[next_++]);
    }
    int readsPastEnd = 0;

private:
    std::string_view bytes_;
    std::size_t next_ = 0;
};

class StringFile : public platform::OutputFile {
public:
    void write(std::string_view bytes) override { content.append(bytes); }
    void commit() override {}
    std::string content;
};

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "memory file fuzz: %s\n", what);
        std::abort();
    }
}

std::string writeOut(const memory::MemoryTable& table) {
    StringFile out;
    memory::writeTable(out, table);
    return out.content;
}

std::string asWritten(std::string text) {
    for (char& c : text) {
        if (c == '"')
            c = '\'';
        else if (c == '\r' || c == '\n')
            c = ' ';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> fields;
    {
        BufferFile file(bytes);
        memory::FieldReader reader(file);
        std::string field;
        while (reader.next(field)) {
            require(field.size() <= memory::MAX_FIELD_LENGTH, "a field longer than 255 characters");
            fields.push_back(field);
            require(fields.size() <= size, "more fields than bytes");
        }
        require(file.readsPastEnd <= 2, "the reader keeps reading past the end");
    }

    const memory::MemoryChannel before{" 9", " 9 9 9 9 9", "KEEP ME", "AM", "6.0"};
    memory::MemoryTable table;
    for (int n = 0; n < memory::CHANNELS; ++n) table.setChannel(n, before);
    const std::size_t wanted = static_cast<std::size_t>(memory::CHANNELS) * memory::FIELDS_PER_CHANNEL;
    bool complete = true;
    try {
        BufferFile file(bytes);
        memory::readTable(file, table);
    } catch (const platform::Failure& f) {
        require(f.number() == platform::INPUT_PAST_END, "a failure other than INPUT_PAST_END");
        complete = false;
    }
    require(complete == (fields.size() >= wanted), "the table read disagrees with the field count");
    for (int n = 0; n < memory::CHANNELS; ++n) {
        const std::size_t first = static_cast<std::size_t>(n) * memory::FIELDS_PER_CHANNEL;
        const memory::MemoryChannel& ch = table.channel(n);
        if (first + memory::FIELDS_PER_CHANNEL <= fields.size()) {
            require(ch == memory::MemoryChannel{fields[first], fields[first + 1], fields[first + 2], fields[first + 3],
                                                fields[first + 4]},
                    "a channel differs from its fields");
        } else {
            require(ch == before, "a channel not wholly in the file was changed");
        }
    }

    // Written and read back.
    const std::string written = writeOut(table);
    memory::MemoryTable again;
    {
        BufferFile file(written);
        memory::readTable(file, again);
    }
    for (int n = 0; n < memory::CHANNELS; ++n) {
        const memory::MemoryChannel& ch = table.channel(n);
        require(again.channel(n) == memory::MemoryChannel{asWritten(ch.mhzText), asWritten(ch.fractionText),
                                                          asWritten(ch.alphaTag), asWritten(ch.modeText),
                                                          asWritten(ch.filterText)},
                "a channel did not come back from its file");
    }
    require(writeOut(again) == written, "writing the read-back table gives other bytes");
    return 0;
}
