// The sysop keys: the adjustment keys and their wrap rules, the session
// ends, keys that pass through, the DOS shell, and scan codes from the
// caller's line that are none of them.
#include <string>
#include <vector>

#include "fixture.h"

namespace vantra::test {
namespace {

std::string Key(char scan) {
  return std::string{'\0', scan};
}

class SysopKeysTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    StartLocalScreen(kGraphicsAnsi);
    Door.UserName = "John Smith";
    Door.BaudRate = "2400";
    Door.UserLocation = "Springfield, IL";
    Door.TimeLeft = 45;
    Door.SecurityLevel = 20;
    // Half a minute into the current minute: no tick is due.
    sp.SetTime(12, 0, 30);
    Door.LastActivity = 43230;
    Door.MinuteMark = 43200;
  }

  // Marks rows 24 and 25 so that a redraw shows.
  void SmudgeStatusLine() {
    for (int r = 24; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) PutCell(r, c, '#', 7);
  }
};

TEST_F(SysopKeysTest, AdjustmentKeysWrapInsideTheRangeAndStepOutsideIt) {
  struct Case {
    char scan;
    int16_t time_before;
    int32_t level_before;
    int16_t time_after;
    int32_t level_after;
    bool restarts_minute;
  };
  const char up = char(141), down = char(145), right = 't', left = 's';
  const Case cases[] = {
      {up, 45, 20, 46, 20, true},
      {up, 999, 20, 999, 20, false},
      {up, 1000, 20, 1001, 20, true},
      {up, 32767, 20, 32767, 20, false},  // stops at the type's edge
      {down, 45, 20, 44, 20, true},
      {down, 1, 20, 1, 20, false},
      {down, 0, 20, -1, 20, true},
      {down, -32768, 20, -32768, 20, false},
      {right, 45, 20, 45, 21, false},
      {right, 45, 999, 45, 1, false},
      {right, 45, 1000, 45, 1001, false},
      {right, 45, 2147483647, 45, 2147483647, false},
      {left, 45, 20, 45, 19, false},
      {left, 45, 1, 45, 999, false},
      {left, 45, 0, 45, -1, false},
      {left, 45, -2147483647 - 1, 45, -2147483647 - 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scan " << int(uint8_t(c.scan)) << " time " << c.time_before
                                    << " level " << c.level_before);
    SetUp();
    Door.TimeLeft = c.time_before;
    Door.SecurityLevel = c.level_before;
    SmudgeStatusLine();
    std::string key = Key(c.scan);
    SysopKeyCheck(key);
    EXPECT_EQ(key, "");
    EXPECT_EQ(Door.TimeLeft, c.time_after);
    EXPECT_EQ(Door.SecurityLevel, c.level_after);
    EXPECT_EQ(Door.MinuteMark, c.restarts_minute ? 43230 : 43200);
    EXPECT_EQ(sp.Row(24), StatusRow24());
    EXPECT_EQ(sp.Row(25), StatusRow25());
    EXPECT_EQ(sp.Attr(24, 1), Door.StatusColor);
  }
}

TEST_F(SysopKeysTest, OtherKeysPassUnchangedWithoutARedraw) {
  for (const std::string& k :
       {std::string(""), std::string("a"), std::string("\x1b"), Key(45) /* Alt+X */,
        Key(67).substr(0, 1), Key(72) /* Up */, std::string("\0AB", 3)}) {
    SCOPED_TRACE(testing::PrintToString(k));
    SmudgeStatusLine();
    std::string key = k;
    SysopKeyCheck(key);
    EXPECT_EQ(key, k);
    EXPECT_EQ(sp.RowTrim(24), std::string(80, '#'));
    EXPECT_EQ(Door.TimeLeft, 45);
    EXPECT_EQ(sp.Sent(), "");
    EXPECT_EQ(sp.ShellRuns(), 0);
  }
}

