// The local interpreter's AVATAR side: ^Y, the ^V commands, insert mode and
// the ^V^Y pattern repeat.
#include "fixture.h"

namespace vantra::test {
namespace {

using namespace std::string_literals;

class AvatarTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    StartLocalScreen(kGraphicsAvatar);
  }
  void At(int row, int col) {
    Door.CursorRow = int16_t(row);
    Door.CursorCol = int16_t(col);
    PlaceLocalCursor();
  }
  // Rows 1..n filled with a distinct letter each, across the whole width.
  void FillRows(int n) {
    for (int r = 1; r <= n; ++r)
      for (int c = 1; c <= 80; ++c) PutCell(r, c, uint8_t('A' + r - 1), 7);
  }
  void ExpectCursor(int row, int col, const std::string& what = "") {
    EXPECT_EQ(Door.CursorRow, row) << what;
    EXPECT_EQ(Door.CursorCol, col) << what;
    EXPECT_EQ(sp.CursorRowShown(), row) << what;
    EXPECT_EQ(sp.CursorColShown(), col) << what;
  }
};

TEST_F(AvatarTest, RepeatDrawsTheCharacterAndWraps) {
  SendRaw(
      "\x19"
      "A\x05");
  EXPECT_EQ(sp.RowTrim(1), "AAAAA");
  ExpectCursor(1, 6);
  At(2, 78);
  SendRaw(
      "\x19"
      "B\x05");
  EXPECT_EQ(sp.Row(2).substr(77), "BBB");
  EXPECT_EQ(sp.RowTrim(3), "BB");
  ExpectCursor(3, 3);
}

TEST_F(AvatarTest, RepeatOfZeroAndOfControlBytes) {
  SendRaw("\x19\xc4\x00"s);
  EXPECT_EQ(sp.RowTrim(1), "");
  ExpectCursor(1, 1);
  // The character and the count may be any byte; a control byte is drawn.
  SendRaw("\x19\x0d\x0a");
  EXPECT_EQ(sp.Row(1).substr(0, 10), std::string(10, '\x0d'));
  ExpectCursor(1, 11);
  SendRaw("\x19\x1b\x02x");
  EXPECT_EQ(sp.Row(1).substr(10, 3), "\x1b\x1bx");
}

TEST_F(AvatarTest, RepeatOf255AtTheBottomScrolls) {
  At(23, 1);
  SendRaw(
      "\x19"
      "z\xff");
  // 255 = 3 full rows of 80 and 15: the bottom rows hold them after scrolling.
  EXPECT_EQ(sp.Row(20), std::string(80, 'z'));
  EXPECT_EQ(sp.Row(22), std::string(80, 'z'));
  EXPECT_EQ(sp.RowTrim(23), std::string(15, 'z'));
  EXPECT_EQ(sp.RowTrim(24), "");
  ExpectCursor(23, 16);
}

TEST_F(AvatarTest, AttributeCodes) {
  SendRaw("\x16\x01\x9f");
  EXPECT_EQ(Door.CurrentAttr, 0x1F);
  SendRaw("\x16\x02");
  EXPECT_EQ(Door.CurrentAttr, 0x9F);
  SendRaw(
      "x\x16\x01\x7c"
      "y");  // attribute 124 is "|": an argument, not text
  EXPECT_EQ(sp.Attr(1, 1), 0x9F);
  EXPECT_EQ(sp.Attr(1, 2), 0x7C);
  EXPECT_EQ(sp.RowTrim(1), "xy");
}

