// channel_file.cpp - see channel_file.h.
#include "channel_file.h"

#include <array>
#include <cctype>
#include <memory>
#include <optional>

#include "platform/ascii_case.h"

namespace paragon::sim {

namespace {

// Turns a set of radio channels into the text of a memory-table file and back, and moves that text
// through the file system. Writing takes each channel apart into five texts, then quotes and joins
// them; reading pulls one field after another out of the whole content, groups them by five and
// lets toChannel judge each group. Line ends only separate fields when reading: the running count
// of fields decides which channel a text belongs to, so a missing or extra field shifts all that
// follow.
constexpr int FIELDS = 5;
constexpr std::size_t MAX_FIELD = 255;

std::string spaced(const std::string& digits) {
    std::string out;
    for (char d : digits) {
        out += ' ';
        out += d;
    }
    return out;
}

std::string quoted(std::string_view text) {
    std::string out(1, '"');
    out += text;
    out += '"';
    return out;
}

std::array<std::string, FIELDS> fieldsOf(const Channel& c) {
    // The five empty strings are still quoted and joined by formatChannelTable, so an empty
    // channel keeps its place in the count.
    if (!c.filled) return {};
    std::string digits = std::to_string(c.setting.frequency);
    // Zeros in front make the MHz part the first two of seven digits: 785000 becomes "0785000",
    // split into "07" and "85000". The subtraction is unsigned, so the frequency must not have
    // more than seven digits.
    digits.insert(0, 7 - digits.size(), '0');
    return {spaced(digits.substr(0, 2)), spaced(digits.substr(2)), c.tag, std::string(modeText(c.setting.mode)),
            std::string(filterText(c.setting.filter))};
}

// The program's field rules over the whole content, field after field.
class FieldReader {
public:
    explicit FieldReader(std::string_view content) : s_(content) {}

    bool atEnd() const { return i_ >= s_.size(); }

    // The next field; none when the file ends before a field begins, as the
    // program's reader says (so a last line cut short, even just before its
    // last field, is a file that ends too early, not an empty channel).
    std::optional<std::string> next() {
        while (i_ < s_.size() && s_[i_] == ' ') ++i_;
        if (atEnd()) return std::nullopt;
        std::string text;
        if (i_ < s_.size() && s_[i_] == '"') {
            ++i_;
            while (i_ < s_.size() && s_[i_] != '"') take(text);
            // Steps over the closing quote; the loop after it drops whatever stands before the
            // next separator.
            if (i_ < s_.size()) ++i_;
            while (i_ < s_.size() && !ends(s_[i_])) ++i_;
        } else {
            while (i_ < s_.size() && !ends(s_[i_])) take(text);
        }
        endField();
        return text;
    }

private:
    static bool ends(char c) { return c == ',' || c == '\r' || c == '\n'; }
    void take(std::string& text) {
        // Characters past the limit are dropped but still stepped over, so an overlong field does
        // not spill into the next one.
        if (text.size() < MAX_FIELD) text += s_[i_];
        ++i_;
    }
    void endField() {
        if (i_ >= s_.size()) return;
        char c = s_[i_++];
        // A carriage return takes the line feeds after it along; otherwise the pair at a line end
        // would end two fields and put an empty one between the lines.
        if (c == '\r')
            while (i_ < s_.size() && s_[i_] == '\n') ++i_;
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

std::string withoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// True for an empty text too, which lets toChannel accept an empty fraction; the MHz part is
// tested for emptiness there.
bool allDigits(const std::string& text) {
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string radioTag(const std::string& text) {
    std::string tag;
    for (char c : text.substr(0, TAG_LENGTH)) {
        const char up = platform::asciiUpper(c);
        bool typable = (up >= 'A' && up <= 'Z') || (up >= '0' && up <= '9');
        tag += typable ? up : ' ';
    }
    tag.resize(TAG_LENGTH, ' ');
    return tag;
}

// The channel the five texts describe, or the reason the radio cannot hold it.
std::string toChannel(const std::array<std::string, FIELDS>& f, Channel& channel) {
    // Cleared first, so each early return below leaves the channel empty.
    channel = Channel{};
    if (f[4].empty()) return "";
    std::string mhz = withoutBlanks(f[0]);
    std::string fraction = withoutBlanks(f[1]);
    // Has to come before the std::stol calls, which throw on a text that does not start with a
    // number.
    if (mhz.empty() || mhz.size() > 2 || fraction.size() > 5 || !allDigits(mhz) || !allDigits(fraction))
        return "frequency \"" + f[0] + "." + f[1] + "\" is not a frequency";
    // The zeros go on the right because these are decimal places: "14" and "2" give 14 * 100000 +
    // 20000 = 1420000, that is 14.20000 MHz.
    fraction.resize(5, '0');
    Frequency frequency = std::stol(mhz) * 100000 + std::stol(fraction);
    if (frequency < MIN_FREQUENCY || frequency > MAX_FREQUENCY)
        return "frequency " + frequencyText(frequency) + " is outside the radio's range";
    auto mode = modeFromText(f[3]);
    if (!mode) return "mode \"" + f[3] + "\" is not a mode of the radio";
    auto filter = filterFromText(f[4]);
    if (!filter) return "filter \"" + f[4] + "\" is not a filter of the radio";
    channel = Channel{true, Setting{frequency, *mode, *filter}, radioTag(f[2]), false};
    return "";
}

std::string channelName(int n) { return "channel " + std::string(n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

std::string formatChannelTable(const ChannelSet& channels) {
    std::string out;
    for (const Channel& c : channels) {
        auto fields = fieldsOf(c);
        for (int i = 0; i < FIELDS; ++i) {
            if (i) out += ',';
            out += quoted(fields[i]);
        }
        out += "\r\n";
    }
    return out;
}

ChannelTable parseChannelTable(std::string_view content) {
    ChannelTable table;
    FieldReader reader(content);
    for (int n = 0; n < CHANNELS; ++n) {
        std::array<std::string, FIELDS> fields;
        int read = 0;
        for (; read < FIELDS; ++read) {
            std::optional<std::string> field = reader.next();
            if (!field) break;
            fields[static_cast<std::size_t>(read)] = std::move(*field);
        }
        // A channel cut short is dropped whole, since its filter, the last field, was not read.
        if (read < FIELDS) {
            std::string problem = read == 0 ? "the file ends before " : "the file ends within ";
            problem += channelName(n);
            problem += read == 0 ? "; the rest are empty" : "; it and the rest are empty";
            table.problems.push_back(problem);
            table.complete = false;
            break;
        }
        std::string problem = toChannel(fields, table.channels[n]);
        if (!problem.empty()) table.problems.push_back(channelName(n) + ": " + problem + "; left empty");
    }
    return table;
}

ChannelTable readChannelFile(platform::FileSystem& files, const std::string& path) {
    std::string content;
    {
        auto in = files.openForReading(path);
        for (int c = in->get(); c >= 0; c = in->get()) content += static_cast<char>(c);
    }
    return parseChannelTable(content);
}

void writeChannelFile(platform::FileSystem& files, const std::string& path, const ChannelSet& channels) {
    auto out = files.openForReplacing(path);
    out->write(formatChannelTable(channels));
    // Reached only when the write did not throw; the new text takes the old file's place here.
    out->commit();
}

}  // namespace paragon::sim
