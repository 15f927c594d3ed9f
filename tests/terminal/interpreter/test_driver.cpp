// The local interpreter: control bytes, ANSI sequences, colours, music, the
// cursor report, and that a stream cut anywhere draws the same screen.
#include <random>

#include "fixture.h"
#include "terminal/music_player.h"

namespace vantra::test {
namespace {

using namespace std::string_literals;

class DriverTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    StartLocalScreen(kGraphicsAnsi);
  }
  void At(int row, int col) {
    Door.CursorRow = int16_t(row);
    Door.CursorCol = int16_t(col);
    PlaceLocalCursor();
  }
  void ExpectCursor(int row, int col, const std::string& what) {
    EXPECT_EQ(Door.CursorRow, row) << what;
    EXPECT_EQ(Door.CursorCol, col) << what;
    EXPECT_EQ(sp.CursorRowShown(), row) << what;
    EXPECT_EQ(sp.CursorColShown(), col) << what;
  }
};

std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 32 || c > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out;
}

TEST_F(DriverTest, LastCellOfTheWindowScrollsAtOnceAndSparesTheStatusRows) {
  SendRaw("top");
  PutCell(24, 1, 'S', 0x1F);
  PutCell(25, 80, 'T', 0x1F);
  At(23, 80);
  SendRaw("Z");
  EXPECT_EQ(sp.RowTrim(22), std::string(79, ' ') + "Z");
  EXPECT_EQ(sp.RowTrim(23), "");
  EXPECT_EQ(sp.RowTrim(1), "");  // "top" scrolled away
  ExpectCursor(23, 1, "after the scroll");
  EXPECT_EQ(sp.Row(24)[0], 'S');
  EXPECT_EQ(sp.Row(25)[79], 'T');
  EXPECT_EQ(sp.Attr(24, 1), 0x1F);
}

TEST_F(DriverTest, WrapAtTheWindowEdgeStaysInsideANarrowWindow) {
  SetTextWindow(10, 5, 14, 6);
  SendRaw("abcdefghijkl");
  // 5 columns x 2 rows: the third line scrolls the first away.
  EXPECT_EQ(sp.Row(5).substr(9, 5), "fghij");
  EXPECT_EQ(sp.Row(6).substr(9, 5), "kl   ");
  EXPECT_EQ(sp.RowTrim(4), "");
  EXPECT_EQ(sp.RowTrim(7), "");
  ExpectCursor(6, 12, "narrow window");
}

TEST_F(DriverTest, ControlBytes) {
  struct Case {
    const char* name;
    int row, col;
    std::string bytes;
    int want_row, want_col;
  } cases[] = {
      {"tab from 1", 4, 1, "\t", 4, 8},
      {"tab from 8", 4, 8, "\t", 4, 16},
      {"tab from 15", 4, 15, "\t", 4, 16},
      {"tab from 79", 4, 79, "\t", 4, 80},
      {"tab from 80", 4, 80, "\t", 4, 80},
      {"backspace", 4, 5, "\b", 4, 4},
      {"backspace at the left edge", 4, 1, "\b", 4, 1},
      {"carriage return", 4, 40, "\r", 4, 1},
      {"carriage return on the last row", 23, 40, "\r", 23, 1},
      {"line feed keeps the column", 4, 40, "\n", 5, 40},
  };
  for (const auto& c : cases) {
    At(c.row, c.col);
    SendRaw(c.bytes);
    ExpectCursor(c.want_row, c.want_col, c.name);
  }
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(sp.RowTrim(r), "") << "nothing drawn, row " << r;
}

TEST_F(DriverTest, LineFeedOnTheLastRowScrollsCarriageReturnNever) {
  At(22, 1);
  SendRaw("one");
  At(23, 1);
  SendRaw("two");
  At(23, 40);
  SendRaw("\r");
  EXPECT_EQ(sp.RowTrim(23), "two");
  SendRaw("\n");
  EXPECT_EQ(sp.RowTrim(21), "one");
  EXPECT_EQ(sp.RowTrim(22), "two");
  EXPECT_EQ(sp.RowTrim(23), "");
  ExpectCursor(23, 1, "CR LF");
}

