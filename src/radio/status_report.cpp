// status_report.cpp - see status_report.h.
#include "status_report.h"

#include <cstdio>

#include "platform/cp437.h"

namespace paragon::radio {

namespace {

// Turns a Status into one text line or one JSON object, and reads frequencies and filter widths
// written as text back into typed values. statusLine and statusJson both take the tag through
// trimmedTag, then part ways: the line shows control bytes as glyphs through pcTextToUtf8, the
// JSON object escapes them through jsonString. parseFilter borrows the digit rules of
// parseMegahertz. No state is kept between calls, and text that cannot be parsed gives an empty
// optional.
std::string trimmedTag(const Status& status) {
    std::string tag = status.ST_ALPHA_TAG;
    while (!tag.empty() && tag.back() == ' ') tag.pop_back();
    return tag;
}

std::string selectionText(const Status& status) {
    switch (status.selection) {
    case Selection::VFO_A: return "VFO A";
    case Selection::VFO_B: return "VFO B";
    case Selection::MEMORY:
        return status.channel ? "CHANNEL " + std::to_string(*status.channel) : std::string("CHANNEL ?");
    case Selection::NONE: break;
    }
    return "unknown";
}

}  // namespace

std::string pcTextToUtf8(std::string_view text) {
    std::string out;
    for (char c : text) {
        // Where char is signed, a byte above 127 is negative; the cast gives the table its code
        // from 128 to 255.
        auto code = static_cast<std::uint8_t>(c);
        if (code >= 32 && code < 127)
            out += c;
        else
            out += platform::toUtf8(platform::cp437ToUnicode(code));
    }
    return out;
}

std::string megahertzText(std::int64_t hertz) {
    char buf[32];
    // 14250000 Hz splits into 14 and 250000. The zero padding keeps the decimals in their places:
    // 7005000 Hz is 7.005000, not 7.5000. Hertz must not be negative, since the remainder would
    // carry a sign of its own.
    std::snprintf(buf, sizeof buf, "%lld.%06lld", static_cast<long long>(hertz / 1'000'000),
                  static_cast<long long>(hertz % 1'000'000));
    return buf;
}

std::optional<std::int64_t> parseMegahertz(std::string_view text) {
    std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view decimals = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // A lone "." or an empty text has no digits, while ".5" and "7." pass.
    if (whole.empty() && decimals.empty()) return std::nullopt;
    // Nine whole digits keep the result below 10^15 Hz, far inside 64 bits.
    if (whole.size() > 9 || decimals.size() > 6) return std::nullopt;
    std::int64_t hertz = 0;
    for (char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        hertz = hertz * 10 + (c - '0');
    }
    std::int64_t fraction = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        // Missing decimals count as zeros: "14.25" gives a fraction of 250000 and a result of
        // 14250000. A second point lands in the decimals and fails the digit test.
        char c = i < decimals.size() ? decimals[i] : '0';
        if (c < '0' || c > '9') return std::nullopt;
        fraction = fraction * 10 + (c - '0');
    }
    return hertz * 1'000'000 + fraction;
}

std::optional<Filter> parseFilter(std::string_view text) {
    if (auto exact = filterFromText(text)) return exact;
    // kHz read with the MHz rule: the same digits, a thousandth of the value.
    auto millihertzOfKhz = parseMegahertz(text);
    if (!millihertzOfKhz || *millihertzOfKhz % 1000 != 0) return std::nullopt;
    const std::int64_t hertz = *millihertzOfKhz / 1000;
    for (const auto& f : FILTERS)
        if (f.hertz == hertz) return f.filter;
    return std::nullopt;
}

std::string jsonString(std::string_view pcText) {
    std::string out = "\"";
    for (char c : pcText) {
        auto code = static_cast<std::uint8_t>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (code < 32 || code == 127) {
            // A control byte is the radio's PC glyph on its display, but a
            // script that parses the object wants the byte it can compare.
            char buf[8];
            // Two characters, four hex digits and the end zero need 7 of the 8 bytes; byte 10
            // gives the digits 000a.
            std::snprintf(buf, sizeof buf, "\\u%04x", code);
            out += buf;
        } else if (code < 127) {
            out += c;
        } else {
            out += platform::toUtf8(platform::cp437ToUnicode(code));
        }
    }
    return out + "\"";
}

std::string statusLine(const Status& status) {
    std::string line = megahertzText(status.frequencyHz) + " MHz ";
    line += status.mode ? std::string(modeText(*status.mode)) : std::string("unknown");
    line += ' ';
    line += filterText(status.filter);
    line += " kHz ";
    line += selectionText(status);
    line += status.split ? " split on" : " split off";
    line += " tag \"";
    line += pcTextToUtf8(trimmedTag(status));
    line += '"';
    return line;
}

std::string statusJson(const Status& status) {
    std::string json = "{\"frequency_hz\":" + std::to_string(status.frequencyHz);
    json += ",\"mode\":" + (status.mode ? jsonString(modeText(*status.mode)) : std::string("null"));
    json += ",\"filter\":" + jsonString(filterText(status.filter));
    json += ",\"passband_hz\":" + std::to_string(filterHertz(status.filter));
    // The names carry their own quotes so that null can stay bare.
    const char* selection = status.selection == Selection::VFO_A   ? "\"VFO A\""
                            : status.selection == Selection::VFO_B ? "\"VFO B\""
                            : status.inMemoryMode()                ? "\"MEMORY\""
                                                                   : "null";
    json += ",\"selection\":" + std::string(selection);
    // A channel number still held while a VFO is selected is written as null.
    json += ",\"channel\":" +
            (status.inMemoryMode() && status.channel ? std::to_string(*status.channel) : std::string("null"));
    json += std::string(",\"split\":") + (status.split ? "true" : "false");
    json += ",\"tag\":" + jsonString(trimmedTag(status)) + "}";
    return json;
}

}  // namespace paragon::radio
