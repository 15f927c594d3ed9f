// Rounding without the maths library. The few roundings the library needs
// are written out here, so a door links no libm and maps no libm.so (a
// shared object's pages are a good part of a small process's memory).
// Results equal lround, nearbyint (default rounding mode) and floor for
// every finite value in range; NaN and values out of range give 0.
#pragma once

#include <cstdint>

namespace vantra {

namespace rounding_detail {
constexpr double kExact = 4503599627370496.0;  // 2^52: at and above, every double is whole
constexpr bool InRange(double x) { return x > -9.2e18 && x < 9.2e18; }
}  // namespace rounding_detail

// Halves away from zero (lround).
constexpr int64_t RoundHalfAway(double x) {
  if (!rounding_detail::InRange(x)) return 0;
  int64_t whole = int64_t(x);  // toward zero
  double fraction = x - double(whole);  // exact below 2^52
  if (fraction >= 0.5) return whole + 1;
  if (fraction <= -0.5) return whole - 1;
  return whole;
}

// Halves to even (nearbyint in the default rounding mode), as a double.
constexpr double RoundHalfEven(double x) {
  if (!(x > -rounding_detail::kExact && x < rounding_detail::kExact)) return x == x ? x : 0;
  int64_t whole = int64_t(x);
  double fraction = x - double(whole);
  if (fraction > 0.5 || (fraction == 0.5 && (whole & 1))) ++whole;
  if (fraction < -0.5 || (fraction == -0.5 && (whole & 1))) --whole;
  double r = double(whole);
  return r == 0 ? x * 0.0 : r;  // keeps the sign of a zero
}

// The largest whole number not above x (floor), as an int.
constexpr int FloorToInt(double x) {
  if (!(x > -2147483648.0 && x < 2147483648.0)) return 0;
  int whole = int(x);
  return double(whole) > x ? whole - 1 : whole;
}

}  // namespace vantra