TEST_F(AvatarTest, CursorCommands) {
  struct Case {
    const char* name;
    std::string bytes;
    int row, col, want_row, want_col;
  } cases[] = {
      {"up", "\x16\x03", 5, 5, 4, 5},
      {"up at the top", "\x16\x03", 1, 5, 1, 5},
      {"down", "\x16\x04", 5, 5, 6, 5},
      {"down at the bottom", "\x16\x04", 23, 5, 23, 5},
      {"left", "\x16\x05", 5, 5, 5, 4},
      {"left at the edge", "\x16\x05", 5, 1, 5, 1},
      {"right", "\x16\x06", 5, 5, 5, 6},
      {"right at the edge", "\x16\x06", 5, 80, 5, 80},
      {"goto", "\x16\x08\x0a\x0d", 5, 5, 10, 13},
      {"goto row 24", "\x16\x08\x18\x01", 5, 5, 5, 5},
      {"goto column 81", "\x16\x08\x02\x51", 5, 5, 5, 5},
      {"goto 0,0", "\x16\x08\x00\x00"s, 5, 5, 5, 5},
      {"goto 23,80", "\x16\x08\x17\x50", 5, 5, 23, 80},
      {"goto arguments ESC and ^Y", "\x16\x08\x1b\x19", 5, 5, 5, 5},
  };
  for (const auto& c : cases) {
    At(c.row, c.col);
    SendRaw(c.bytes);
    ExpectCursor(c.want_row, c.want_col, c.name);
    EXPECT_EQ(Driver.SeqState, 0) << c.name;
  }
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(sp.RowTrim(r), "") << "row " << r;
}

TEST_F(AvatarTest, GotoIsBoundByTheWindow) {
  SetTextWindow(10, 5, 40, 12);
  SendRaw("\x16\x08\x04\x14");  // row 4 is above the window
  ExpectCursor(5, 10);
  SendRaw("\x16\x08\x0c\x28");
  ExpectCursor(12, 40);
}

TEST_F(AvatarTest, ClearToEndOfLineStopsAtTheWindowsRight) {
  FillRows(1);
  SetTextWindow(1, 1, 60, 23);
  At(1, 10);
  SendRaw("\x16\x01\x2e\x16\x07");
  EXPECT_EQ(sp.Row(1), std::string(9, 'A') + std::string(51, ' ') + std::string(20, 'A'));
  EXPECT_EQ(sp.Attr(1, 10), 0x2E);
  EXPECT_EQ(sp.Attr(1, 61), 0x07);
  ExpectCursor(1, 10);
}

TEST_F(AvatarTest, InsertModeShiftsTheRowUntilTheNextCommand) {
  SendRaw("ABCDEFGH\x16\x08\x01\x05\x16\x09XY");
  EXPECT_EQ(sp.RowTrim(1), "ABCDXYEFGH");
  ExpectCursor(1, 7);
  SendRaw("\x16\x08\x01\x01Z");  // ^V^H ends insert mode
  EXPECT_EQ(sp.RowTrim(1), "ZBCDXYEFGH");
  EXPECT_FALSE(Driver.InsertMode);
}

TEST_F(AvatarTest, InsertModeLosesColumn80AndGivesMovedCellsTheAttribute) {
  FillRows(1);
  PutCell(1, 80, 'z', 7);
  At(1, 79);
  SendRaw("\x16\x01\x1f\x16\x09Q");
  EXPECT_EQ(sp.Row(1).substr(76), "AAQA");
  EXPECT_EQ(sp.Attr(1, 79), 0x1F);
  EXPECT_EQ(sp.Attr(1, 80), 0x1F);
  EXPECT_EQ(sp.Attr(1, 78), 0x07);
}

TEST_F(AvatarTest, InsertModeEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    bool still_on;
  } cases[] = {
      {"^V 0", "\x16\x00"s, false},
      {"^Y", "\x19x\x01", false},
      {"^L", "\x0c", false},
      {"ESC [ alone", "\x1b[", true},
      {"ANSI parameter byte", "\x1b[1", false},
      {"^V^A", "\x16\x01\x07", false},
      {"^V^I", "\x16\x09", true},
      {"^V^Y", "\x16\x19\x01q\x01", true},
      {"text", "abc\r\n", true},
      {"ESC x", "\x1bx", true},
      {"^V A",
       "\x16"
       "A",
       true},
  };
  for (const auto& c : cases) {
    SendRaw("\x16\x09");
    SendRaw(c.bytes);
    EXPECT_EQ(Driver.InsertMode, c.still_on) << c.name;
    SendRaw("\x18\x0c");  // leave any open sequence, then clear
  }
}

