// MakeWindow: the exact bytes of a frame in ANSI and AVATAR, the screen it
// draws, title placement, and what it does with frames it cannot draw.
#include "fixture.h"

namespace vantra::test {
namespace {

const std::string kH78(78, '\xC4');
const std::string kSpaces78(78, ' ');

class WindowTest : public DoorTest {};

TEST_F(WindowTest, FullWidthTypeOneFrameInAnsi) {
  StartRemoteScreen(kGraphicsAnsi);
  MakeWindow(1, 1, 5, 80, "", "", 1, 9, 0, 1, 0);
  const std::string lit = "\x1b[1;34;44m", shade = "\x1b[0;30;44m";
  // Each row's right side ends in column 80, which wraps the local cursor
  // to the start of the next row; the caller's terminal need not have
  // wrapped (a wider window, a VT's pending wrap), so every row still gets
  // its cursor sequence.
  std::string side = lit + "\xB3" + shade + kSpaces78 + lit + shade + "\xB3";
  std::string expected = lit + "\xDA" + kH78 + shade + "\xBF" +  // top border
                         "\x1b[1;41H" +                          // empty title
                         "\x1b[2;1H" + side + "\x1b[3;1H" + side + "\x1b[4;1H" + side +  // rows 2-4
                         "\x1b[5;1H" + lit + "\xC0" + shade + kH78 + "\xD9" +  // bottom border
                         "\x1b[5;41H" + "\x1b[0;30;40m";
  EXPECT_EQ(sp.Sent(), expected);

  EXPECT_EQ(sp.Row(1), "\xDA" + kH78 + "\xBF");
  EXPECT_EQ(sp.Row(3), "\xB3" + kSpaces78 + "\xB3");
  EXPECT_EQ(sp.Row(5), "\xC0" + kH78 + "\xD9");
  EXPECT_EQ(sp.Attr(1, 1), 0x19);
  EXPECT_EQ(sp.Attr(1, 79), 0x19);
  EXPECT_EQ(sp.Attr(1, 80), 0x10);
  EXPECT_EQ(sp.Attr(3, 1), 0x19);
  EXPECT_EQ(sp.Attr(3, 40), 0x10);
  EXPECT_EQ(sp.Attr(3, 80), 0x10);
  EXPECT_EQ(sp.Attr(5, 1), 0x19);
  EXPECT_EQ(sp.Attr(5, 2), 0x10);
  EXPECT_EQ(sp.RowTrim(6), "");
  EXPECT_EQ(Door.LastForeground, 0);
  EXPECT_EQ(Door.LastBackground, 0);
}

TEST_F(WindowTest, SameFrameInAvatarUsesRepeatCodes) {
  StartRemoteScreen(kGraphicsAvatar);
  MakeWindow(1, 1, 5, 80, "", "", 1, 9, 0, 1, 0);
  const std::string lit = B("\x16\x01\x19", 3), shade = B("\x16\x01\x10", 3);
  const std::string hline = B("\x19\xC4\x4E", 3), blanks = B("\x19\x20\x4E", 3);
  std::string side = lit + "\xB3" + shade + blanks + lit + shade + "\xB3";
  std::string expected = lit + "\xDA" + hline + shade + "\xBF" + B("\x16\x08\x01\x29", 4) +
                         B("\x16\x08\x02\x01", 4) + side + B("\x16\x08\x03\x01", 4) + side +
                         B("\x16\x08\x04\x01", 4) + side + B("\x16\x08\x05\x01", 4) + lit + "\xC0" +
                         shade + hline + "\xD9" + B("\x16\x08\x05\x29", 4) + B("\x16\x01\x00", 3);
  EXPECT_EQ(sp.Sent(), expected);
  EXPECT_EQ(sp.Row(2), "\xB3" + kSpaces78 + "\xB3");
  EXPECT_EQ(sp.Row(5), "\xC0" + kH78 + "\xD9");
}

TEST_F(WindowTest, DoubleFrameIsOneColour) {
  StartRemoteScreen(kGraphicsAnsi);
  MakeWindow(10, 38, 22, 42, "", "", 3, 4, 4, 5, 0);
  EXPECT_EQ(sp.Row(10).substr(37, 5), "\xC9\xCD\xCD\xCD\xBB");
  for (int r = 11; r <= 21; ++r) ASSERT_EQ(sp.Row(r).substr(37, 5), "\xBA   \xBA") << r;
  EXPECT_EQ(sp.Row(22).substr(37, 5), "\xC8\xCD\xCD\xCD\xBC");
  for (int c = 38; c <= 42; ++c) {
    EXPECT_EQ(sp.Attr(10, c), 0x54);
    EXPECT_EQ(sp.Attr(22, c), 0x54);
  }
  EXPECT_EQ(sp.Attr(15, 40), 0x50);
  EXPECT_EQ(sp.Attr(15, 42), 0x54);
  EXPECT_EQ(sp.RowTrim(9), "");
  EXPECT_EQ(sp.Row(15).substr(42), std::string(38, ' '));
}

// (left + right - length + 1) / 2, halves to the even neighbour.
TEST_F(WindowTest, TitlesAreCentredWithHalvesToEven) {
  struct Case {
    std::string title;
    int col;
  } cases[] = {{"abc", 40}, {"abcde", 38}, {"abcd", 39}, {"x", 40}};
  for (const Case& c : cases) {
    StartRemoteScreen(kGraphicsAnsi);
    sp.ClearSent();
    MakeWindow(1, 1, 3, 80, c.title, c.title, 2, 9, 0, 1, 14);
    for (int row : {1, 3}) {
      EXPECT_EQ(sp.Row(row).substr(c.col - 1, c.title.size()), c.title) << c.title;
      EXPECT_EQ(sp.Row(row)[c.col - 2], '\xC4') << c.title;
      EXPECT_EQ(sp.Attr(row, c.col), 0x1E) << c.title;
    }
    EXPECT_NE(sp.Sent().find("\x1b[3;" + std::to_string(c.col) + "H" + c.title +
                             "\x1b[0;30;40m"),
              std::string::npos)
        << c.title;
  }
}

TEST_F(WindowTest, TwoRowWindowHasOnlyItsBorderLines) {
  StartRemoteScreen(kGraphicsAnsi);
  MakeWindow(4, 10, 5, 20, "", "", 1, 9, 0, 1, 0);
  EXPECT_EQ(sp.Row(4).substr(9, 11), std::string("\xDA").append(9, '\xC4').append("\xBF"));
  EXPECT_EQ(sp.Row(5).substr(9, 11), std::string("\xC0").append(9, '\xC4').append("\xD9"));
  EXPECT_EQ(sp.Sent().find(std::string(9, ' ')), std::string::npos);
  EXPECT_EQ(sp.RowTrim(6), "");
}

TEST_F(WindowTest, PlainTextSessionSendsNothing) {
  StartRemoteScreen(kGraphicsPlain);
  MakeWindow(1, 1, 5, 80, "T", "B", 1, 9, 0, 1, 0);
  EXPECT_EQ(sp.Sent(), "");
  EXPECT_EQ(sp.RowTrim(1), "");
}

TEST_F(WindowTest, UnknownBorderTypeDrawsTheSingleOneColourFrame) {
  for (int16_t type : {0, 4, -1}) {
    StartRemoteScreen(kGraphicsAnsi);
    MakeWindow(2, 2, 4, 6, "", "", type, 12, 3, 0, 0);
    EXPECT_EQ(sp.Row(2).substr(1, 5), "\xDA\xC4\xC4\xC4\xBF") << type;
    EXPECT_EQ(sp.Row(3).substr(1, 5), "\xB3   \xB3") << type;
    EXPECT_EQ(sp.Row(4).substr(1, 5), "\xC0\xC4\xC4\xC4\xD9") << type;
    EXPECT_EQ(sp.Attr(2, 6), 0x0C) << type;
    EXPECT_EQ(sp.Attr(4, 4), 0x0C) << type;
  }
}

TEST_F(WindowTest, FramesThatCannotBeDrawnSendNothing) {
  struct Case {
    int16_t top, left, bottom, right;
  } cases[] = {{5, 5, 5, 20},  {5, 5, 10, 5},  {5, 10, 10, 9},  {0, 1, 3, 10},
               {1, 0, 3, 10},  {1, 1, 3, 81},  {20, 1, 24, 80}, {22, 70, 30, 200}};
  for (const Case& c : cases) {
    StartRemoteScreen(kGraphicsAnsi);
    sp.ClearSent();
    MakeWindow(c.top, c.left, c.bottom, c.right, "T", "", 1, 9, 0, 1, 0);
    EXPECT_EQ(sp.Sent(), "") << c.top << "," << c.left << "," << c.bottom << "," << c.right;
  }
}

TEST_F(WindowTest, LongTitlesAreCutToTheInnerWidth) {
  StartRemoteScreen(kGraphicsAnsi);
  MakeWindow(1, 1, 3, 10, "ABCDEFGHIJKLMN", "0123456789", 1, 9, 0, 1, 15);
  EXPECT_EQ(sp.Row(1).substr(0, 10), "\xDA" "ABCDEFGH" "\xBF");
  EXPECT_EQ(sp.Row(3).substr(0, 10), "\xC0" "01234567" "\xD9");
  EXPECT_EQ(sp.RowTrim(1).size(), 10u);

  // A window with no inside: the title has no room at all.
  StartRemoteScreen(kGraphicsAnsi);
  MakeWindow(5, 1, 6, 2, "Title", "Bottom", 2, 9, 0, 1, 15);
  EXPECT_EQ(sp.RowTrim(5), "\xDA\xBF");
  EXPECT_EQ(sp.RowTrim(6), "\xC0\xD9");
}

}  // namespace
}  // namespace vantra::test