TEST_F(SysopKeysTest, AnEmptyKeyStillRunsTheMinuteTick) {
  sp.SetTime(12, 1, 1);  // 61 seconds after the mark
  Door.LastActivity = 43250;
  std::string key;
  SysopKeyCheck(key);
  EXPECT_EQ(Door.TimeLeft, 44);
  EXPECT_EQ(Door.MinuteMark, 43261);
}

TEST_F(SysopKeysTest, F7EndsThroughExitDoorWithoutClearing) {
  StartRemoteScreen(kGraphicsAnsi);
  SendText("still here");
  std::string key = Key('A');
  EXPECT_EQ(EndStatus([&] { SysopKeyCheck(key); }), kExitNormal);
  EXPECT_EQ(sp.ComCloses(), 1);  // ExitDoor closes the port
  EXPECT_TRUE(sp.DtrChanges().empty());
  EXPECT_EQ(sp.ConsoleClears(), 0);
  EXPECT_EQ(sp.RowTrim(1), "still here");
}

TEST_F(SysopKeysTest, F9InALocalSessionClearsAndEndsWithoutTheKit) {
  SendText("still here");
  std::string key = Key('C');
  EXPECT_THROW(SysopKeyCheck(key), ProgramEnded);
  EXPECT_EQ(sp.ConsoleClears(), 1);
  EXPECT_EQ(sp.RowTrim(1), "");
  EXPECT_TRUE(sp.DtrChanges().empty());
  EXPECT_TRUE(sp.ComOpens().empty());
  EXPECT_EQ(sp.Sent(), "");
}

TEST_F(SysopKeysTest, F9RemoteDropsDtrBeforeThePortCloses) {
  StartRemoteScreen(kGraphicsAnsi);
  std::string key = Key('C');
  EXPECT_EQ(EndStatus([&] { SysopKeyCheck(key); }), kExitSysopHangup);
  // The scripted kit records DTR only while open, so the drop came first.
  ASSERT_EQ(sp.DtrChanges().size(), 1u);
  EXPECT_EQ(sp.DtrChanges()[0], 0);
  EXPECT_EQ(sp.ComCloses(), 1);
  EXPECT_EQ(sp.ConsoleClears(), 1);
}

