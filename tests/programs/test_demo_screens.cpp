// The demos, each run on its own for an ANSI or AVATAR caller: the screens
// they leave, the bytes they send, the keys that leave them early.
#include "demo/demos.h"
#include "demo/songs.h"
#include "demo/widget_demos.h"
#include "terminal/music_player.h"
#include "test_demo_operator.h"

namespace vantra::test {
namespace {

class DemoScreenTest : public OperatedTest {
 protected:
  // Counts `needle` in `hay`.
  static size_t Count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
  }
};

TEST_F(DemoScreenTest, AnsiAvatarDemoDrawsOnePictureInBothEmulations) {
  StartCaller(kGraphicsAnsi);
  Shot text, ansi, avatar;
  std::string ansi_bytes, avatar_bytes;
  op.Then([&] {
    text = Shot::Take(op);
    op.ClearSent();
    op.QueueLocalKey("x");
  });
  op.Then([&] {
    ansi = Shot::Take(op);
    ansi_bytes = op.TakeSent();
    op.QueueLocalKey("\r");
  });
  op.Then([&] {
    EXPECT_EQ(Shot::Take(op).Text(2, 8, 21), "Now look at the same ");
    op.ClearSent();
    op.QueueLocalKey("y");
  });
  op.Then([&] {
    avatar = Shot::Take(op);
    avatar_bytes = op.TakeSent();
    EXPECT_EQ(Door.GraphicsMode, 2);
    op.QueueLocalKey("\r");
  });
  AnsiAvatarDemo();
  ASSERT_EQ(op.StepsLeft(), 0u);
  EXPECT_EQ(Door.GraphicsMode, 1);

  EXPECT_EQ(text.Text(2, 32, 16), "ANSI/AVATAR Demo");
  EXPECT_EQ(text.Text(11, 8, 22), "any key (ESC to EXIT):");
  EXPECT_EQ(text.Attr(6, 8), 0x17);

  EXPECT_TRUE(ansi.SameRows(avatar, 1, 23));
  // Row 2 runs from column 6 to 73, blue ends and light blue between; row 13
  // from 13 to 66; the name in white between.
  const struct {
    int row, col;
    uint8_t ch, attr;
  } cells[] = {{2, 5, ' ', 0x00},    {2, 6, 0xC4, 0x01},  {2, 7, 0xC4, 0x09},
               {2, 72, 0xC4, 0x09},  {2, 73, 0xC4, 0x01}, {2, 74, ' ', 0x00},
               {9, 13, 0xC4, 0x01},  {9, 66, 0xC4, 0x01}, {13, 13, 0xC4, 0x01},
               {13, 66, 0xC4, 0x01}, {20, 6, 0xC4, 0x01}, {20, 73, 0xC4, 0x01},
               {11, 31, 'V', 0x0F},  {10, 40, ' ', 0x00}};
  for (const auto& c : cells) {
    EXPECT_EQ(ansi.Char(c.row, c.col), c.ch) << c.row << "," << c.col;
    EXPECT_EQ(ansi.Attr(c.row, c.col), c.attr) << c.row << "," << c.col;
  }
  EXPECT_EQ(ansi.Text(11, 31, 11), "V A N T R A");
  // The sixteen long runs go out as AVATAR repeat codes, so the second
  // picture is the shorter one on the line.
  EXPECT_EQ(Count(avatar_bytes, "\x19\xC4"), 16u);
  EXPECT_EQ(Count(ansi_bytes, "\x19"), 0u);
  EXPECT_LT(avatar_bytes.size(), ansi_bytes.size());
}

TEST_F(DemoScreenTest, AnsiAvatarDemoLeftWithEscapeKeepsTheCallersEmulation) {
  struct Case {
    int16_t mode;
    std::vector<std::string> keys;  // one step each
    int row;
    std::string shown;  // at column 8
  } cases[] = {
      {kGraphicsAnsi, {"\x1b"}, 11, "any key (ESC to EXIT):"},
      {kGraphicsAvatar, {"\x1b"}, 11, "any key (ESC to EXIT):"},
      {kGraphicsAvatar, {"x", "\r", "\x1b"}, 4, "Set your terminal to AVATAR"},
  };
  for (const auto& c : cases) {
    op.Reset();
    ResetDoorState();
    StartCaller(c.mode);
    for (const auto& k : c.keys) op.ThenKeys({k});
    AnsiAvatarDemo();
    EXPECT_EQ(op.StepsLeft(), 0u);
    EXPECT_EQ(Door.GraphicsMode, c.mode) << c.keys.size();
    EXPECT_EQ(op.Row(c.row).substr(7, c.shown.size()), c.shown) << c.keys.size();
  }
}

TEST_F(DemoScreenTest, ColorCodeDemoShowsTheCodesRawAndObeyed) {
  StartCaller(kGraphicsAnsi);
  Shot s;
  op.Then([&] {
    s = Shot::Take(op);
    op.QueueLocalKey("\r");
  });
  ColorCodeDemo();
  ASSERT_EQ(op.StepsLeft(), 0u);
  const struct {
    int row, col;
    std::string text;
    uint8_t attr;  // of the first character
  } texts[] = {
      {2, 33, "COLOR CODE Demo", 0x17},
      {7, 6, "of using ChangeColor commands.  A color code is a pipe ('|') followed", 0x17},
      {11, 13, "b = BLUE, ", 0x01},
      {11, 23, "g = GREEN, ", 0x02},
      {11, 53, "M = MAGENTA,", 0x05},
      {12, 13, "y = BROWN, ", 0x06},
      {14, 13, "M = PURPLE, ", 0x0D},
      {14, 37, "W = WHITE", 0x0F},
      {16, 1, "FOR EXAMPLE:", 0x07},
      {18, 4, "|wThis is an |Yexample |wof a |Rtext string |wwith |Gembeded color codes!", 0x07},
      {19, 10, "This is an ", 0x07},
      {19, 21, "example ", 0x0E},
      {19, 34, "text string ", 0x0C},
      {19, 51, "embeded color codes!", 0x0A},
      {23, 1, "Press [", 0x09},
  };
  for (const auto& t : texts) {
    EXPECT_EQ(s.Text(t.row, t.col, t.text.size()), t.text) << t.row << "," << t.col;
    EXPECT_EQ(s.Attr(t.row, t.col), t.attr) << t.row << "," << t.col;
  }
  EXPECT_EQ(op.RowTrim(19),
            "         This is an example of a text string with embeded color codes!");
}

TEST_F(DemoScreenTest, DetectionDemoReportsWhatTheTerminalAnswered) {
  struct Case {
    std::string answer;
    const char* shown;
  } cases[] = {{"\x1b[1;4R", "ANSI"}, {"\x1b[1;21R", "AVATAR"}, {"", "NONE"}};
  for (const auto& c : cases) {
    op.Reset();
    ResetDoorState();
    StartCaller(kGraphicsAnsi);
    Shot title, s;
    op.Then([&] {
      title = Shot::Take(op);
      op.QueueLocalKey("x");
      if (!c.answer.empty()) op.At(0.3, [&] { op.QueueCallerBytes(c.answer); });
    });
    op.Then([&] {
      s = Shot::Take(op);
      op.QueueLocalKey("\r");
    });
    DetectionDemo();
    ASSERT_EQ(op.StepsLeft(), 0u);
    EXPECT_EQ(title.Text(2, 27, 26), "ANSI/AVATAR DETECTION Demo");
    EXPECT_EQ(title.Text(3, 33, 13), "Press any key");
    EXPECT_EQ(title.Char(4, 54), 0xD9);
    std::string line = std::string("The TERMINAL detected is ") + c.shown;
    EXPECT_EQ(op.RowTrim(11).substr(25), line) << c.shown;
    EXPECT_EQ(s.Attr(11, 26), 0x07);
    EXPECT_EQ(s.Attr(11, 30), 0x0E);
    EXPECT_EQ(s.Attr(11, 39), 0x07);
    EXPECT_EQ(s.Attr(11, 51), 0x0E) << c.shown;
  }
}

TEST_F(DemoScreenTest, InputDemoOffersAPresetField) {
  StartCaller(kGraphicsAnsi);
  Shot field;
  int16_t cursor = 0;
  op.Then([&] {
    field = Shot::Take(op);
    cursor = Door.CursorCol;
    op.QueueLocalKeys({"\b", "?", "\r"});
  });
  op.ThenKeys({"\r"});
  InputDemo();
  ASSERT_EQ(op.StepsLeft(), 0u);
  EXPECT_EQ(field.Text(2, 35, 10), "INPUT Demo");
  EXPECT_EQ(field.Text(8, 4, 20), "colors of the field.");
  EXPECT_EQ(field.Text(12, 18, 43), "See what I mean?   Yes I do!               ");
  EXPECT_EQ(field.Attr(12, 18), 0x05);
  EXPECT_EQ(field.Attr(12, 37), 0x1F);
  EXPECT_EQ(field.Attr(12, 60), 0x10);
  EXPECT_EQ(field.Attr(12, 61), 0x00);
  EXPECT_EQ(cursor, 46);
  EXPECT_EQ(op.Row(12).substr(35, 10), " Yes I do?");
}

TEST_F(DemoScreenTest, MakeWindowDemoDrawsItsRandomValuesInOrder) {
  StartCaller(kGraphicsAnsi);
  // Top 14, Bottom 24 lowered to 22, Left 71, Right 121 lowered to 79,
  // border type 3, background red; the pair 8/4 is drawn again because the
  // shade equals the background, giving border 0; title colour 12. The
  // values repeat, so all ten windows are this one.
  op.SetRandomValues({0.99, 0.99, 0.99, 0.99, 0.7, 0.5, 0.5, 0.25, 0.0, 0.125, 0.75});
  Shot before, after;
  op.Then([&] {
    before = Shot::Take(op);
    op.QueueLocalKey("x");
  });
  op.Then([&] {
    after = Shot::Take(op);
    op.QueueLocalKey("\r");
  });
  MakeWindowDemo();
  ASSERT_EQ(op.StepsLeft(), 0u);
  EXPECT_EQ(before.Text(2, 33, 15), "MakeWindow Demo");
  EXPECT_EQ(before.Text(7, 8, 14), "different bord");
  EXPECT_EQ(before.RowsEmpty(14, 22), true);
  EXPECT_EQ(after.Char(14, 71), 0xC9);
  EXPECT_EQ(after.Char(22, 79), 0xBC);
  EXPECT_EQ(after.Char(18, 71), 0xBA);
  EXPECT_EQ(after.Attr(14, 71), 0x40);
  EXPECT_EQ(after.Attr(22, 79), 0x40);
  EXPECT_EQ(after.Attr(18, 75), 0x40);
  EXPECT_EQ(after.Char(13, 71), ' ');
  EXPECT_EQ(after.Char(14, 70), ' ');
  EXPECT_EQ(after.Text(23, 1, 26), "Press [ENTER] to continue.");
}

TEST_F(DemoScreenTest, MusicDemoPlaysTheTitleChosenFromTheSortedList) {
  struct Case {
    std::vector<std::string> keys;
    int song;  // element of the list as built; -1 none
  } cases[] = {
      {{"\r"}, 4},            // Amazing Grace, first when sorted
      {{"2", "2", "\r"}, 3},  // Greensleeves, third
      {{"1", "\r"}, 2},       // Yankee Doodle, last
      {{"c"}, 5},             // hot key: Camptown Races
      {{"z"}, 4},             // no title with Z: the one under the bar
      {{"\x1b"}, -1},
  };
  for (const auto& c : cases) {
    op.Reset();
    ResetDoorState();
    StartCaller(kGraphicsAnsi);
    Shot list;
    op.Then([&] {
      list = Shot::Take(op);
      op.ClearSent();
      op.QueueLocalKeys(c.keys);
    });
    if (c.song != -1) op.ThenKeys({"\r"});
    MusicDemo();
    ASSERT_EQ(op.StepsLeft(), 0u) << c.song;
    EXPECT_EQ(list.Text(6, 8, 21), "The ANSI\\AVATAR drive");
    const char* sorted[] = {"Amazing Grace", "Camptown Races", "Greensleeves", "Ode to Joy",
                            "Yankee Doodle"};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(list.Text(11 + i, 32, strlen(sorted[i])), sorted[i]) << i;
    }
    if (c.song == -1) {
      EXPECT_TRUE(op.Tones().empty());
      EXPECT_EQ(op.RowTrim(23), "") << "no prompt";
      continue;
    }
    std::string tune = SongTune(c.song);
    EXPECT_NE(op.Sent().find("\x1b[MF" + tune + "\x0e"), std::string::npos) << c.song;
    std::vector<Note> notes = ParseMusic(tune);
    ASSERT_EQ(op.Tones().size(), notes.size()) << c.song;
    for (size_t i = 0; i < notes.size(); ++i) {
      EXPECT_EQ(op.Tones()[i].freq_hz, notes[i].freq_hz) << c.song << " note " << i;
    }
  }
}

