// The library's own roundings agree with the maths library's wherever a
// door's values fall: halves, negatives, signed zero, huge values, NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rounding.h"

namespace vantra {
namespace {

TEST(Rounding, AgreesWithTheMathsLibrary) {
  const double cases[] = {0.0,  -0.0,   0.49999999999999994, 0.5,  1.5,  2.5,   -0.5, -1.5,
                          -2.5, 2.4999, -2.5001,             7.25, -7.75, 1e15 + 0.5,
                          4503599627370497.0, -4503599627370497.0, 123456789.5, 99999.99};
  for (double x : cases) {
    SCOPED_TRACE(x);
    EXPECT_EQ(RoundHalfAway(x), std::llround(x));
    const double even = RoundHalfEven(x);
    EXPECT_EQ(even, std::nearbyint(x));
    EXPECT_EQ(std::signbit(even), std::signbit(std::nearbyint(x)));
    if (std::fabs(x) < 2e9) {
      EXPECT_EQ(FloorToInt(x), int(std::floor(x)));
    }
  }
}

TEST(Rounding, NanAndOutOfRangeGiveZeroOrThemselves) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(RoundHalfAway(nan), 0);
  EXPECT_EQ(RoundHalfAway(1e300), 0);
  EXPECT_EQ(RoundHalfEven(nan), 0);
  EXPECT_EQ(RoundHalfEven(1e300), 1e300);
  EXPECT_EQ(FloorToInt(nan), 0);
  EXPECT_EQ(FloorToInt(-1e300), 0);
}

}  // namespace
}  // namespace vantra
