// trace.cpp - the layout of one wire-trace line; see trace.h.
#include "trace.h"

#include <optional>
#include <utility>

#include "failure.h"

namespace paragon::platform {

namespace {

// Short exchanges (a command, an acknowledgement) line up their text
// column; a status frame simply runs longer.
constexpr std::size_t HEX_COLUMN_BYTES = 8;

// Tests the ASCII range directly, so the result does not depend on the locale; 0x7f (DEL) counts
// as a control code.
bool printable(unsigned char c) { return c >= 0x20 && c < 0x7f; }

std::string_view label(TraceKind kind) {
    switch (kind) {
    case TraceKind::SEND: return "send";
    case TraceKind::RECEIVE: return "recv";
    case TraceKind::NOTE: return "note";
    case TraceKind::FAILURE: return "fail";
    }
    return "?";
}

// The character a whole, shortest UTF-8 sequence at the start of text
// stands for, and the sequence's length; none for a byte that starts no
// such sequence (a raw 0x9B, a lone continuation byte, an overlong form, a
// surrogate).
std::optional<std::pair<char32_t, std::size_t>> utf8At(std::string_view text) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = b(0);
    const std::size_t n = first >= 0xc2 && first <= 0xdf   ? 2
                          : first >= 0xe0 && first <= 0xef ? 3
                          : first >= 0xf0 && first <= 0xf4 ? 4
                                                           : 0;
    if (n == 0 || text.size() < n) return std::nullopt;
    char32_t c = first & (0x7f >> n);
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xc0) != 0x80) return std::nullopt;
        c = (c << 6) | (b(i) & 0x3f);
    }
    static constexpr char32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < LEAST[n] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return std::nullopt;
    return std::pair{c, n};
}

// Characters that move or reorder what a terminal or a viewer shows after
// them: the C1 controls (U+009B is a CSI), the bidirectional marks and
// overrides (U+202E turns the rest of a line around), and the line and
// paragraph separators.
bool hiddenControl(char32_t c) {
    return (c >= 0x80 && c <= 0x9f) || c == 0x61c || c == 0x200e || c == 0x200f || (c >= 0x2028 && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string formatTraceLine(std::int64_t milliseconds, TraceKind kind, std::string_view data) {
    std::string time = std::to_string(milliseconds);
    std::string line;
    line.reserve(24 + data.size() * 4);
    if (time.size() < 9) line.append(9 - time.size(), ' ');
    line += time;
    line += ' ';
    line += label(kind);
    line += "   ";
    if (kind == TraceKind::SEND || kind == TraceKind::RECEIVE) {
        line += hexBytes(data);
        if (data.size() < HEX_COLUMN_BYTES)
            line.append((HEX_COLUMN_BYTES - data.size()) * 3 - (data.empty() ? 1 : 0), ' ');
        line += "  |";
        for (char c : data) line += printable(static_cast<unsigned char>(c)) ? c : '.';
        line += '|';
    } else {
        line += oneLine(data);
    }
    line += '\n';
    return line;
}

std::string oneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            line += printable(c) ? static_cast<char>(c) : '.';
            ++i;
            continue;
        }
        const auto decoded = utf8At(text.substr(i));
        if (!decoded) {
            line += '.';
            ++i;
            continue;
        }
        if (hiddenControl(decoded->first))
            line += '.';
        else
            line.append(text.substr(i, decoded->second));
        i += decoded->second;
    }
    return line;
}

std::string hexBytes(std::string_view bytes) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Must be unsigned: a negative char would shift to a negative index into HEX. 0xC3 gives
        // 12 and 3, written "C3".
        const auto b = static_cast<unsigned char>(bytes[i]);
        // n bytes give 3n - 1 characters, with no trailing blank; the padding in formatTraceLine
        // counts on this.
        if (i > 0) text += ' ';
        text += HEX[b >> 4];
        text += HEX[b & 15];
    }
    return text;
}

std::string failureText(std::string_view where, const Failure& failure) {
    return std::string(where) + ": error " + std::to_string(failure.number()) + ": " + failure.what();
}

}  // namespace paragon::platform