TEST_F(DemoScreenTest, DialogBoxDemoReportsTheChosenItems) {
  StartCaller(kGraphicsAnsi);
  Shot first, second;
  op.ThenKeys({"\x1b"});  // ignored by these boxes
  op.ThenKeys({"2", "2", "\r"});
  op.Then([&] {
    first = Shot::Take(op);
    op.QueueLocalKey("x");
  });
  op.ThenKeys({"1", "\r"});
  op.Then([&] {
    second = Shot::Take(op);
    op.QueueLocalKey("x");
  });
  DialogBoxDemo();
  ASSERT_EQ(op.StepsLeft(), 0u);

  EXPECT_EQ(first.Text(2, 8, 11), "With VANTRA");
  EXPECT_EQ(first.Text(21, 4, 9), "[2]=Down ");
  EXPECT_EQ(first.Text(12, 47, 17), "Item #3 selected.");
  EXPECT_EQ(first.Text(11, 40, 31), "\xB3" + std::string(29, ' ') + "\xB3");
  EXPECT_EQ(first.Text(14, 44, 24), "Press a key to continue.");
  EXPECT_EQ(first.Attr(14, 44), 0x1D);
  EXPECT_EQ(first.Text(12, 17, 7), "Item #3");
  EXPECT_EQ(first.Attr(12, 17), 0x70);

  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(second.Text(10 + i, 17, 8), "Item #" + std::to_string(46 + i));
  }
  EXPECT_EQ(second.Attr(14, 17), 0x70);
  EXPECT_EQ(second.Char(14, 28), 0xDB);
  EXPECT_EQ(second.Attr(14, 28), 0x07);
  EXPECT_EQ(second.Text(12, 47, 18), "Item #50 selected.");
}