TEST_F(DriverTest, BellSoundsAndDrawsNothing) {
  SendRaw("a\ab");
  ASSERT_EQ(sp.Tones().size(), 1u);
  EXPECT_EQ(sp.Tones()[0].freq_hz, 3150);
  EXPECT_NEAR(sp.Tones()[0].milliseconds, 71.43, 0.01);
  EXPECT_EQ(sp.RowTrim(1), "ab");
}

TEST_F(DriverTest, OtherControlBytesAreDrawnAsGlyphs) {
  SendRaw("\x00\x01\x0e\x1a\x7f"s);
  EXPECT_EQ(sp.Row(1).substr(0, 5), "\x00\x01\x0e\x1a\x7f"s);
  ExpectCursor(1, 6, "five glyphs");
}

TEST_F(DriverTest, FormFeedClearsTheWindowInTheCurrentAttribute) {
  SendRaw("hello\r\nworld");
  PutCell(24, 1, 'S', 0x1F);
  SendRaw("\x1b[41m\x0c");
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(sp.RowTrim(r), "");
  EXPECT_EQ(sp.Attr(1, 1), 0x47);
  EXPECT_EQ(sp.Attr(23, 80), 0x47);
  EXPECT_EQ(sp.Row(24)[0], 'S');
  ExpectCursor(1, 1, "home");
  EXPECT_EQ(Door.CurrentAttr, 0x47);
}

TEST_F(DriverTest, CursorSequences) {
  struct Case {
    const char* seq;
    int row, col;  // start
    int want_row, want_col;
  } cases[] = {
      {"\x1b[10;5H", 3, 3, 10, 5},    {"\x1b[10;5f", 3, 3, 10, 5},
      {"\x1b[24;1H", 3, 3, 3, 3},     {"\x1b[;5H", 3, 3, 5, 1},
      {"\x1b[H", 3, 3, 1, 1},         {"\x1b[7H", 3, 3, 7, 1},
      {"\x1b[5;81H", 3, 3, 3, 3},     {"\x1b[0;0H", 3, 3, 3, 3},
      {"\x1b[005;010H", 3, 3, 5, 10}, {"\x1b[2;3;4;5;6;7H", 9, 9, 2, 3},
      {"\x1b[5A", 3, 7, 3, 7},        {"\x1b[2A", 3, 7, 1, 7},
      {"\x1b[A", 3, 7, 2, 7},         {"\x1b[B", 3, 7, 4, 7},
      {"\x1b[21B", 3, 7, 3, 7},       {"\x1b[20B", 3, 7, 23, 7},
      {"\x1b[99C", 3, 7, 3, 80},      {"\x1b[C", 3, 7, 3, 8},
      {"\x1b[99D", 3, 7, 3, 1},       {"\x1b[2D", 3, 7, 3, 5},
      {"\x1b[0A", 3, 7, 3, 7},
  };
  for (const auto& c : cases) {
    At(c.row, c.col);
    SendRaw(c.seq);
    ExpectCursor(c.want_row, c.want_col, Printable(c.seq));
    EXPECT_EQ(Driver.SeqState, 0) << Printable(c.seq);
  }
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(sp.RowTrim(r), "") << "nothing drawn, row " << r;
}

TEST_F(DriverTest, SaveAndRestoreCursor) {
  At(4, 9);
  SendRaw("\x1b[s\x1b[12;30Hx\x1b[u");
  ExpectCursor(4, 9, "restored");
  EXPECT_EQ(Door.SavedCursorRow, 4);
  EXPECT_EQ(Door.SavedCursorCol, 9);
}