TEST_F(AvatarTest, ScrollUpClampsToTheWindowBottom) {
  FillRows(25);
  SendRaw("\x16\x0a\x01\x01\x01\x1e\x50");
  EXPECT_EQ(sp.Row(1), std::string(80, 'B'));
  EXPECT_EQ(sp.Row(22), std::string(80, 'W'));
  EXPECT_EQ(sp.RowTrim(23), "");
  EXPECT_EQ(sp.Row(24), std::string(80, 'X'));
  ExpectCursor(1, 1);
}

TEST_F(AvatarTest, ScrollRectangles) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> rows;  // rows 1..5, columns 1..6
  } cases[] = {
      {"down 1 inner",
       "\x16\x0b\x01\x02\x02\x04\x05",
       {"AAAAAA", "B    B", "CBBBBC", "DCCCCD", "EEEEEE"}},
      {"up 2", "\x16\x0a\x02\x01\x01\x05\x06", {"CCCCCC", "DDDDDD", "EEEEEE", "      ", "      "}},
      {"up 0 blanks",
       "\x16\x0a\x00\x02\x02\x03\x03"s,
       {"AAAAAA", "B  BBB", "C  CCC", "DDDDDD", "EEEEEE"}},
      {"up 255 blanks",
       "\x16\x0a\xff\x01\x01\x02\x06",
       {"      ", "      ", "CCCCCC", "DDDDDD", "EEEEEE"}},
      {"top 0 left 0 raised to 1",
       "\x16\x0b\x01\x00\x00\x02\x02"s,
       {"  AAAA", "AABBBB", "CCCCCC", "DDDDDD", "EEEEEE"}},
      {"top below bottom",
       "\x16\x0a\x01\x05\x01\x02\x06",
       {"AAAAAA", "BBBBBB", "CCCCCC", "DDDDDD", "EEEEEE"}},
      {"left right of right",
       "\x16\x0b\x01\x01\x06\x05\x02",
       {"AAAAAA", "BBBBBB", "CCCCCC", "DDDDDD", "EEEEEE"}},
      {"below the window",
       "\x16\x0a\x01\x18\x01\x19\x50",
       {"AAAAAA", "BBBBBB", "CCCCCC", "DDDDDD", "EEEEEE"}},
      {"all zero",
       "\x16\x0a\x00\x00\x00\x00\x00"s,
       {"AAAAAA", "BBBBBB", "CCCCCC", "DDDDDD", "EEEEEE"}},
  };
  for (const auto& c : cases) {
    FillRows(25);
    SendRaw(c.bytes);
    for (int r = 1; r <= 5; ++r)
      EXPECT_EQ(sp.Row(r).substr(0, 6), c.rows[r - 1]) << c.name << " row " << r;
    EXPECT_EQ(sp.Row(24), std::string(80, 'X')) << c.name;
    EXPECT_EQ(sp.Row(25), std::string(80, 'Y')) << c.name;
    ExpectCursor(1, 1, c.name);
  }
}

