// The sysop status line: both rows cell by cell, and what drawing it leaves
// alone.
#include <functional>

#include "fixture.h"

namespace vantra::test {
namespace {

std::string Blanks(size_t n) {
  return std::string(n, ' ');
}

class StatusLineTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    // The worked example; each case changes what it is about.
    Door.UserName = "John Smith";
    Door.TimeLeft = 45;
    Door.SecurityLevel = 20;
    Door.NodeNumber = 1;
    Door.BaudRate = "2400";
    Door.UserLocation = "Springfield, IL";
  }
};

struct Row24Case {
  const char* name;
  std::function<void()> set;
  std::string expected;
};

TEST_F(StatusLineTest, Row24ColumnByColumn) {
  const std::string name30 = "Maximilian Alexander Thornbury";  // 30 characters
  const Row24Case cases[] = {
      {"worked example", [] {},
       "John Smith" + Blanks(20) + " TL:[45]" + Blanks(4) + "SL:[20]" + Blanks(4) + "NN:[1]" +
           Blanks(4) + "BR:[2400]" + Blanks(8)},
      {"local session",
       [] {
         Door.UserName = "Sam Sysop";
         Door.TimeLeft = 999;
         Door.SecurityLevel = 100;
         Door.BaudRate = "LOCAL";
       },
       "Sam Sysop" + Blanks(21) + " TL:[999]" + Blanks(3) + "SL:[100]" + Blanks(3) + "NN:[1]" +
           Blanks(4) + "BR:[LOCAL]" + Blanks(7)},
      {"30-character name directly before TL", [&] { Door.UserName = name30; },
       name30 + " TL:[45]" + Blanks(4) + "SL:[20]" + Blanks(4) + "NN:[1]" + Blanks(4) +
           "BR:[2400]" + Blanks(8)},
      {"name over 30 characters is cut", [&] { Door.UserName = name30 + " III"; },
       name30 + " TL:[45]" + Blanks(4) + "SL:[20]" + Blanks(4) + "NN:[1]" + Blanks(4) +
           "BR:[2400]" + Blanks(8)},
      {"empty BaudRate", [] { Door.BaudRate = ""; },
       "John Smith" + Blanks(20) + " TL:[45]" + Blanks(4) + "SL:[20]" + Blanks(4) + "NN:[1]" +
           Blanks(4) + "BR:[]" + Blanks(12)},
      {"six-character time left ends at column 42", [] { Door.TimeLeft = -32768; },
       "John Smith" + Blanks(20) + " TL:[-32768]" + "SL:[20]" + Blanks(4) + "NN:[1]" + Blanks(4) +
           "BR:[2400]" + Blanks(8)},
      {"every slot filled exactly",
       [] {
         Door.SecurityLevel = -99999;
         Door.NodeNumber = 12345;
         Door.BaudRate = "115200 V.42b";
       },
       "John Smith" + Blanks(20) + " TL:[45]" + Blanks(4) + "SL:[-99999]" + "NN:[12345]" +
           "BR:[115200 V.42b]"},
      // Wider values push the labels after them right, never cutting a value;
      // the labels come back to their columns once the slack allows.
      {"wide security level, node back in place", [] { Door.SecurityLevel = 1234567; },
       "John Smith" + Blanks(20) + " TL:[45]" + Blanks(4) + "SL:[1234567]" + "NN:[1]" + Blanks(3) +
           "BR:[2400]" + Blanks(8)},
      {"all values too wide, row cut at 80",
       [] {
         Door.SecurityLevel = -2147483647 - 1;
         Door.NodeNumber = -32768;
         Door.BaudRate = "115200 V.42bis/LAPM";
       },
       "John Smith" + Blanks(20) + " TL:[45]" + Blanks(4) + "SL:[-2147483648]" + "NN:[-32768]" +
           "BR:[115200 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.set();
    ASSERT_EQ(c.expected.size(), 80u);
    EXPECT_EQ(StatusRow24(), c.expected);
  }
}

TEST_F(StatusLineTest, Row25CutsTheLocationAndKeepsTheLegendAt31) {
  const std::string legend = " [F7-Exit]   [F8-Dos]   [F9-Hangup]   [F10-Chat]";
  ASSERT_EQ(legend.size(), 48u);
  EXPECT_EQ(StatusRow25(), "Springfield, IL" + Blanks(15) + legend + "  ");

  Door.UserLocation = "Llanfairpwllgwyngyll, Anglesey, Wales";
  EXPECT_EQ(StatusRow25(), "Llanfairpwllgwyngyll, Anglesey" + legend + "  ");

  Door.UserLocation = "";
  EXPECT_EQ(StatusRow25(), Blanks(30) + legend + "  ");
}

TEST_F(StatusLineTest, DrawsBothRowsInStatusColorAndTouchesNothingElse) {
  StartRemoteScreen(kGraphicsAnsi);
  Door.StatusColor = 0x4E;
  SendText("hello");
  Door.LastActivity = 1234;
  const int16_t row = Door.CursorRow, col = Door.CursorCol, attr = Door.CurrentAttr;
  const int hw_row = sp.CursorRowShown(), hw_col = sp.CursorColShown();
  const std::string before23 = sp.Row(23);
  sp.ClearSent();

  ShowStatusLine();

  EXPECT_EQ(sp.Row(24), StatusRow24());
  EXPECT_EQ(sp.Row(25), StatusRow25());
  for (int r = 24; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(sp.Attr(r, c), 0x4E) << r << "," << c;
  EXPECT_EQ(sp.Row(23), before23);
  EXPECT_EQ(sp.Sent(), "");
  EXPECT_EQ(Door.CursorRow, row);
  EXPECT_EQ(Door.CursorCol, col);
  EXPECT_EQ(Door.CurrentAttr, attr);
  EXPECT_EQ(sp.CursorRowShown(), hw_row);
  EXPECT_EQ(sp.CursorColShown(), hw_col);
  EXPECT_EQ(Door.LastActivity, 1234);
  EXPECT_EQ(Door.WindowBottom, 23);

  // The next output goes on where it would have.
  SendText("!");
  EXPECT_EQ(sp.RowTrim(1), "hello!");
}

}  // namespace
}  // namespace vantra::test