TEST_F(DriverTest, SequencesThatEndInText) {
  struct Case {
    std::string bytes;
    std::string row1;  // row 1 after drawing from column 1
  } cases[] = {
      {"\x1b[1000H", "0H"},    {"\x1b[?25h", "?25h"},        {"\x1bx", "x"}, {"\x1b[5h", "h"},
      {"\x1b[1S", "S"},        {"\x1b[2\x1b[3Cab", "[3Cab"},  // ESC inside ends the sequence and is
                                                              // dropped
      {"\x16\x41", "A"},       {"\x16\x1b[3Cz", "   z"},      // ^V then ESC opens a sequence
      {"\x1b\x1b[2Cq", "  q"},
  };
  for (const auto& c : cases) {
    SendRaw("\x0c");
    SendRaw(c.bytes);
    EXPECT_EQ(sp.RowTrim(1), c.row1) << Printable(c.bytes);
    EXPECT_EQ(Driver.SeqState, 0) << Printable(c.bytes);
  }
}

TEST_F(DriverTest, EscapeEscapeBracketStillClears) {
  SendRaw("junk");
  SendRaw("\x1b\x1b[2J");
  EXPECT_EQ(sp.RowTrim(1), "");
  ExpectCursor(1, 1, "cleared");
}

TEST_F(DriverTest, ClearToEndOfLineAndClearWindow) {
  SendRaw("ABCDEFGH\x1b[1;4H\x1b[41m\x1b[K");
  EXPECT_EQ(sp.RowTrim(1), "ABC");
  EXPECT_EQ(sp.Attr(1, 3), 0x07);
  EXPECT_EQ(sp.Attr(1, 4), 0x47);
  EXPECT_EQ(sp.Attr(1, 80), 0x47);
  ExpectCursor(1, 4, "K does not move");
  SetTextWindow(1, 1, 40, 23);
  SendRaw("\x1b[1;20H\x1b[0K");
  EXPECT_EQ(sp.Attr(1, 40), 0x47);  // window's right edge
  SendRaw("\x1b[2;2H\x1b[1J");
  ExpectCursor(1, 1, "J homes whatever its parameter");
}

TEST_F(DriverTest, Colours) {
  struct Case {
    int before;
    const char* seq;
    int after;
  } cases[] = {
      {0x07, "\x1b[1;33;44m", 0x1E},
      {0x1E, "\x1b[0;31m", 0x04},
      {0x1E, "\x1b[m", 0x07},
      {0x1E, "\x1b[7m", 0x1E},
      {0x07, "\x1b[5m", 0x87},
      {0x07, "\x1b[1;m", 0x0F},
      {0x9E, "\x1b[32m", 0x9A},
      {0x9E, "\x1b[42m", 0xAE},
      {0x07, "\x1b[0;35;0m", 0x07},
      {0x07, "\x1b[1;;5m", 0x8F},
      {0x0F, "\x1b[2;3;4;8;39;49m", 0x0F},
      // only five parameters count: the sixth (1) is thrown away
      {0x07, "\x1b[0;0;0;0;0;1m", 0x07},
      {0x07, "\x1b[36;46m", 0x33},
      {0x07, "\x1b[37;40;1m", 0x0F},
  };
  for (const auto& c : cases) {
    Door.CurrentAttr = int16_t(c.before);
    SendRaw(c.seq);
    EXPECT_EQ(Door.CurrentAttr, c.after) << Printable(c.seq);
  }
  SendRaw("\x1b[1;33;44mX");
  EXPECT_EQ(sp.Attr(1, 1), 0x1E);
}

TEST_F(DriverTest, MonochromeKeepsOnlyResetBoldAndBlink) {
  Video().video_mode = 7;
  InitLocalScreen();
  EXPECT_EQ(GetVideoSegment(), int16_t(0xB000));
  EXPECT_EQ(Door.MonoDisplay, -1);
  SendRaw("\x1b[31;44m");
  EXPECT_EQ(Door.CurrentAttr, 0x07);
  SendRaw("\x1b[1;5m");
  EXPECT_EQ(Door.CurrentAttr, 0x8F);
}

