// Saving a screen rectangle and redrawing it on both sides: the wire bytes
// of a restore, the local screen it rebuilds, trimming, and the buffer-size
// rule.
#include "fixture.h"

namespace vantra::test {
namespace {

class ScreenSaveTest : public DoorTest {
 protected:
  // A rectangle of one character and one attribute straight into video
  // memory.
  static void Paint(int top, int left, int bottom, int right, char ch, uint8_t attr) {
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) PutCell(r, c, uint8_t(ch), attr);
  }
  std::vector<std::string> Rows(int top, int bottom) {
    std::vector<std::string> rows;
    for (int r = top; r <= bottom; ++r) rows.push_back(sp.Row(r));
    return rows;
  }
  std::vector<int> Attrs(int top, int bottom) {
    std::vector<int> attrs;
    for (int r = top; r <= bottom; ++r)
      for (int c = 1; c <= 80; ++c) attrs.push_back(sp.Attr(r, c));
    return attrs;
  }
};

TEST_F(ScreenSaveTest, OneColourRectangleRestoresWithOneColourChange) {
  StartRemoteScreen(kGraphicsAnsi);
  Paint(10, 12, 14, 34, 'x', 0x1E);
  CellBuffer buffer;
  GetANSIScreen(buffer, 10, 12, 14, 34);
  ASSERT_EQ(buffer.size(), 115u);
  sp.ClearSent();

  PutANSIScreen(buffer, 10, 12, 14, 34, "N");
  std::string expected = "\x1b[1;33;44m";
  for (int r = 10; r <= 14; ++r) expected += "\x1b[" + std::to_string(r) + ";12H" + std::string(23, 'x');
  EXPECT_EQ(sp.Sent(), expected);
}

// Blink follows the colour: an ANSI colour with a dark foreground resets
// every attribute and the AVATAR colour code has no blink bit, so a blink
// command sent first would be undone by the colour after it.
TEST_F(ScreenSaveTest, ColourChangesOnlyWhereTheAttributeChangesAndBlinkFollowsTheColour) {
  StartRemoteScreen(kGraphicsAnsi);
  PutCell(3, 5, 'a', 0x07);
  PutCell(3, 6, 'b', 0x07);
  PutCell(3, 7, 'c', 0x8F);  // blinking white on black
  PutCell(3, 8, 'd', 0x8F);
  PutCell(4, 5, 'e', 0x8F);  // carries over from the row above: no change
  PutCell(4, 6, 'f', 0x24);
  PutCell(4, 7, 'g', 0x24);
  PutCell(4, 8, 'h', 0x24);
  CellBuffer buffer;
  GetANSIScreen(buffer, 3, 5, 4, 8);
  sp.ClearSent();

  PutANSIScreen(buffer, 3, 5, 4, 8, "N");
  EXPECT_EQ(sp.Sent(),
            "\x1b[0;37;40m\x1b[3;5Hab\x1b[1;37;40m\x1b[5mcd"
            "\x1b[4;5He\x1b[0;31;42mfgh");
}

TEST_F(ScreenSaveTest, AvatarRestoreUsesAvatarCodes) {
  StartRemoteScreen(kGraphicsAvatar);
  PutCell(2, 1, 'q', 0x9E);
  CellBuffer buffer;
  GetANSIScreen(buffer, 2, 1, 2, 1);
  sp.ClearSent();
  PutANSIScreen(buffer, 2, 1, 2, 1, "N");
  EXPECT_EQ(sp.Sent(), B("\x16\x01\x1e\x16\x02\x16\x08\x02\x01q", 10));
}

// Restoring rows 1-23 rebuilds the screen cell for cell, every attribute
// with its blink bit, on both sides: locally and on the caller's terminal
// (the wire bytes replayed on a screen of their own). The last cell of row
// 23 is included (the restore opens the window to row 24, so that cell does
// not scroll). The caller's cursor stands elsewhere when the restore starts,
// so the first row must be positioned on the wire whatever the window change
// did to the local cursor.
TEST_F(ScreenSaveTest, RestoreRebuildsTheScreenOnBothSides) {
  for (int16_t mode : {kGraphicsAnsi, kGraphicsAvatar}) {
    ResetDoorState();
    sp.Reset();
    StartRemoteScreen(mode);
    for (int r = 1; r <= 23; ++r)
      for (int c = 1; c <= 80; ++c)
        PutCell(r, c, uint8_t(c % 7 == 0 ? ' ' : 'A' + (r * c) % 26),
                uint8_t((r * 29 + (c / 3) * 0x47) & 0xFF));
    // Blink on and off behind one colour pair, and off behind a bright one.
    const uint8_t edges[] = {0x07, 0x87, 0x07, 0x8E, 0x0E, 0x84, 0x04, 0x8F, 0x1F};
    for (int c = 1; c <= 9; ++c) PutCell(1, c, uint8_t('a' + c), edges[c - 1]);
    PutCell(23, 80, '#', 0xCE);
    PutCell(24, 1, 'S', 0x1F);  // status line: never part of a restore
    const auto rows = Rows(1, 23);
    const auto attrs = Attrs(1, 23);
    CellBuffer buffer;
    GetANSIScreen(buffer, 1, 1, 23, 80);
    Paint(1, 1, 23, 80, '.', 0x70);
    PositionCursor(9, 30);

    PutANSIScreen(buffer, 1, 1, 23, 80, "N");
    EXPECT_EQ(Rows(1, 23), rows) << "mode " << mode;
    EXPECT_EQ(Attrs(1, 23), attrs) << "mode " << mode;
    EXPECT_EQ(sp.Row(24)[0], 'S');
    EXPECT_EQ(CallerScreen::Of(sp.Sent()).DifferenceFromLocal(sp, 1, 23), "") << "mode " << mode;
  }
}

TEST_F(ScreenSaveTest, TrimmedRowsStopAtTheirLastNonBlank) {
  StartRemoteScreen(kGraphicsAnsi);
  Paint(5, 1, 6, 10, ' ', 0x07);
  PutCell(5, 1, 'a', 0x07);
  PutCell(5, 2, 'b', 0x07);
  CellBuffer buffer;
  GetANSIScreen(buffer, 5, 1, 6, 10);
  Paint(5, 1, 6, 10, '*', 0x07);  // what is now behind the blanks stays
  sp.ClearSent();

  PutANSIScreen(buffer, 5, 1, 6, 10, "Y");
  EXPECT_EQ(sp.Sent(), "\x1b[0;37;40m\x1b[5;1Hab\x1b[6;1H");
  EXPECT_EQ(sp.Row(5).substr(0, 10), "ab********");
  EXPECT_EQ(sp.Row(6).substr(0, 10), "**********");

  sp.ClearSent();
  PutANSIScreen(buffer, 5, 1, 6, 10, "y");  // only "N" keeps the blanks
  EXPECT_EQ(sp.Sent().find("  "), std::string::npos);
  PutANSIScreen(buffer, 5, 1, 6, 10, "N");
  EXPECT_EQ(sp.Row(6).substr(0, 10), std::string(10, ' '));
}

TEST_F(ScreenSaveTest, ControlBytesInCellsGoOutUnchanged) {
  StartRemoteScreen(kGraphicsAvatar);
  PutCell(2, 2, 0, 0x07);
  PutCell(2, 3, 1, 0x07);
  CellBuffer buffer;
  GetANSIScreen(buffer, 2, 2, 2, 3);
  sp.ClearSent();
  PutANSIScreen(buffer, 2, 2, 2, 3, "N");
  const std::string sent = sp.Sent();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent.substr(sent.size() - 2), B("\x00\x01", 2));
}