TEST_F(AvatarTest, ClearAndFillRectanglesFromTheCursor) {
  FillRows(25);
  At(2, 3);
  SendRaw("\x16\x0c\x9e\x03\x05");  // attribute loses its blink bit
  EXPECT_EQ(sp.Row(2).substr(0, 6), "BB   B");
  EXPECT_EQ(sp.Row(3).substr(0, 6), "CC   C");
  EXPECT_EQ(sp.Row(4).substr(0, 6), "DDDDDD");
  EXPECT_EQ(sp.Attr(3, 5), 0x1E);
  EXPECT_EQ(Door.CurrentAttr, 0x1E);
  ExpectCursor(2, 3);

  SendRaw("\x16\x0d\xcf#\x02\x03");  // blink kept in the cells, not afterwards
  EXPECT_EQ(sp.Row(2).substr(0, 6), "BB#  B");
  EXPECT_EQ(sp.Attr(2, 3), 0xCF);
  EXPECT_EQ(Door.CurrentAttr, 0x4F);

  // Far corners are lowered to the window: rows 24 and 25 stay.
  At(22, 78);
  SendRaw("\x16\x0d\x70\x0a\xff\xff");
  EXPECT_EQ(sp.Row(22).substr(77), "\x0a\x0a\x0a");
  EXPECT_EQ(sp.Row(23).substr(77), "\x0a\x0a\x0a");
  EXPECT_EQ(sp.Row(24), std::string(80, 'X'));

  // A corner before the cursor fills nothing.
  At(10, 10);
  SendRaw("\x16\x0c\x07\x09\x50\x16\x0c\x07\x17\x09");
  EXPECT_EQ(sp.Row(9), std::string(80, 'I'));
  EXPECT_EQ(sp.Row(10), std::string(80, 'J'));
}

TEST_F(AvatarTest, DeleteCharacterUsesTheScreensLastColumn) {
  SendRaw("ABCDE\x16\x08\x01\x03\x16\x01\x1f\x16\x0e");
  EXPECT_EQ(sp.RowTrim(1), "ABDE");
  EXPECT_EQ(sp.Attr(1, 80), 0x1F);
  EXPECT_EQ(sp.Attr(1, 3), 0x07);  // D kept its own attribute
  ExpectCursor(1, 3);
  FillRows(2);
  At(2, 80);
  SendRaw("\x16\x0e");
  EXPECT_EQ(sp.Row(2), std::string(79, 'B') + " ");
}

TEST_F(AvatarTest, PatternRepeat) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string row1;
  } cases[] = {
      {"abc twice",
       "\x16\x19\x03"
       "abc\x02",
       "abcabc"},
      {"count 0",
       "\x16\x19\x02"
       "ab\x00"s,
       ""},
      {"length 0: next byte is the count",
       "\x16\x19\x00\x05"
       "x"s,
       "x"},
      {"codes inside are glyphs", "\x16\x19\x03\x1b\x16\x19\x02", "\x1b\x16\x19\x1b\x16\x19"},
      {"pattern of ESC [ 2 J", "\x16\x19\x04\x1b[2J\x01q", "\x1b[2Jq"},
  };
  for (const auto& c : cases) {
    SendRaw("\x0c");
    SendRaw(c.bytes);
    EXPECT_EQ(sp.RowTrim(1), c.row1) << c.name;
    EXPECT_EQ(Driver.PatternBytesLeft, 0) << c.name;
    EXPECT_TRUE(Driver.PatternText.empty()) << c.name;
  }
}

TEST_F(AvatarTest, LongPatternWrapsAndScrolls) {
  At(23, 1);
  std::string pattern(255, '.');
  pattern[0] = '<';
  pattern[254] = '>';
  SendRaw("\x16\x19\xff" + pattern + "\x02");
  // 510 cells from row 23 column 1: six full rows and 30 cells.
  EXPECT_EQ(sp.RowTrim(23), std::string(29, '.') + ">");
  ExpectCursor(23, 31);
  EXPECT_EQ(sp.RowTrim(24), "");
}

TEST_F(AvatarTest, NotACommandByteIsDrawn) {
  SendRaw("\x16\x41\x16\x0f\x16\xff");
  EXPECT_EQ(sp.RowTrim(1), "A\x0f\xff");
  EXPECT_EQ(Driver.SeqState, 0);
}

}  // namespace
}  // namespace vantra::test
