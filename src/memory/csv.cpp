// csv.cpp - see csv.h.
#include "csv.h"

#include <array>
#include <optional>

#include "channel_check.h"
#include "platform/ascii_case.h"
#include "radio/operations.h"
#include "radio/status.h"
#include "radio/status_report.h"
#include "tag_code.h"

namespace paragon::memory {

namespace {

using radio::Filter;
using radio::Mode;

// The columns this program fills; the rest of the header gets neutral values.
constexpr std::string_view NEUTRAL_MIDDLE = ",,0.000000,,88.5,88.5,023,NN,";  // Duplex .. DtcsPolarity
// The leading and trailing commas belong to the text: the mode goes directly before it and the
// filter directly after it, which puts the filter in the fifteenth column of CSV_HEADER.
constexpr std::string_view NEUTRAL_STEP = ",5.00,,,";                         // TStep, Skip, Comment

// A mode by a memory editor's name: the radio's own texts, TUNE excepted
// (no channel is loaded with it), and the narrow and reverse forms, which
// are the same mode on this radio.
std::optional<Mode> modeOfEditorName(std::string_view name) {
    for (const auto& entry : radio::MODES)
        if (entry.mode != Mode::TUNE &&
            (entry.text == name || (!entry.reverseName.empty() && entry.reverseName == name)))
            return entry.mode;
    return std::nullopt;
}

// Returns a view into the caller's text, so it lives no longer than that text. Only blanks and
// tabs are removed.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A field as CSV: in double quotes (inner quotes doubled) when it holds a
// separator, a quote, a line end or blanks at its ends.
std::string csvField(std::string_view text) {
    // Blanks at the ends force quotes, since a reader may trim an unquoted field and so shift a
    // tag that begins with a blank.
    bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ');
    for (char c : text)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') quote = true;
    if (!quote) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The channel texts of a frequency on the radio's steps.
void setFrequencyTexts(MemoryChannel& ch, std::int64_t hertz) {
    // The inverse of channelHertz: 7074000 Hz is 707400 steps, padded to "0707400" and split into
    // " 0 7" and " 0 7 4 0 0". The number of steps must have at most seven digits, or the unsigned
    // 7 - digits.size() wraps round and insert throws; importCsv checks the range before it calls
    // this.
    std::string digits = std::to_string(hertz / radio::STEP_HZ);
    digits.insert(0, 7 - digits.size(), '0');
    ch.mhzText.clear();
    ch.fractionText.clear();
    for (std::size_t i = 0; i < digits.size(); ++i) {
        std::string& text = i < 2 ? ch.mhzText : ch.fractionText;
        text += ' ';
        text += digits[i];
    }
}

// Splits CSV text into records of fields, with the line each begins on.
struct Record {
    int line;
    std::vector<std::string> fields;
    int unclosedQuote = 0;  // the line of a double quote that the file never closes; 0 for none
};

std::vector<Record> splitRecords(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte order mark
    std::vector<Record> records;
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        Record r{line, {}};
        std::string field;
        bool endOfRecord = false;
        while (!endOfRecord) {
            field.clear();
            if (i < text.size() && text[i] == '"') {
                ++i;
                r.unclosedQuote = line;
                while (i < text.size()) {
                    char c = text[i++];
                    if (c == '"') {
                        if (i < text.size() && text[i] == '"') {
                            field += '"';
                            ++i;
                        } else {
                            r.unclosedQuote = 0;
                            break;
                        }
                    } else {
                        // CR LF, a lone LF and a lone CR each end a line.
                        if (c == '\n' || (c == '\r' && (i >= text.size() || text[i] != '\n'))) ++line;
                        field += c;
                    }
                }
                // Anything between the closing quote and the separator
                // belongs to the field, as the editors keep it.
                while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') field += text[i++];
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r') field += text[i++];
            }
            r.fields.push_back(field);
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            if (i < text.size() && text[i] == '\r') ++i;
            if (i < text.size() && text[i] == '\n') ++i;
            ++line;
            endOfRecord = true;
        }
        const bool blank = r.fields.size() == 1 && trim(r.fields[0]).empty();
        if (!blank) records.push_back(std::move(r));
    }
    return records;
}

struct Columns {
    // Indexes into a record's fields, from 0; -1 means the header has no such column.
    int location = -1, name = -1, frequency = -1, mode = -1, filter = -1;
    std::size_t count = 0;
};

// The limit of three characters keeps the sum from overflowing. Leading zeros are accepted ("007"
// is 7), and results up to 999 are possible, so the caller must still check the channel range.
std::optional<int> parseLocation(std::string_view text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

CsvExport exportCsv(const MemoryTable& table) {
    CsvExport out;
    out.text = std::string(CSV_HEADER) + "\r\n";
    for (int n = 0; n < CHANNELS; ++n) {
        if (table.isEmpty(n)) continue;
        const MemoryChannel& ch = table.channel(n);
        // Only what the radio can hold is written, so that import takes back
        // every row export writes.
        const ChannelCheck check = checkChannel(ch);
        if (!check.held) {
            out.skipped.push_back({n, check.problem});
            continue;
        }
        std::string name = ch.alphaTag;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        out.text += std::to_string(n) + "," + csvField(radio::pcTextToUtf8(name)) + "," +
                    radio::megahertzText(check.held->hertz) + std::string(NEUTRAL_MIDDLE) +
                    std::string(radio::modeName(check.held->mode)) + std::string(NEUTRAL_STEP) +
                    std::string(radio::filterText(check.held->filter)) + "\r\n";
    }
    return out;
}

CsvImport importCsv(std::string_view text) {
    CsvImport in;
    std::vector<Record> records = splitRecords(text);
    if (records.empty()) {
        in.problems.push_back({1, "the file is empty; it needs the header line " + std::string(CSV_HEADER)});
        return in;
    }
    Columns col;
    col.count = records[0].fields.size();
    for (std::size_t i = 0; i < records[0].fields.size(); ++i) {
        const std::string name = platform::asciiUpper(trim(records[0].fields[i]));
        int* slot = name == "LOCATION"    ? &col.location
                    : name == "NAME"      ? &col.name
                    : name == "FREQUENCY" ? &col.frequency
                    : name == "MODE"      ? &col.mode
                    : name == "FILTER"    ? &col.filter
                                          : nullptr;
        if (slot && *slot < 0) *slot = static_cast<int>(i);
    }
    if (records[0].unclosedQuote) {
        in.problems.push_back({records[0].unclosedQuote, "a double quote here is never closed"});
        return in;
    }
    if (col.location < 0 || col.frequency < 0 || col.mode < 0) {
        std::vector<std::string> missing;
        if (col.location < 0) missing.emplace_back("Location");
        if (col.frequency < 0) missing.emplace_back("Frequency");
        if (col.mode < 0) missing.emplace_back("Mode");
        std::string names = missing[0];
        for (std::size_t i = 1; i < missing.size(); ++i) names += (i + 1 < missing.size() ? ", " : " or ") + missing[i];
        std::string reason = "the header line has no " + names + " column";
        // A spreadsheet set to semicolons writes the whole header as one field.
        if (records[0].fields.size() == 1 && records[0].fields[0].find(';') != std::string::npos)
            reason += "; its fields are separated by semicolons: save the file with commas as the separator";
        in.problems.push_back({records[0].line, reason});
        return in;
    }

    std::array<int, CHANNELS> lineOf{};
    for (std::size_t r = 1; r < records.size(); ++r) {
        const Record& rec = records[r];
        ++in.rows;
        auto field = [&](int c) -> std::string_view {
            return c >= 0 && static_cast<std::size_t>(c) < rec.fields.size() ? trim(rec.fields[c]) : "";
        };
        auto refuse = [&](std::string reason) { in.problems.push_back({rec.line, std::move(reason)}); };
        // The rest of the file went into one field: nothing after it is a row.
        if (rec.unclosedQuote) {
            in.problems.push_back({rec.unclosedQuote, "a double quote here is never closed"});
            break;
        }
        const std::string_view location = field(col.location);
        const std::string_view frequency = field(col.frequency);
        const std::string_view modeName = field(col.mode);

        auto n = parseLocation(location);
        if (!n || *n >= CHANNELS) {
            refuse("location '" + std::string(location) + "' is not a channel 0 to 63");
            continue;
        }
        if (lineOf[*n] != 0) {
            refuse("channel " + std::to_string(*n) + " is given again (first on line " + std::to_string(lineOf[*n]) +
                   ")");
            continue;
        }
        auto hertz = radio::parseMegahertz(frequency);
        if (!hertz) {
            refuse("frequency '" + std::string(frequency) + "' is not a number of MHz");
            continue;
        }
        if (std::string problem = radio::frequencyProblem(*hertz); !problem.empty()) {
            refuse(problem);
            continue;
        }
        const std::optional<Mode> mode = modeOfEditorName(platform::asciiUpper(modeName));
        if (!mode) {
            refuse("mode '" + std::string(modeName) + "' is none the radio has (USB, LSB, CW, AM, FM, RTTY)");
            continue;
        }
        Filter filter = radio::normalFilter(*mode);
        if (const std::string_view f = field(col.filter); !f.empty()) {
            auto chosen = radio::parseFilter(f);
            if (!chosen) {
                refuse("filter '" + std::string(f) + "' is none the radio has (6.0, 2.4, 1.8, .50, .25 kHz)");
                continue;
            }
            filter = *chosen;
        }
        MemoryChannel ch;
        setFrequencyTexts(ch, *hertz);
        // The name untrimmed: a blank the tag begins with is the tag's own
        // (export quotes such a name).
        const std::string_view rawName = col.name >= 0 && static_cast<std::size_t>(col.name) < rec.fields.size()
                                             ? std::string_view(rec.fields[col.name])
                                             : std::string_view{};
        ch.alphaTag = radioTag(rawName);
        ch.modeText = std::string(radio::modeText(*mode));
        ch.filterText = std::string(radio::filterText(filter));
        in.table.setChannel(*n, ch);
        lineOf[*n] = rec.line;
    }
    return in;
}

}  // namespace paragon::memory
