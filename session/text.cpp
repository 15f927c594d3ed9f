// Text conversions shared by the whole door.
#include "session/text.h"

#include "platform/rounding.h"

#include <cmath>
#include <limits>

namespace vantra {

// Scans numbers by hand and narrows doubles to integers by clamping, with no state shared between
// calls. Parsing stops at the first character that does not fit, so "-12.5x" gives -12.5 and "1e5"
// gives 1.
double NumericValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  double value = 0;
  bool any = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    any = true;
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value += (text[i] - '0') * scale;
      scale /= 10;
      any = true;
      ++i;
    }
  }
  // A lone sign or dot leaves any false and gives 0; digits enough to overflow the double give a
  // signed HUGE_VAL, which RoundTo then clamps.
  if (!any || !std::isfinite(value)) return any ? (negative ? -HUGE_VAL : HUGE_VAL) : 0.0;
  return negative ? -value : value;
}

namespace {
template <typename T>
T RoundTo(double value) {
  // NaN fails both range comparisons below and would reach the cast.
  if (std::isnan(value)) return 0;
  double r = RoundHalfEven(value);
  // Clamping comes before the cast, since converting an out-of-range double is undefined;
  // Round16(40000) gives 32767.
  if (r <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (r >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return T(r);
}
}  // namespace

int16_t Round16(double value) { return RoundTo<int16_t>(value); }
int32_t Round32(double value) { return RoundTo<int32_t>(value); }

std::string DecimalText(int64_t value) { return std::to_string(value); }

std::string UpperAscii(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

}  // namespace vantra
