// fields.cpp - the text field and the number field of a typed line; see
// fields.h.
#include "fields.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace paragon::ui {

namespace {

bool isSkippedLead(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::string_view skipLead(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && isSkippedLead(line[i])) ++i;
    return line.substr(i);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string textField(std::string_view line) {
    std::string_view rest = skipLead(line);
    if (!rest.empty() && rest.front() == '"') {
        rest.remove_prefix(1);
        return std::string(rest.substr(0, rest.find('"')));
    }
    return std::string(rest.substr(0, rest.find(',')));
}

double numberField(std::string_view line) {
    std::string_view rest = skipLead(line);
    // A decimal number: a sign, digits, a point and more digits. from_chars
    // reads it the same way whatever the locale, unlike strtod.
    std::size_t i = 0;
    bool negative = false;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) negative = rest[i++] == '-';
    const std::size_t start = i;
    bool anyDigit = false;
    while (i < rest.size() && isDigit(rest[i])) ++i, anyDigit = true;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        while (i < rest.size() && isDigit(rest[i])) ++i, anyDigit = true;
    }
    if (!anyDigit) return 0.0;

    double value = 0.0;
    const char* first = rest.data() + start;
    const auto [ptr, ec] = std::from_chars(first, rest.data() + i, value, std::chars_format::fixed);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Too many digits for a double: far beyond any field's range when a
        // digit before the point is not zero, otherwise too small to matter.
        const std::string_view whole = rest.substr(start, rest.find('.', start) - start);
        value = whole.find_first_not_of('0') != std::string_view::npos ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

long long wholeNumber(double value) {
    // Halves go away from zero: an operator who types 2.5 for the tuning
    // rate expects 3, as taught at school, not the 2 that rounding halves
    // to even would give.
    if (std::isnan(value)) return 0;
    if (value >= 9.2e18) return LLONG_MAX;
    if (value <= -9.2e18) return LLONG_MIN;
    return std::llround(value);
}

}  // namespace paragon::ui