// Colours come from the adapter and the colour map in force at each
// sequence, however often they change in one process.
TEST_F(DriverTest, ColoursFollowTheAdapterAndTheColourMapInForce) {
  struct Step {
    int video_mode;  // 0: leave the adapter as it is
    int red_maps_to;  // -1: leave the map as it is
    int after;        // the attribute after ESC[0;31m
  } steps[] = {{3, -1, 0x04}, {7, -1, 0x07}, {3, -1, 0x04}, {0, 2, 0x02}, {0, 6, 0x06}, {7, -1, 0x07}};
  for (const auto& s : steps) {
    if (s.video_mode) {
      Video().video_mode = uint8_t(s.video_mode);
      InitLocalScreen();
    }
    if (s.red_maps_to >= 0) Door.AnsiColorMap[1] = int16_t(s.red_maps_to);
    SendRaw("\x1b[0;31m");
    EXPECT_EQ(Door.CurrentAttr, s.after) << "mode " << s.video_mode << ", red as " << s.red_maps_to;
  }
}

TEST_F(DriverTest, InitLocalScreenSetsTheWholeScreenAsWindow) {
  PutCell(5, 5, 'k', 0x1F);
  Video().video_mode = 3;
  InitLocalScreen();
  EXPECT_EQ(GetVideoSegment(), int16_t(0xB800));
  EXPECT_EQ(Door.MonoDisplay, 0);
  EXPECT_EQ(Door.WindowBottom, 25);
  EXPECT_EQ(Door.WindowRight, 80);
  EXPECT_EQ(Door.CurrentAttr, 7);
  EXPECT_EQ(sp.Row(5)[4], 'k');  // not cleared
  ExpectCursor(1, 1, "init");
}

