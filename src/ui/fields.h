// fields.h - the fields taken from a typed line: a text field (up to a comma,
// or between double quotes) and a number field (a decimal number, 0 when
// there is none), and the whole number a number field is stored as.
#pragma once

#include <string>
#include <string_view>

namespace paragon::ui {

// The text field and the number field of a typed line.
std::string textField(std::string_view line);
double numberField(std::string_view line);
// A number stored into a whole-number variable: the nearest whole number,
// halves away from zero; beyond the range of long long it saturates.
long long wholeNumber(double value);

}  // namespace paragon::ui
