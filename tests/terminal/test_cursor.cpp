// Cursor and screen control: the exact bytes in each emulation, and what
// the local screen makes of them.
#include <functional>

#include "fixture.h"

namespace vantra::test {
namespace {

using namespace std::string_literals;

TEST_F(DoorTest, CursorOperationBytesPerMode) {
  struct Case {
    const char* name;
    std::function<void()> op;
    std::string sent[4];  // GraphicsMode 0, 1, 2, 3
  } cases[] = {
      {"PositionCursor 5,10",
       [] { PositionCursor(5, 10); },
       {"", "\x1b[5;10H", "\x16\x08\x05\x0a", ""}},
      {"CursorUp 1", [] { CursorUp(1); }, {"", "\x1b[A", "\x16\x03", ""}},
      {"CursorUp 3", [] { CursorUp(3); }, {"", "\x1b[3A", "\x16\x03\x16\x03\x16\x03", ""}},
      {"CursorDown 2", [] { CursorDown(2); }, {"", "\x1b[2B", "\x16\x04\x16\x04", ""}},
      {"CursorRight 1", [] { CursorRight(1); }, {"", "\x1b[C", "\x16\x06", ""}},
      {"CursorLeft 3", [] { CursorLeft(3); }, {"", "\x1b[3D", "\x16\x05\x16\x05\x16\x05", ""}},
      {"CursorUp 0", [] { CursorUp(0); }, {"", "\x1b[0A", "", ""}},
      {"CursorLeft -2", [] { CursorLeft(-2); }, {"", "", "", ""}},
      {"ClearToEndOfLine", [] { ClearToEndOfLine(); }, {"", "\x1b[K", "\x16\x07", ""}},
      {"ClearScreen", [] { ClearScreen(); }, {"", "\x1b[2J\x1b[H", "\x0c", "\x0c"}},
      {"SaveCursor", [] { SaveCursor(); }, {"", "\x1b[s", "", ""}},
      {"RestoreCursor", [] { RestoreCursor(); }, {"", "\x1b[u", "\x16\x08\x01\x01", ""}},
      {"SendRepeat", [] { SendRepeat("----"); }, {"----", "----", "\x19-\x04", "----"}},
      {"SendRepeat empty", [] { SendRepeat(""); }, {"", "", "", ""}},
      {"SendBackspaces 2",
       [] { SendBackspaces(2); },
       {"\b \b\b \b", "\b \b\b \b", "\b \b\b \b", "\b \b\b \b"}},
      {"SendBackspaces 0", [] { SendBackspaces(0); }, {"", "", "", ""}},
      {"SendNewLines 2", [] { SendNewLines(2); }, {"\r\n\r\n", "\r\n\r\n", "\r\n\r\n", "\r\n\r\n"}},
      {"SendNewLines -1", [] { SendNewLines(-1); }, {"", "", "", ""}},
  };
  for (const auto& c : cases) {
    for (int16_t mode = 0; mode < 4; ++mode) {
      ResetDoorState();
      sp.Reset();
      StartRemoteScreen(mode);
      c.op();
      EXPECT_EQ(sp.Sent(), c.sent[mode]) << c.name << ", mode " << mode;
    }
  }
}

TEST_F(DoorTest, PositionCursorSkipsWhereTheLocalCursorStands) {
  StartRemoteScreen(kGraphicsAnsi);
  PositionCursor(5, 10);
  EXPECT_EQ(sp.TakeSent(), "\x1b[5;10H");
  EXPECT_EQ(Door.CursorRow, 5);
  EXPECT_EQ(Door.CursorCol, 10);
  PositionCursor(5, 10);
  EXPECT_EQ(sp.TakeSent(), "");
  // Outside the window only the caller's cursor moves, so it goes again.
  PositionCursor(24, 1);
  PositionCursor(24, 1);
  EXPECT_EQ(sp.TakeSent(), "\x1b[24;1H\x1b[24;1H");
  EXPECT_EQ(Door.CursorRow, 5);
  Door.GraphicsMode = kGraphicsAvatar;
  PositionCursor(23, 80);
  EXPECT_EQ(sp.TakeSent(), "\x16\x08\x17\x50");
  EXPECT_EQ(Door.CursorRow, 23);
  EXPECT_EQ(Door.CursorCol, 80);
}

// Text that ends on column 80 wraps the local cursor to the next row, but
// a caller's window wider than 80 columns goes on in column 81 (a VT-style
// one waits on column 80): the move to the next row's start is sent all
// the same, until an absolute move puts both cursors in one place again.
TEST_F(DoorTest, PositionCursorAfterAWrapAtTheRightEdgeStillMoves) {
  struct Case {
    int16_t mode;
    std::string to_3_1, to_2_5;
  } cases[] = {{kGraphicsAnsi, "\x1b[3;1H", "\x1b[2;5H"},
               {kGraphicsAvatar, "\x16\x08\x03\x01", "\x16\x08\x02\x05"}};
  for (const Case& c : cases) {
    for (bool repeat : {false, true}) {
      StartRemoteScreen(c.mode);
      PositionCursor(2, 71);
      if (repeat) {
        SendRepeat(std::string(10, '-'));
      } else {
        SendRaw("0123456789");
      }
      ASSERT_EQ(Door.CursorRow, 3);
      ASSERT_EQ(Door.CursorCol, 1);
      sp.ClearSent();
      PositionCursor(3, 1);
      EXPECT_EQ(sp.TakeSent(), c.to_3_1) << c.mode << (repeat ? " repeat" : "");
      PositionCursor(3, 1);
      EXPECT_EQ(sp.TakeSent(), "") << "both cursors are at 3,1 now";
      // Text that stops short of the edge leaves the cursors together.
      SendRaw("abc");
      PositionCursor(2, 5);
      PositionCursor(2, 5);
      EXPECT_EQ(sp.TakeSent(), "abc" + c.to_2_5);
    }
  }
}

TEST_F(DoorTest, CursorMovesActLocally) {
  for (int16_t mode : {kGraphicsAnsi, kGraphicsAvatar}) {
    ResetDoorState();
    sp.Reset();
    StartLocalScreen(mode);
    PositionCursor(10, 10);
    CursorUp(3);
    CursorRight(5);
    CursorDown(1);
    CursorLeft(2);
    EXPECT_EQ(Door.CursorRow, 8) << mode;
    EXPECT_EQ(Door.CursorCol, 13) << mode;
  }
}

TEST_F(DoorTest, ClearScreenClearsTheWindowAndRedrawsTheStatusLine) {
  for (int16_t mode : {1, 2, 3}) {
    ResetDoorState();
    sp.Reset();
    StartLocalScreen(mode);
    SendRaw("old text");
    ClearScreen();
    EXPECT_EQ(sp.RowTrim(1), "") << mode;
    EXPECT_EQ(sp.Row(24), StatusRow24()) << mode;
    EXPECT_EQ(sp.Row(25), StatusRow25()) << mode;
    EXPECT_EQ(Door.CursorRow, 1);
    EXPECT_EQ(Door.CursorCol, 1);
  }
}

TEST_F(DoorTest, ClearScreenInPlainTextLeavesEverything) {
  StartLocalScreen(kGraphicsPlain);
  SendRaw("old text");
  PutCell(24, 1, 'S', 0x1F);
  ClearScreen();
  EXPECT_EQ(sp.RowTrim(1), "old text");
  EXPECT_EQ(sp.RowTrim(24), "S");
  EXPECT_EQ(Door.CursorCol, 9);
}

TEST_F(DoorTest, AvatarSaveAndRestoreStayLocalExceptTheFinalMove) {
  StartRemoteScreen(kGraphicsAvatar);
  PositionCursor(4, 20);
  SaveCursor();
  PositionCursor(9, 2);
  sp.ClearSent();
  RestoreCursor();
  EXPECT_EQ(sp.Sent(), "\x16\x08\x04\x14");
  EXPECT_EQ(Door.CursorRow, 4);
  EXPECT_EQ(Door.CursorCol, 20);
  EXPECT_EQ(sp.CursorRowShown(), 4);
  EXPECT_EQ(sp.CursorColShown(), 20);
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(sp.RowTrim(r), "");
}

TEST_F(DoorTest, AvatarRestoreInALocalSessionSendsNothing) {
  StartLocalScreen(kGraphicsAvatar);
  PositionCursor(4, 20);
  SaveCursor();
  PositionCursor(9, 2);
  RestoreCursor();
  EXPECT_EQ(Door.CursorRow, 4);
  EXPECT_EQ(Door.CursorCol, 20);
  EXPECT_EQ(sp.Sent(), "");
}

TEST_F(DoorTest, AnsiSaveAndRestoreGoThroughTheInterpreter) {
  StartLocalScreen(kGraphicsAnsi);
  PositionCursor(6, 7);
  SaveCursor();
  PositionCursor(12, 30);
  RestoreCursor();
  EXPECT_EQ(Door.CursorRow, 6);
  EXPECT_EQ(Door.CursorCol, 7);
}

TEST_F(DoorTest, PlainTextSaveRemembersNothing) {
  StartLocalScreen(kGraphicsPlain);
  SendRaw("\x1b[5;5H");
  SaveCursor();
  EXPECT_EQ(Door.SavedCursorRow, 1);
  SendRaw("\x1b[8;8H");
  RestoreCursor();
  EXPECT_EQ(Door.CursorRow, 8);
}

TEST_F(DoorTest, SendRepeatInAvatarSplitsLongRuns) {
  struct Case {
    std::size_t length;
    std::string sent;
  } cases[] = {
      {40, "\x19-\x28"},
      {255, "\x19-\xff"},
      {256, "\x19-\xff\x19-\x01"},
      {510, "\x19-\xff\x19-\xff"},
      {600, "\x19-\xff\x19-\xff\x19-\x5a"},
  };
  for (const auto& c : cases) {
    ResetDoorState();
    sp.Reset();
    StartRemoteScreen(kGraphicsAvatar);
    SendRepeat(std::string(c.length, '-'));
    EXPECT_EQ(sp.Sent(), c.sent) << c.length;
    // The whole run is drawn: full rows, then the rest.
    const std::size_t full = c.length / 80, rest = c.length % 80;
    for (std::size_t r = 1; r <= full; ++r)
      EXPECT_EQ(sp.Row(int(r)), std::string(80, '-')) << c.length;
    EXPECT_EQ(sp.RowTrim(int(full + 1)), std::string(rest, '-')) << c.length;
  }
}

TEST_F(DoorTest, SendBackspacesEraseLeftOfTheCursor) {
  StartLocalScreen(kGraphicsPlain);
  SendRaw("abcd");
  SendBackspaces(3);
  EXPECT_EQ(sp.RowTrim(1), "a");
  EXPECT_EQ(Door.CursorCol, 2);
  SendNewLines(2);
  EXPECT_EQ(Door.CursorRow, 3);
  EXPECT_EQ(Door.CursorCol, 1);
}

TEST_F(DoorTest, PrintAtAndPrintAtRaw) {
  StartRemoteScreen(kGraphicsAnsi);
  PrintAt(3, 5, "a|Yb", 7, 1);
  EXPECT_EQ(sp.TakeSent(), "\x1b[0;37;44m\x1b[3;5Ha\x1b[1;33;44mb");
  EXPECT_EQ(sp.Row(3).substr(4, 2), "ab");
  EXPECT_EQ(sp.Attr(3, 6), 0x1E);
  PrintAtRaw(4, 5, "x|Yz", 14, 1);  // colour and place in force: only the text
  EXPECT_EQ(sp.TakeSent(), "\x1b[4;5Hx|Yz");
  PrintAt(4, 9, "!", 14, 1);
  EXPECT_EQ(sp.TakeSent(), "!");
  EXPECT_EQ(sp.RowTrim(4), "    x|Yz!");
}

TEST(MaxMinInt, Table) {
  struct Case {
    int16_t a, b, max, min;
  } cases[] = {{3, 3, 3, 3}, {-1, 2, 2, -1}, {7, -7, 7, -7}, {-32768, 32767, 32767, -32768}};
  for (const auto& c : cases) {
    EXPECT_EQ(MaxInt(c.a, c.b), c.max);
    EXPECT_EQ(MinInt(c.a, c.b), c.min);
  }
}

}  // namespace
}  // namespace vantra::test
