// protocol.cpp - request parsing and reply formatting; see protocol.h.
#include "protocol.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace paragon::net {

namespace {

using enum Command;
// Command and ReplyKind share names such as QUIT and DUMP_STATE, so only one of the two can be
// opened with using enum. The table gets plain GET and SET from these aliases and spells out the
// shared names in full.
constexpr ReplyKind GET = ReplyKind::GET;
constexpr ReplyKind SET = ReplyKind::SET;

// The commands, by the names the protocol gives them. The unavailable ones
// are listed so that their arguments are taken off the line (and not read
// as further commands) and so that the client learns the radio has no such
// thing rather than that the server does not know the word.
constexpr CommandInfo COMMANDS[] = {
    {'F', "set_freq", 1, 1, SET_FREQ, SET},
    {'f', "get_freq", 0, 0, GET_FREQ, GET},
    {'M', "set_mode", 2, 1, SET_MODE, SET},
    {'m', "get_mode", 0, 0, GET_MODE, GET},
    {'V', "set_vfo", 1, 1, SET_VFO, SET},
    {'v', "get_vfo", 0, 0, GET_VFO, GET},
    {'S', "set_split_vfo", 2, 1, SET_SPLIT, SET},
    {'s', "get_split_vfo", 0, 0, GET_SPLIT, GET},
    {'T', "set_ptt", 1, 1, SET_PTT, SET},
    {'t', "get_ptt", 0, 0, GET_PTT, GET},
    {'E', "set_mem", 1, 1, SET_MEM, SET},
    {'e', "get_mem", 0, 0, GET_MEM, GET},
    {'G', "vfo_op", 1, 1, VFO_OP, SET},
    {'_', "get_info", 0, 0, GET_INFO, GET},
    {'q', "quit", 0, 0, Command::QUIT, ReplyKind::QUIT},
    {'Q', "", 0, 0, Command::QUIT, ReplyKind::QUIT},
    {0, "chk_vfo", 0, 0, Command::CHK_VFO, ReplyKind::CHK_VFO},
    {0, "dump_state", 0, 0, Command::DUMP_STATE, ReplyKind::DUMP_STATE},
    {'1', "dump_caps", 0, 0, Command::DUMP_CAPS, ReplyKind::DUMP_CAPS},
    {0, "get_powerstat", 0, 0, GET_POWERSTAT, GET},
    {0, "get_vfo_info", 1, 0, GET_VFO_INFO, GET},
    // What the radio cannot do, with the number of arguments each takes
    // off the line before its "not available".
    {'I', "set_split_freq", 1, 0, UNAVAILABLE, SET},
    {'i', "get_split_freq", 0, 0, UNAVAILABLE, GET},
    {'X', "set_split_mode", 2, 0, UNAVAILABLE, SET},
    {'x', "get_split_mode", 0, 0, UNAVAILABLE, GET},
    {'L', "set_level", 2, 0, UNAVAILABLE, SET},
    {'l', "get_level", 1, 0, UNAVAILABLE, GET},
    {'U', "set_func", 2, 0, UNAVAILABLE, SET},
    {'u', "get_func", 1, 0, UNAVAILABLE, GET},
    {'P', "set_parm", 2, 0, UNAVAILABLE, SET},
    {'p', "get_parm", 1, 0, UNAVAILABLE, GET},
    {'J', "set_rit", 1, 0, UNAVAILABLE, SET},
    {'j', "get_rit", 0, 0, UNAVAILABLE, GET},
    {'Z', "set_xit", 1, 0, UNAVAILABLE, SET},
    {'z', "get_xit", 0, 0, UNAVAILABLE, GET},
    {'Y', "set_ant", 2, 0, UNAVAILABLE, SET},
    {'y', "get_ant", 1, 0, UNAVAILABLE, GET},
    {'R', "set_rptr_shift", 1, 0, UNAVAILABLE, SET},
    {'r', "get_rptr_shift", 0, 0, UNAVAILABLE, GET},
    {'O', "set_rptr_offs", 1, 0, UNAVAILABLE, SET},
    {'o', "get_rptr_offs", 0, 0, UNAVAILABLE, GET},
    {'C', "set_ctcss_tone", 1, 0, UNAVAILABLE, SET},
    {'c', "get_ctcss_tone", 0, 0, UNAVAILABLE, GET},
    {'N', "set_ts", 1, 0, UNAVAILABLE, SET},
    {'n', "get_ts", 0, 0, UNAVAILABLE, GET},
    // A text to key or a raw command runs to the line end: its words are
    // never read as requests ("b CQ F 7000000" would retune the radio).
    {'b', "send_morse", 1, 0, UNAVAILABLE, SET, true},
    {0, "stop_morse", 0, 0, UNAVAILABLE, SET},
    {'w', "send_cmd", 1, 0, UNAVAILABLE, SET, true},
    {0, "set_powerstat", 1, 0, UNAVAILABLE, SET},
    {0, "set_lock_mode", 1, 0, UNAVAILABLE, SET},
    {0, "get_lock_mode", 0, 0, UNAVAILABLE, GET},
    {0, "power2mW", 3, 0, UNAVAILABLE, GET},
    {0, "mW2power", 3, 0, UNAVAILABLE, GET},
    {0, "set_conf", 2, 0, UNAVAILABLE, SET},
    {0, "get_conf", 1, 0, UNAVAILABLE, GET},
};

// A line feed is not listed because lines arrive without their end; a carriage return left over
// from a CR LF pair is dropped here as a blank.
constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A prefix asking for the extended form: "+", or a separator character.
constexpr bool isPrefix(char c) {
    if (c == '+') return true;
    // These three lie inside the punctuation ranges below, so they must be turned away first.
    // Otherwise "_" would ask for the extended form instead of naming get_info.
    if (c == '\\' || c == '?' || c == '_') return false;
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

class Words {
public:
    explicit Words(std::string_view line) : line_(line) {}
    bool atEnd() {
        skipBlanks();
        return pos_ >= line_.size();
    }
    char peek() const { return line_[pos_]; }
    void skip() { ++pos_; }
    std::string_view word() {
        skipBlanks();
        std::size_t start = pos_;
        while (pos_ < line_.size() && !isBlank(line_[pos_])) ++pos_;
        return line_.substr(start, pos_ - start);
    }
    // The rest of the line, without the blanks around it.
    std::string_view rest() {
        skipBlanks();
        std::size_t end = line_.size();
        while (end > pos_ && isBlank(line_[end - 1])) --end;
        const std::string_view text = line_.substr(pos_, end - pos_);
        pos_ = line_.size();
        return text;
    }

private:
    void skipBlanks() {
        while (pos_ < line_.size() && isBlank(line_[pos_])) ++pos_;
    }
    std::string_view line_;
    std::size_t pos_ = 0;
};

// The extended header gives the long name even when the short one was sent, so "+f" is answered
// under "get_freq:". An unknown command is echoed as it came.
std::string headerName(const Request& request) {
    if (request.info && !request.info->longName.empty()) return std::string(request.info->longName);
    return request.name;
}

}  // namespace

// The enumerators are positive and the sign is added here: TIMEOUT, 5, becomes "RPRT -5", while OK
// stays "RPRT 0" without a minus.
std::string rprt(Error error) {
    const int n = static_cast<int>(error);
    return n == 0 ? "RPRT 0" : "RPRT -" + std::to_string(n);
}

Reply failed(Error error) { return Reply{{}, error}; }

const CommandInfo* findShort(char name) {
    for (const auto& c : COMMANDS)
        if (c.shortName != 0 && c.shortName == name) return &c;
    return nullptr;
}

const CommandInfo* findLong(std::string_view name) {
    // The row for 'Q' has an empty long name. Without this test a lone backslash would match it
    // and be taken for quit.
    if (name.empty()) return nullptr;
    for (const auto& c : COMMANDS)
        if (c.longName == name) return &c;
    return nullptr;
}

std::vector<Request> parseLine(std::string_view line) {
    std::vector<Request> requests;
    Words words(line);
    while (!words.atEnd()) {
        Request r;
        if (isPrefix(words.peek())) {
            r.extended = true;
            r.separator = words.peek() == '+' ? '\n' : words.peek();
            words.skip();
            if (words.atEnd()) {
                // A prefix and nothing after it.
                r.name = std::string(1, r.separator == '\n' ? '+' : r.separator);
                requests.push_back(std::move(r));
                break;
            }
        }
        if (words.peek() == '\\') {
            words.skip();
            std::string_view name = words.word();
            r.name = std::string(name);
            r.info = findLong(name);
        } else {
            // A short name is one character; what follows it without a blank
            // is not part of it ("fm" is f, then m, as a server reading one
            // character at a time sees it).
            r.name = std::string(1, words.peek());
            r.info = findShort(words.peek());
            words.skip();
        }
        if (!r.info) {
            // How many of the words after it are its arguments cannot be
            // known, so none of them is read as a command.
            requests.push_back(std::move(r));
            break;
        }
        if (r.info->toLineEnd) {
            if (!words.atEnd()) r.args.emplace_back(words.rest());
        } else {
            for (int i = 0; i < r.info->maxArgs && !words.atEnd(); ++i) r.args.emplace_back(words.word());
        }
        requests.push_back(std::move(r));
    }
    return requests;
}

std::string formatReply(const Request& request, const Reply& reply) {
    const ReplyKind kind = request.info ? request.info->kind : SET;
    if (kind == ReplyKind::QUIT) return {};
    const bool ok = reply.error == Error::OK;
    // A good chk_vfo reply skips header, separator and RPRT line; its text is fixed here and the
    // reply's values are not used. A failed one goes on to the common form.
    if (kind == ReplyKind::CHK_VFO && ok) return request.extended ? "ChkVFO: 0\n" : "0\n";

    std::vector<std::string> items;
    if (request.extended) {
        std::string header = headerName(request) + ":";
        for (const auto& a : request.args) header += " " + a;
        items.push_back(std::move(header));
    }
    if (ok) {
        for (const auto& [key, value] : reply.values)
            items.push_back(request.extended && !key.empty() ? key + ": " + value : value);
    }
    // In the default form a successful get or dump_state ends without an RPRT line; every other
    // reply that gets this far carries one.
    const bool rprtLine = request.extended || !ok || kind == SET || kind == ReplyKind::DUMP_CAPS;
    if (rprtLine) items.push_back(rprt(reply.error));

    std::string out;
    const char sep = request.extended ? request.separator : '\n';
    // The separator goes between items only, and the last always gets a line feed. ";f" gives
    // "get_freq:;Frequency: 14074000;RPRT 0" and one line end.
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += items[i];
        out += (i + 1 < items.size()) ? sep : '\n';
    }
    return out;
}

std::optional<long long> parseHertz(std::string_view word) {
    double value = 0;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up, so "14074kHz" is refused. from_chars accepts "inf" and
    // "nan", hence the finite test, and the 1e15 bound keeps llround within long long.
    if (word.empty() || ec != std::errc() || ptr != word.data() + word.size() || !std::isfinite(value) ||
        std::fabs(value) > 1e15)
        return std::nullopt;
    return std::llround(value);
}

// Decimal only, with an optional minus. "1.0" stops at the point and gives none, as does a number
// too large for long long.
std::optional<long long> parseInteger(std::string_view word) {
    long long value = 0;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || ec != std::errc() || ptr != word.data() + word.size()) return std::nullopt;
    return value;
}

}  // namespace paragon::net