TEST_F(DriverTest, MusicIsPlayedNotDrawn) {
  SendRaw("\x1b[MFT120O3C\x0eok");
  const std::vector<Note> notes = ParseMusic("T120O3C");
  ASSERT_FALSE(notes.empty());
  ASSERT_EQ(sp.Tones().size(), notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(sp.Tones()[i].freq_hz, notes[i].freq_hz);
  EXPECT_EQ(sp.RowTrim(1), "ok");
  EXPECT_FALSE(Driver.MusicMode);
  EXPECT_TRUE(Driver.MusicText.empty());
  EXPECT_EQ(Driver.SeqState, 0);
}

TEST_F(DriverTest, MusicLeadingModeLetterIsDroppedAnyCase) {
  for (const char* tune : {"\x1b[MbO3C\x0e", "\x1b[MO3C\x0e", "\x1b[2;5MFO3C\x0e"}) {
    sp.Reset();
    SendRaw(tune);
    EXPECT_EQ(sp.Tones().size(), ParseMusic("O3C").size()) << Printable(tune);
  }
}

TEST_F(DriverTest, MusicThatIsNoNotationDoesNotStopTheDoor) {
  SendRaw("\x1b[M\x1b[2J\xff\x00zz#9999\x16\x19\x0e"s);
  SendRaw("still here");
  EXPECT_EQ(sp.RowTrim(1), "still here");
  EXPECT_EQ(Driver.SeqState, 0);
}

TEST_F(DriverTest, AnsiSequenceBytesEndInsertMode) {
  SendRaw("ABCD\x1b[1;2H\x16\x09");
  ASSERT_TRUE(Driver.InsertMode);
  SendRaw("\x1b[1C");
  EXPECT_FALSE(Driver.InsertMode);
  SendRaw("x");
  EXPECT_EQ(sp.RowTrim(1), "ABxD");
}

TEST_F(DriverTest, CursorReportLeavesBeforeTheRequestsFinalByte) {
  StartRemoteScreen(kGraphicsAnsi);
  SendRaw("\x1b[3;7H");
  sp.ClearSent();
  SendRaw("\x1b[6n");
  EXPECT_EQ(sp.Sent(), "\x1b[6\x1b[03;07Rn");
  SendRaw("\x1b[12;45H");
  sp.ClearSent();
  SendCursorReport();
  EXPECT_EQ(sp.Sent(), "\x1b[12;45R");
}

TEST_F(DriverTest, CursorReportInALocalSessionSendsNothing) {
  SendRaw("\x1b[6n");
  EXPECT_EQ(sp.Sent(), "");
  EXPECT_EQ(sp.RowTrim(1), "");
}

TEST_F(DriverTest, LocalScreenCharReadsTheScreenBack) {
  SendRaw("\x1b[4;10Hchat");
  EXPECT_EQ(LocalScreenChar(4, 10), 'c');
  EXPECT_EQ(LocalScreenChar(4, 13), 't');
  EXPECT_EQ(LocalScreenChar(0, 1), 0);
  EXPECT_EQ(LocalScreenChar(4, 81), 0);
}

TEST_F(DriverTest, ScrollAreaServicesUseOneBasedBounds) {
  for (int r = 1; r <= 5; ++r) PutCell(r, 2, uint8_t('0' + r), 7);
  Door.CurrentAttr = 0x21;
  ScrollAreaUp(2, 2, 4, 2, 1);
  EXPECT_EQ(sp.Row(1)[1], '1');
  EXPECT_EQ(sp.Row(2)[1], '3');
  EXPECT_EQ(sp.Row(3)[1], '4');
  EXPECT_EQ(sp.Row(4)[1], ' ');
  EXPECT_EQ(sp.Attr(4, 2), 0x21);
  EXPECT_EQ(sp.Row(5)[1], '5');
  ScrollAreaDown(1, 2, 3, 2, 1);
  EXPECT_EQ(sp.Row(1)[1], ' ');
  EXPECT_EQ(sp.Row(2)[1], '1');
  EXPECT_EQ(sp.Row(3)[1], '3');
}

// Scrolls by several lines, over the full width (rows move as one block)
// and over part of it, both ways: column 1 and column 80 of rows 1..6 read
// the row letter before; rows 7 and below are outside every rectangle.
TEST_F(DriverTest, ScrollsBySeveralLinesMoveWholeRowsBothWays) {
  struct Case {
    const char* what;
    bool up;
    int16_t left, right, lines;
    const char* col1;   // rows 1..7, column 1 afterwards
    const char* col80;  // the same for column 80
  };
  const Case cases[] = {
      {"full width up 2", true, 1, 80, 2, "cdef  g", "cdef  g"},
      {"full width down 2", false, 1, 80, 2, "  abcdg", "  abcdg"},
      {"left part up 2", true, 1, 40, 2, "cdef  g", "abcdefg"},
      {"right part down 3", false, 41, 80, 3, "abcdefg", "   abcg"},
      {"full width, lines past the height", true, 1, 80, 9, "      g", "      g"},
  };
  for (const Case& c : cases) {
    for (int r = 1; r <= 7; ++r)
      for (int col = 1; col <= 80; ++col) PutCell(r, col, uint8_t('a' + r - 1), 7);
    Door.CurrentAttr = 0x30;
    if (c.up)
      ScrollAreaUp(1, c.left, 6, c.right, c.lines);
    else
      ScrollAreaDown(1, c.left, 6, c.right, c.lines);
    std::string col1, col80;
    for (int r = 1; r <= 7; ++r) {
      col1 += char(sp.Row(r)[0]);
      col80 += char(sp.Row(r)[79]);
    }
    EXPECT_EQ(col1, c.col1) << c.what;
    EXPECT_EQ(col80, c.col80) << c.what;
    EXPECT_EQ(sp.Attr(c.up ? 6 : 1, c.left), 0x30) << c.what;
  }
}

// A stream of every kind of code: cut at every position into two output
// calls, it must draw what it draws in one piece.
TEST_F(DriverTest, StreamCutAnywhereDrawsTheSameScreen) {
  const std::string stream =
      "\x1b[2J\x1b[1;33;44mTitle\x1b[0m\r\n"
      "\x19\xc4\x0a\x16\x01\x1e|x|\x16\x08\x05\x0a"
      "At5,10"
      "\x1b[3;1Hrow3\x1b[s\x1b[10;70H\x1b[5;36mBlink\x1b[u!"
      "\x16\x19\x03"
      "ab\x1b\x04\x16\x09IN\x16\x07"
      "\x1b[MFT200L16C\x0e\x16\x0a\x01\x02\x01\x06\x50"
      "\x16\x0c\x4e\x08\x14\x16\x0d\x9f#\x09\x1e\x16\x0e\x16\x02"
      "\x1b[1000H\x1b[?7h\t\x08\x0d\x16\x0b\x02\x01\x01\x17\x50"
      "\x16\x03\x16\x04\x16\x05\x16\x06"
      "end\x1b[12;34H\x07"s;
  auto run = [&](std::size_t cut) {
    ResetDoorState();
    sp.Reset();
    StartLocalScreen(kGraphicsAnsi);
    if (cut == std::string::npos) {
      SendRaw(stream);
    } else {
      SendRaw(stream.substr(0, cut));
      SendRaw(stream.substr(cut));
    }
    std::string picture;
    for (int r = 1; r <= 25; ++r) {
      picture += sp.Row(r);
      for (int c = 1; c <= 80; ++c) picture.push_back(char(sp.Attr(r, c)));
    }
    picture += std::to_string(Door.CursorRow) + "," + std::to_string(Door.CursorCol) + "," +
               std::to_string(Door.CurrentAttr) + "," + std::to_string(sp.Tones().size());
    return picture;
  };
  const std::string whole = run(std::string::npos);
  for (std::size_t cut = 0; cut <= stream.size(); ++cut)
    ASSERT_EQ(run(cut), whole) << "cut at " << cut;
}

// Random bytes through the whole-screen door window and a narrow window: the
// cursor never leaves the window's rows and the status rows stay as drawn.
TEST_F(DriverTest, RandomStreamsStayInsideTheWindow) {
  std::mt19937 rng(1234);
  const uint8_t weighted[] = {27, '[', 22, 25, 12, 10, 13, 8, 9, ';', '1', '5', 'H', 'm', 'A'};
  struct Window {
    int16_t left, top, right, bottom;
  } windows[] = {{1, 1, 80, 23}, {10, 5, 40, 12}};
  for (const auto& w : windows) {
    ResetDoorState();
    sp.Reset();
    StartLocalScreen(kGraphicsAnsi);
    SetTextWindow(w.left, w.top, w.right, w.bottom);
    Door.SavedCursorRow = w.top;  // ESC[u goes back to a cursor of this window
    Door.SavedCursorCol = w.left;
    for (int c = 1; c <= 80; ++c) {
      PutCell(24, c, 'S', 0x1F);
      PutCell(25, c, 'T', 0x1F);
    }
    std::string chunk;
    for (int round = 0; round < 400; ++round) {
      chunk.clear();
      for (int i = 0; i < 256; ++i) {
        const unsigned pick = rng() % 4;
        chunk.push_back(char(pick == 0 ? weighted[rng() % sizeof weighted] : rng() % 256));
      }
      SendRaw(chunk);
      ASSERT_GE(Door.CursorRow, w.top);
      ASSERT_LE(Door.CursorRow, w.bottom);
      ASSERT_GE(Door.CursorCol, 1);
      ASSERT_LE(Door.CursorCol, 80);
    }
    EXPECT_EQ(sp.Row(24), std::string(80, 'S'));
    EXPECT_EQ(sp.Row(25), std::string(80, 'T'));
    EXPECT_EQ(sp.Attr(25, 80), 0x1F);
  }
}

}  // namespace
}  // namespace vantra::test
