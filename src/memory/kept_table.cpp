// kept_table.cpp - see kept_table.h.
#include "kept_table.h"

#include <memory>

#include "file_format.h"
#include "platform/calendar.h"
#include "platform/failure.h"

namespace paragon::memory {

namespace {

constexpr const char* READ_WORD = "read";
constexpr const char* LOADED_WORD = "loaded";

}  // namespace

const char* markWord(RadioMark::Kind kind) { return kind == RadioMark::Kind::READ ? READ_WORD : LOADED_WORD; }

std::optional<KeptTable> KeptTableFile::load() {
    std::unique_ptr<platform::InputFile> in;
    try {
        in = files_.openForReading(path_);
    } catch (const platform::Failure& f) {
        if (f.number() == platform::FILE_NOT_FOUND) return std::nullopt;
        throw;
    }
    KeptTable kept;
    FieldReader reader(*in);
    try {
        readTable(reader, kept.table);
    } catch (const platform::Failure& f) {
        throw platform::Failure(f.number(), "the kept memory table " + path_ + ": " + f.what());
    }
    std::string word;
    std::string time;
    const bool marked = reader.next(word) && reader.next(time);
    const std::optional<std::chrono::system_clock::time_point> at = platform::parseUtcText(time);
    if (!marked || (word != READ_WORD && word != LOADED_WORD) || !at)
        throw platform::Failure(platform::INPUT_PAST_END, "the kept memory table " + path_ +
                                                              " has no line 65 saying when it was read "
                                                              "(\"read\",\"YYYY-MM-DD HH:MM:SS UTC\"); remove it");
    kept.mark = RadioMark{word == READ_WORD ? RadioMark::Kind::READ : RadioMark::Kind::LOADED, *at};
    return kept;
}

void KeptTableFile::keep(const KeptTable& kept) {
    std::unique_ptr<platform::OutputFile> out = files_.openForReplacing(path_);
    writeTable(*out, kept.table);
    out->write(std::string("\"") + markWord(kept.mark.kind) + "\",\"" + platform::utcText(kept.mark.at) + "\"\r\n");
    out->commit();
}

}  // namespace paragon::memory