TEST_F(DemoScreenTest, SaveRestoreDemoTakesTheWindowsAwayOneByOne) {
  StartCaller(kGraphicsAnsi);
  std::vector<Shot> shots;
  std::vector<std::string> differences;  // the caller's screen against the sysop's
  for (int i = 0; i < 5; ++i) {
    op.Then([&] {
      shots.push_back(Shot::Take(op));
      std::string d = CallerScreen::Of(op.Sent()).DifferenceFromLocal(op, 1, 23);
      if (!d.empty()) differences.push_back(d);
      op.QueueLocalKey("x");
    });
  }
  op.ThenKeys({"\r"});
  SaveRestoreDemo();
  EXPECT_EQ(differences, std::vector<std::string>{});
  ASSERT_EQ(op.StepsLeft(), 0u);
  ASSERT_EQ(shots.size(), 5u);
  const Shot& before = shots[0];
  EXPECT_EQ(before.Text(2, 32, 16), "GET/RESTORE Demo");
  EXPECT_EQ(shots[1].Text(15, 21, 39), "Press any key to make windows disappear");

  // Probes: window 1 (10-14 x 12-34, dark grey on green), window 2
  // (12-18 x 20-74, light blue on red), window 3 (10-22 x 38-42, red on
  // magenta), window 4 (14-16 x 19-61, on blue).
  const struct {
    int shot, row, col;
    uint8_t ch, attr;
  } probes[] = {
      {1, 14, 19, 0xDA, 0x19}, {1, 16, 38, 0xC4, 0x10},  // window 4 on top
      {2, 14, 19, 0xC4, 0x28}, {2, 14, 20, 0xB3, 0x49},  // windows 1 and 2 back
      {2, 14, 38, 0xBA, 0x54}, {2, 14, 34, ' ', 0x40},   // window 3, inside 2
      {3, 14, 38, ' ', 0x40},  {3, 12, 40, 0xC4, 0x49},  // window 3 gone
      {3, 10, 38, ' ', 0x00},  {4, 12, 34, 0xB3, 0x28},  // window 2 gone
      {4, 13, 21, ' ', 0x20},
  };
  for (const auto& p : probes) {
    const Shot& s = shots[size_t(p.shot)];
    EXPECT_EQ(s.Char(p.row, p.col), p.ch) << p.shot << ": " << p.row << "," << p.col;
    EXPECT_EQ(s.Attr(p.row, p.col), p.attr) << p.shot << ": " << p.row << "," << p.col;
  }
  // After the last key the screen is as it was before the windows, apart
  // from the prompt that follows.
  EXPECT_TRUE(before.SameRows(Shot::Take(op), 1, 22));
  EXPECT_EQ(op.RowTrim(23), "Press [ENTER] to continue.");
}

TEST_F(DemoScreenTest, SaveRestoreDemoLeftWithEscapeOpensNothing) {
  StartCaller(kGraphicsAnsi);
  op.ThenKeys({"\x1b"});
  SaveRestoreDemo();
  EXPECT_EQ(op.StepsLeft(), 0u);
  for (int r = 9; r <= 23; ++r) EXPECT_EQ(op.RowTrim(r), "") << r;
}

}  // namespace
}  // namespace vantra::test
