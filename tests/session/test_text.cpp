// The record's text conversions, once for the whole library: a string's
// leading number, the roundings to 16 and 32 bits, and decimal text.
#include "fixture.h"

namespace vantra::test {
namespace {

TEST(TextConversions, NumericValueTakesTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"", 0},        {"abc", 0},    {"  42", 42},   {"-7x", -7},
               {"19200 BAUD", 19200}, {"3.5", 3.5}, {"+2", 2},  {"- 3", 0},
               {".5", 0.5},   {"COM2", 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << c.text;
}

TEST(TextConversions, RoundingGoesHalfToEvenAndSaturates) {
  EXPECT_EQ(Round16(40.5), 40);
  EXPECT_EQ(Round16(41.5), 42);
  EXPECT_EQ(Round16(-2.5), -2);
  EXPECT_EQ(Round16(99999), 32767);
  EXPECT_EQ(Round16(-99999), -32768);
  EXPECT_EQ(Round32(1e12), 2147483647);
  EXPECT_EQ(Round32(NumericValue("99999999999999999999")), 2147483647);
  EXPECT_EQ(DecimalText(-32768), "-32768");
}

}  // namespace
}  // namespace vantra::test
