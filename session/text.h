// The text conversions every part of the door uses: the numeric value of a
// text, rounding to an integer with halves to the even neighbour, and the
// decimal text of an integer. They exist here once.
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

// The number the text begins with: leading blanks skipped, an optional sign,
// decimal digits with an optional fraction. 0 when the text does not begin
// with a number.
double NumericValue(const std::string& text);

// Nearest integer, halves to the even neighbour, saturated to the type's
// range (NaN gives 0), so an oversized value never overflows.
int16_t Round16(double value);
int32_t Round32(double value);

// Decimal digits, a minus sign in front when negative, no leading blank.
std::string DecimalText(int64_t value);

// ASCII upper case of a to z only; every other byte unchanged.
std::string UpperAscii(const std::string& text);

}  // namespace vantra
