// Number text: the one place where the program turns numbers into the texts that labels,
// table cells and files show, and reads numbers back from texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talven {

// Plain text of a single: a blank in place of the sign of a non-negative number, a minus sign
// otherwise, no leading zero before the point, at most 7 significant digits, trailing zeros
// dropped, exponent form ("E", sign, at least two digits) where the fixed form would need more
// than 7 digit places.  0.5 -> " .5", -125 -> "-125", 12345678 -> " 1.234568E+07".
std::string plainText(float value);

// The same for a double with at most 15 significant digits.
std::string plainTextDouble(double value);

// Pattern formatting: "0" a required digit, "#" an optional digit, "." the decimal point, "%"
// multiplies by 100 and appends a percent sign; other characters are copied. Rounds half away
// from zero at the last place shown. "###0.0##" formats 12.3456 as "12.346", "##" formats 0 as "".
std::string formatPattern(double value, std::string_view pattern);

// The leading numeric part of a text (blanks before it skipped), 0 when it does not begin with a
// number: "12abc" -> 12, "1e3" -> 1000, "-.5x" -> -0.5, "-" -> 0, "" -> 0. A number beyond the
// double range gives 0 and sets *overflow when given.
double leadingNumber(std::string_view text, bool* overflow = nullptr);

// Rounds to the nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double value);

// roundHalfEven, then narrowed to a 16-bit integer; values outside its range saturate and set
// *overflow when given.
int16_t toInt16(double value, bool* overflow = nullptr);

}  // namespace talven
