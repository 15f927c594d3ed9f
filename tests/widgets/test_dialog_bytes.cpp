// Exact bytes of the dialog box: the page redraw, the AVATAR-scroll path,
// Bottom on the last page moving only the bar, and the scroll indicator's
// row worked out in single precision.
#include "widget_fixture.h"

namespace vantra::test {
namespace {

using namespace std::string_literals;

class DialogBytesTest : public WaitingRemoteTest {
 protected:
  // Local keys handed over one at a time; sent[i] is what key i caused.
  int16_t Run(std::vector<std::string> keys, int items = 50, int16_t top = 9, int16_t rows = 5) {
    keys_ = std::move(keys);
    sp.AtIdleWait(1, [this] { Next(); });
    int16_t r = DialogBox(Numbered(items), top, 15, rows, 10, "N", "N", "N", 1, 9, 0, 1, 7);
    sent.push_back(sp.TakeSent());
    return r;
  }
  std::vector<std::string> sent;

 private:
  void Next() {
    sent.push_back(sp.TakeSent());
    if (next_ >= keys_.size()) return;
    sp.QueueLocalKey(keys_[next_++]);
    sp.AtIdleWait(1, [this] { Next(); });
  }
  std::vector<std::string> keys_;
  size_t next_ = 0;
};

std::string At(int r, int c) {
  return "\x1b[" + std::to_string(r) + ";" + std::to_string(c) + "H";
}

TEST_F(DialogBytesTest, PageDownBlanksAndRewritesEachLineThenTheBarAndIndicator) {
  Start(1);
  EXPECT_EQ(Run({"3", "\r"}), 6);
  std::string page = "\x1b[0;37;44m";
  for (int n = 1; n <= 5; ++n)
    page += At(9 + n, 17) + std::string(10, ' ') + At(9 + n, 17) + "Item #" + std::to_string(5 + n);
  page += At(10, 17) + "\x1b[0;30;47mItem #6   ";
  page += At(10, 28) + "\x1b[0;30;44m\xB3" + At(10, 28) + "\x1b[0;37;40m\xDB";
  EXPECT_EQ(sent[1], page);
}

// GraphicsMode 3 sends no cursor or colour codes, so a scroll is the old bar
// line filled to the width, the seven-byte scroll code and the new bar line.
TEST_F(DialogBytesTest, ModeThreeScrollBytes) {
  Start(3);
  EXPECT_EQ(Run({"2", "2", "2", "2", "2", "8", "8", "8", "8", "8", "\r"}), 1);
  EXPECT_EQ(sent[5],
            "Item #5   "s + B("\x16\x0a\x01\x0a\x10\x0e\x1b", 7) + "Item #6   " + "\xB3\xDB");
  EXPECT_EQ(sent[10], "Item #2   "s + B("\x16\x0b\x01\x0a\x10\x0e\x1b", 7) + "Item #1   ");
}

// Bottom when the last page is shown but the bar is above its last line
// moves the bar only.
TEST_F(DialogBytesTest, BottomOnTheLastPageMovesTheBar) {
  Start(1);
  EXPECT_EQ(Run({"1", "8", "8", "1", "\r"}), 50);
  const std::string move =
      At(12, 17) + "\x1b[0;37;44mItem #48  " + At(14, 17) + "\x1b[0;30;47mItem #50  ";
  ASSERT_GE(sent[4].size(), move.size());
  EXPECT_EQ(sent[4].substr(0, move.size()), move);
}

// The indicator's row is worked out in single precision: at item 10 of 12 in
// seven rows, 6 * (10/12) comes to exactly 5 (a double product of the same
// fraction falls just short of it and would leave the block a row higher).
TEST_F(DialogBytesTest, IndicatorRowInSinglePrecision) {
  Start(1);
  EXPECT_EQ(Run({"2", "2", "2", "2", "2", "2", "2", "2", "2", "\r"}, 12, 1, 7), 10);
  const std::string moved =
      At(2 + 4, 28) + "\x1b[0;30;44m\xB3" + At(2 + 5, 28) + "\x1b[0;37;40m\xDB";
  ASSERT_GE(sent[9].size(), moved.size());
  EXPECT_EQ(sent[9].substr(sent[9].size() - moved.size()), moved);
  EXPECT_EQ(sp.Row(7)[27], '\xDB');
}

}  // namespace
}  // namespace vantra::test
