// trace.cpp - the layout of one wire-trace line; see trace.h.
#include "trace.h"

#include "failure.h"

namespace paragon::platform {

namespace {

// Short exchanges (a command, an acknowledgement) line up their text
// column; a status frame simply runs longer.
constexpr std::size_t HEX_COLUMN_BYTES = 8;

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
    for (char c : text) line += printable(static_cast<unsigned char>(c)) || (c & 0x80) ? c : '.';
    return line;
}

std::string hexBytes(std::string_view bytes) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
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