TEST_F(ScreenSaveTest, WindowIsLeftAtRowsOneToTwentyThree) {
  StartRemoteScreen(kGraphicsAnsi);
  SetTextWindow(10, 5, 40, 12);
  CellBuffer buffer;
  GetANSIScreen(buffer, 1, 1, 1, 2);
  PutANSIScreen(buffer, 1, 1, 1, 2, "Y");
  EXPECT_EQ(Door.WindowLeft, 1);
  EXPECT_EQ(Door.WindowTop, 1);
  EXPECT_EQ(Door.WindowRight, 80);
  EXPECT_EQ(Door.WindowBottom, 23);
}

TEST_F(ScreenSaveTest, PlainTextSessionSavesAndSendsNothing) {
  StartRemoteScreen(kGraphicsPlain);
  Paint(1, 1, 1, 5, 'z', 0x1E);
  CellBuffer buffer{7, 7};
  GetANSIScreen(buffer, 1, 1, 1, 5);
  EXPECT_EQ(buffer, (CellBuffer{7, 7}));
  PutANSIScreen(CellBuffer(5, 0x0741), 1, 1, 1, 5, "N");
  EXPECT_EQ(sp.Sent(), "");
  EXPECT_EQ(sp.Row(1).substr(0, 5), "zzzzz");
}

TEST_F(ScreenSaveTest, BufferSizeAllowsOnlyRowsOneToTwentyThree) {
  struct Case {
    int16_t top, left, bottom, right, size;
  } cases[] = {{1, 1, 23, 80, 1840}, {10, 12, 14, 34, 115}, {1, 1, 24, 80, -1},
               {0, 5, 5, 10, -1},    {3, 0, 5, 10, -1},     {3, 5, 5, 81, -1},
               {23, 80, 23, 80, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(ScreenBufferSize(c.top, c.left, c.bottom, c.right), c.size)
        << c.top << "," << c.left << "," << c.bottom << "," << c.right;
}

TEST_F(ScreenSaveTest, BlinkCommandPerEmulation) {
  struct Case {
    int16_t mode;
    std::string bytes;
  } cases[] = {{kGraphicsPlain, ""},
               {kGraphicsAnsi, "\x1b[5m"},
               {kGraphicsAvatar, B("\x16\x02", 2)},
               {kGraphicsOther, ""}};
  for (const Case& c : cases) {
    StartRemoteScreen(c.mode);
    sp.ClearSent();
    SendBlink();
    EXPECT_EQ(sp.Sent(), c.bytes) << "mode " << c.mode;
  }
}

}  // namespace
}  // namespace vantra::test