TEST_F(SysopKeysTest, F8ShellsOnceAndPutsTheWholeScreenBack) {
  StartRemoteScreen(kGraphicsAnsi);
  Door.StatusColor = 0x1F;
  ClearScreen();
  PrintAt(1, 1, "First row", 14, 1);
  PrintAt(5, 10, "Fifth row", 10, 0);
  PrintAt(23, 70, "bottom", 7, 0);
  PositionCursor(7, 33);
  const auto screen = sp.Screen();
  std::vector<uint8_t> attrs;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) attrs.push_back(sp.Attr(r, c));
  sp.ClearSent();

  bool blank_in_shell = false;
  sp.OnShell([&] {
    blank_in_shell = sp.RowTrim(1).empty() && sp.RowTrim(24).empty() && sp.ConsoleClears() == 1;
    for (int r = 1; r <= 25; ++r) PutCell(r, 1, '$', 0x70);  // the shell's own output
  });
  std::string key = Key('B');
  SysopKeyCheck(key);

  EXPECT_EQ(key, "");
  EXPECT_EQ(sp.ShellRuns(), 1);
  EXPECT_TRUE(blank_in_shell);
  EXPECT_EQ(sp.ConsoleClears(), 2);
  EXPECT_EQ(sp.Screen(), screen);
  std::vector<uint8_t> attrs_after;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) attrs_after.push_back(sp.Attr(r, c));
  EXPECT_EQ(attrs_after, attrs);
  // Rows 1 to 23 went to the caller again.
  const std::string sent = sp.Sent();
  EXPECT_NE(sent.find("First row"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[5;1H"), std::string::npos);
  EXPECT_NE(sent.find("Fifth row"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[23;1H"), std::string::npos);
  EXPECT_NE(sent.find("bottom"), std::string::npos);
  EXPECT_EQ(sent.find("TL:["), std::string::npos);  // never the status line
  EXPECT_EQ(Door.CursorRow, 7);
  EXPECT_EQ(Door.CursorCol, 33);
  EXPECT_EQ(sp.CursorRowShown(), 7);
  EXPECT_EQ(sp.CursorColShown(), 33);
}

TEST_F(SysopKeysTest, F8InPlainTextRestoresLocallyAndSendsNothing) {
  StartRemoteScreen(kGraphicsPlain);
  SendText("plain words");
  ShowStatusLine();
  const auto screen = sp.Screen();
  sp.ClearSent();
  sp.OnShell([] { PutCell(3, 3, 'X', 7); });
  std::string key = Key('B');
  SysopKeyCheck(key);
  EXPECT_EQ(sp.ShellRuns(), 1);
  EXPECT_EQ(sp.Screen(), screen);
  EXPECT_EQ(sp.Sent(), "");
  EXPECT_EQ(sp.CursorRowShown(), 1);
  EXPECT_EQ(sp.CursorColShown(), 12);
}

// NUL and each scan code 0 to 255: F7-F10 (65-68), the Ctrl arrows (115,
// 116, 141, 145) and everything else a local key could be.
std::string ScanStorm() {
  std::string s;
  for (int scan = 0; scan < 256; ++scan) {
    s.push_back('\0');
    s.push_back(char(scan));
  }
  return s;
}

// A caller who sends every NUL + scan code pair a sysop key is made of,
// while the door waits for keys, shows its dialog box or chats: none of it
// acts as a sysop key, starts the shell or ends the session, and the
// sysop's own keys keep working right after it.
class CallerScanCodesTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    StartCallerSession();
  }
};

TEST_F(CallerScanCodesTest, ScanCodesFromTheLineAreNoSysopKeysAndTheSysopsKeysStillWork) {
  enum Where { kGetKey, kDialog, kChat };
  for (Where where : {kGetKey, kDialog, kChat}) {
    SCOPED_TRACE(where);
    sp.Reset();
    SetUp();
    const std::string storm = ScanStorm();
    sp.QueueCallerBytes(storm);
    // Once the door has taken it all and waits: the sysop's Ctrl-Up (a
    // minute more), and ESC to leave the chat.
    sp.AtIdleWait(1, [&] {
      EXPECT_EQ(sp.CallerBytesQueued(), 0u);
      sp.QueueLocalKey(std::string("\0\x8d", 2));
      if (where == kChat) sp.QueueLocalKey("\x1b");
    });
    std::string keys;
    try {
      if (where == kGetKey) {
        for (;;) {
          int16_t source = -1;
          keys += GetKey(source);
          EXPECT_EQ(source, 0);
        }
      } else if (where == kDialog) {
        // The caller's ENTER (the NUL + 13 pair) ends it; the door then
        // waits for its next key.
        std::vector<std::string> items = {"", "one", "two", "three"};
        int16_t got = DialogBox(items, 5, 10, 3, 10, "N", "N", "N", 1, 9, 0, 1, 7);
        EXPECT_GE(got, 1);
        int16_t source = -1;
        for (;;) GetKey(source);
      } else {
        SysopChat();
      }
    } catch (const ScriptStalled&) {
    } catch (const ProgramEnded&) {
      ADD_FAILURE() << "the session ended";
    }
    if (where == kGetKey) {
      EXPECT_EQ(keys, storm) << "every byte is an ordinary key of the caller";
    }
    EXPECT_EQ(Door.TimeLeft, 31) << "only the sysop's Ctrl-Up counted";
    EXPECT_EQ(Door.SecurityLevel, 50);
    EXPECT_EQ(sp.ShellRuns(), 0);
    EXPECT_EQ(sp.ComCloses(), 0);
    EXPECT_TRUE(sp.DtrChanges().empty()) << "no hang-up";
  }
}

}  // namespace
}  // namespace vantra::test
