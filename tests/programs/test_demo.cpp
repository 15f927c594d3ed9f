// The demonstration door's main procedure: refusal of a plain-text caller,
// the title screen and menu, general information, and the ways out (the
// caller's carrier lost at any wait, a write-back that fails).
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "demo/demo.h"
#include "demo/geninfo.h"
#include "file_helpers.h"
#include "platform/system/file_system.h"
#include "test_demo_operator.h"

namespace vantra::test {
namespace {

// A caller who walks the demo's menu: at each wait of GetKey with nothing
// queued, the next key. On the menu that is the way to the next entry
// (top, down to it, ENTER); inside an entry ENTER, and ESC after many.
// After the ninth entry, the tenth (Exit).
class WalkingCaller : public ScriptedPlatform {
 public:
  // Menu entries chosen so far (10 = Exit).
  int Entries() const { return entry_; }
  WaitReport IdleWait(int max_ms) override {
    if (max_ms >= kKeyWaitMs && CallerBytesQueued() == 0 && LocalKeysQueued() == 0) NextKey();
    return ScriptedPlatform::IdleWait(max_ms);
  }

 private:
  bool MenuShown() const {
    return RowTrim(2).find("VANTRA(TM) Demo v1.0") != std::string::npos &&
           Row(17).find("10. Exit VX Demo") != std::string::npos;
  }
  void NextKey() {
    if (MenuShown() && (pending_.empty() || in_entry_)) {
      in_entry_ = false;
      inside_keys_ = 0;
      ++entry_;
      pending_ = "7" + std::string(size_t(entry_ - 1), '2') + "\r";
    }
    if (!pending_.empty()) {
      QueueCallerBytes(pending_.substr(0, 1));
      pending_.erase(0, 1);
      if (pending_.empty()) in_entry_ = true;
      return;
    }
    QueueCallerBytes(++inside_keys_ % 40 == 0 ? "\x1b" : "\r");
  }

  std::string pending_;
  int entry_ = 0;
  bool in_entry_ = false;
  int inside_keys_ = 0;
};

class DemoMenuTest : public OperatedTest {
 protected:
  // A caller on COM1 from DORINFO1.DEF with the given emulation.
  void StartDropFileCaller(int16_t graphics) {
    std::ofstream(TempDir() + "door.cfg", std::ios::binary)
        << "Test BBS\r\nTest Sysop\r\n"
        << TempDir() << "\r\n1\r\n15,1\r\n9,0\r\n14,0\r\n7,0\r\n1\r\n";
    std::ofstream(TempDir() + "DORINFO1.DEF", std::ios::binary)
        << "Test BBS\r\nTEST\r\nSYSOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJANE\r\nDOE\r\n"
        << "SOMEWHERE\r\n"
        << graphics << "\r\n  50\r\n60\r\n-1\r\n";
    SetCommandLine(TempDir() + "door.cfg");
  }
  int Run() {
    try {
      RunDemo();
    } catch (const ProgramEnded& e) {
      return e.status;
    }
  }
  // Line n of the drop file as the door left it.
  std::string DropLine(int n) { return LineOf(Slurp(TempDir() + "DORINFO1.DEF"), n); }
};

TEST_F(DemoMenuTest, APlainTextCallerIsRefusedOnTheLocalScreenOnly) {
  StartDropFileCaller(kGraphicsPlain);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(op.ConsoleLines(),
            (std::vector<std::string>{
                "Sorry!  This DEMO requires ANSI or AVATAR to run!  Change the appropriate",
                "setting in the DOOR INFO file!"}));
  EXPECT_EQ(op.Sent(), "") << "the caller is told nothing";
  EXPECT_EQ(op.ComCloses(), 1) << "ExitDoor closed the port";
  EXPECT_EQ(DropLine(11), "50") << "ExitDoor wrote the drop file back";
  EXPECT_EQ(op.RowTrim(7), "") << "no menu";
}

TEST_F(DemoMenuTest, TitleScreenAndMenu) {
  StartDropFileCaller(kGraphicsAnsi);
  Shot shot;
  op.Then([&] {
    shot = Shot::Take(op);
    op.QueueLocalKey("\x1b");
  });
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(op.StepsLeft(), 0u);

  struct Text {
    int row, col;
    std::string text;
  } texts[] = {
      {2, 28, "VANTRA(TM) Demo v1.0"},
      {22, 6, "[2]=Down, [8]=Up, [7]=Top, [1]=Bottom, [ENTER]=Select Item, [ESC]=Exit"},
      {8, 30, "1. General Info       "},
      {9, 30, "2. Dialog Box Demo"},
      {13, 30, "6. Save/Restore Demo"},
      {17, 30, "10. Exit VX Demo"},
  };
  for (const auto& t : texts) {
    EXPECT_EQ(shot.Text(t.row, t.col, t.text.size()), t.text) << t.row;
    EXPECT_EQ(shot.Attr(t.row, t.col), t.row == 8 ? 0x70 : 0x17) << t.row;
  }
  // The maker's notice: 35 and 19 characters, centred under the title.
  EXPECT_NE(shot.Char(3, 23), ' ');
  EXPECT_NE(shot.Char(3, 57), ' ');
  EXPECT_EQ(shot.Text(3, 58, 21), std::string(21, ' '));
  EXPECT_NE(shot.Char(4, 31), ' ');
  EXPECT_NE(shot.Char(4, 49), ' ');
  EXPECT_EQ(shot.Text(4, 50, 29), std::string(29, ' '));
  EXPECT_EQ(shot.Attr(3, 23), 0x17);
  // Windows: rows 1-5 and 21-23 from column 2 to 79; the menu box from
  // row 7 to 18, columns 28 to 52.
  const struct {
    int row, col;
    uint8_t ch;
  } corners[] = {{1, 2, 0xDA},   {1, 79, 0xBF}, {5, 2, 0xC0},  {5, 79, 0xD9},  {21, 2, 0xDA},
                 {23, 79, 0xD9}, {7, 28, 0xDA}, {7, 52, 0xBF}, {18, 28, 0xC0}, {18, 52, 0xD9}};
  for (const auto& c : corners) EXPECT_EQ(shot.Char(c.row, c.col), c.ch) << c.row << "," << c.col;
  EXPECT_EQ(shot.Attr(1, 2), 0x19);
  EXPECT_EQ(shot.Attr(5, 79), 0x10);
  EXPECT_EQ(shot.Char(1, 1), ' ');
  EXPECT_EQ(shot.Char(19, 28), ' ');
}

TEST_F(DemoMenuTest, EscapeLeavesExactlyAsTheExitEntry) {
  for (std::vector<std::string> keys :
       {std::vector<std::string>{"\x1b"}, std::vector<std::string>{"1", "\r"}}) {
    op.Reset();
    ResetDoorState();
    StartDropFileCaller(kGraphicsAnsi);
    op.ThenKeys(keys);
    EXPECT_EQ(Run(), 0) << keys[0];
    EXPECT_EQ(op.ComCloses(), 1) << keys[0];
    EXPECT_EQ(DropLine(11), "50") << keys[0];
    EXPECT_EQ(op.ConsoleClears(), 1) << keys[0];
    EXPECT_TRUE(op.ConsoleLines().empty()) << keys[0];
    EXPECT_EQ(op.RowTrim(2), "") << keys[0] << ": the local screen was cleared";
  }
}

TEST_F(DemoMenuTest, TheMenuComesBackAfterADemoWithTheBarOnTop) {
  StartDropFileCaller(kGraphicsAnsi);
  Shot first, again;
  op.Then([&] {
    first = Shot::Take(op);
    op.QueueLocalKeys({"2", "2", "2", "2", "2", "2", "\r"});  // 7. Color Code Demo
  });
  op.Then([&] {
    EXPECT_EQ(Shot::Take(op).Text(2, 33, 15), "COLOR CODE Demo");
    op.QueueLocalKey("\r");
  });
  op.Then([&] {
    again = Shot::Take(op);
    op.QueueLocalKey("\x1b");
  });
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(op.StepsLeft(), 0u);
  EXPECT_TRUE(first.SameRows(again, 1, 23));
  EXPECT_EQ(again.Attr(8, 30), 0x70);
}

// The sysop's shell and chat redraw the screen on both sides: after each the
// caller's terminal (the wire replayed on a screen of its own) shows what
// the sysop's screen shows in rows 1 to 23, with the bar moved off the
// first entry so that the caller's cursor is not where a restore starts.
TEST_F(DemoMenuTest, AfterTheShellAndTheChatTheCallerSeesTheSysopsScreen) {
  for (int16_t graphics : {kGraphicsAnsi, kGraphicsAvatar}) {
    ResetDoorState();
    op.Reset();
    StartDropFileCaller(graphics);
    std::vector<std::string> differences;
    auto check = [&](const char* when) {
      std::string d = CallerScreen::Of(op.Sent()).DifferenceFromLocal(op, 1, 23);
      if (!d.empty()) differences.push_back(std::string(when) + ": " + d);
    };
    op.Then([&] { op.QueueLocalKeys({"2", "2"}); });
    op.Then([&] {
      check("at the menu");
      op.QueueLocalKey(std::string("\0B", 2));  // F8
    });
    op.Then([&] {
      check("after the shell");
      op.QueueLocalKeys({std::string("\0D", 2), "h", "i", "\x1b"});  // F10, a word, out
    });
    op.Then([&] {
      check("after the chat");
      op.QueueLocalKey("\x1b");
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(op.StepsLeft(), 0u);
    EXPECT_EQ(op.ShellRuns(), 1);
    EXPECT_EQ(differences, std::vector<std::string>{}) << "graphics " << graphics;
  }
}

TEST_F(DemoMenuTest, ASessionEndedInsideTheEmulationDemoWritesTheCallersOwnBack) {
  // F7 at the continue prompt under the picture drawn in the other
  // emulation: an ANSI caller in the AVATAR pass, an AVATAR caller in the
  // ANSI pass.
  const std::string f7("\0A", 2);
  struct Case {
    int16_t graphics;
    std::vector<std::string> keys;  // after the menu's "3. Ansi/Avatar Demo"
    int16_t shown;                  // GraphicsMode when F7 comes
  } cases[] = {{kGraphicsAnsi, {"x", "\r", "y"}, kGraphicsAvatar},
               {kGraphicsAvatar, {"x"}, kGraphicsAnsi}};
  for (const Case& c : cases) {
    op.Reset();
    ResetDoorState();
    StartDropFileCaller(c.graphics);
    op.ThenKeys({"2", "2", "\r"});
    for (const std::string& k : c.keys) op.ThenKeys({k});
    int16_t shown = -1;
    op.Then([&] {
      shown = Door.GraphicsMode;
      op.QueueLocalKey(f7);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(op.StepsLeft(), 0u);
    EXPECT_EQ(shown, c.shown) << c.graphics;
    EXPECT_EQ(DropLine(10), std::to_string(c.graphics)) << c.graphics;
    EXPECT_EQ(DropLine(11), "50") << c.graphics;
  }
}

// The caller's carrier may drop at any wait of any entry: the door ends
// through ExitDoor each time, with the drop file written back from the
// session as it stood and the port closed.
TEST_F(DemoMenuTest, CarrierLostAtAnyWaitEndsTheDoorWithTheDropFileWrittenBack) {
  // The whole walk first: every entry, then Exit.
  int total_waits = 0;
  {
    WalkingCaller walk;
    StartDropFileCaller(kGraphicsAnsi);
    InstallPlatform(&walk);
    ASSERT_EQ(Run(), 0);
    total_waits = walk.IdleWaits();
    ASSERT_EQ(walk.Entries(), 10) << "every entry, then Exit";
    ASSERT_GT(total_waits, 100);
  }
  int worst_waits = 0;
  for (int n = 1; n <= total_waits; ++n) {
    ResetDoorState();
    WalkingCaller walk;
    StartDropFileCaller(kGraphicsAnsi);
    int16_t minutes = -1;
    int32_t level = -1;
    int64_t dropped_at = -1;
    walk.AtIdleWait(n, [&] {
      walk.SetCarrier(false);
      minutes = Door.TimeLeft;
      level = Door.SecurityLevel;
      dropped_at = walk.NowHundredths();
    });
    InstallPlatform(&walk);
    int status = -1;
    ASSERT_NO_THROW(status = Run()) << "wait " << n;
    ASSERT_EQ(status, kExitCarrierLost) << "wait " << n;
    ASSERT_GE(minutes, 0) << "wait " << n << ": the carrier never dropped";
    ASSERT_EQ(DropLine(12), std::to_string(minutes)) << "wait " << n;
    ASSERT_EQ(DropLine(11), std::to_string(level)) << "wait " << n;
    ASSERT_EQ(DropLine(7), "JANE") << "wait " << n;
    ASSERT_EQ(walk.ComCloses(), 1) << "wait " << n;
    // The door noticed within one round of its key wait (50 ms of the
    // scripted clock), or at worst a short sequence wait of the dialog box.
    ASSERT_LE(walk.NowHundredths() - dropped_at, 15) << "wait " << n;
    worst_waits = std::max(worst_waits, walk.IdleWaits() - n);
  }
  EXPECT_LE(worst_waits, 11);
  InstallPlatform(&op);
}

TEST_F(DemoMenuTest, TheDoorEndsTellingTheSysopWhenTheWriteBackFails) {
  StartDropFileCaller(kGraphicsAnsi);
  const std::string before = Slurp(TempDir() + "DORINFO1.DEF");
  op.QueueLocalKey("\x1b");  // the sysop at the menu: Exit
  SetFileFault(1, "No space left on device", true);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Slurp(TempDir() + "DORINFO1.DEF"), before);
  bool told = false;
  for (const std::string& line : op.ConsoleLines())
    told = told || line.find("No space left on device") != std::string::npos;
  EXPECT_TRUE(told) << "the sysop's console says why";
  EXPECT_EQ(op.ComCloses(), 1);
}

TEST_F(DemoMenuTest, GeneralInfoShowsTheArtForTheCallersEmulation) {
  struct Case {
    int16_t graphics;
    const char* file;
  } cases[] = {{kGraphicsAnsi, "GENINFO.ANS"}, {kGraphicsAvatar, "GENINFO.AVT"}};
  Shot shots[2];
  for (int i = 0; i < 2; ++i) {
    op.Reset();
    ResetDoorState();
    StartDropFileCaller(cases[i].graphics);
    op.ThenKeys({"\r"});
    op.Then([&, i] {
      shots[i] = Shot::Take(op);
      op.QueueLocalKeys({"\r", "\x1b"});
    });
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(op.StepsLeft(), 0u);
    std::string art;
    ASSERT_TRUE(FsReadWhole(std::string(VANTRA_SOURCE_DIR) + "/demo/art/" + cases[i].file, art));
    EXPECT_NE(op.Sent().find(art), std::string::npos) << cases[i].file;
    EXPECT_NE(shots[i].rows[0].find("GENERAL  INFO"), std::string::npos) << cases[i].file;
    EXPECT_EQ(shots[i].Text(23, 1, 26), "Press [ENTER] to continue.");
    EXPECT_EQ(shots[i].Attr(23, 8), 0x0D);
  }
  // Both files draw the same picture.
  EXPECT_TRUE(shots[0].SameRows(shots[1], 1, 22));
}

TEST_F(DemoMenuTest, TheArtIsLookedForHereThenNextToTheProgram) {
  namespace fs = std::filesystem;
  struct BackHome {
    fs::path dir = fs::current_path();
    ~BackHome() { fs::current_path(dir); }
  } back_home;
  fs::create_directories(TempDir() + "here");
  fs::create_directories(TempDir() + "empty");
  std::ofstream(TempDir() + "here/geninfo.ans") << "own copy";

  fs::current_path(TempDir() + "here");
  std::string here = GenInfoPrefix();
  StartCaller(kGraphicsAnsi);
  op.ThenKeys({"\r"});
  GeneralInfo();
  fs::current_path(TempDir() + "empty");
  std::string elsewhere = GenInfoPrefix();

  EXPECT_EQ(here, "");
  EXPECT_EQ(op.Sent().substr(0, 8), "own copy");
  // The build puts the shipped art next to the programs, tests included.
  EXPECT_EQ(elsewhere, ProgramDirectory());
}

TEST_F(DemoMenuTest, MissingArtIsLoggedForTheSysop) {
  std::filesystem::create_directories(TempDir() + "noart");
  for (int16_t graphics : {kGraphicsAnsi, kGraphicsAvatar}) {
    op.Reset();
    ResetDoorState();
    StartCaller(graphics);
    op.ThenKeys({"\r"});
    ShowGeneralInfo(TempDir() + "noart/");
    const char* name = graphics == kGraphicsAnsi ? "GENINFO.ANS" : "GENINFO.AVT";
    ASSERT_EQ(op.LogLines().size(), 1u) << name;
    EXPECT_NE(op.LogLines()[0].find(TempDir() + "noart/" + name + " not found"), std::string::npos)
        << op.LogLines()[0];
    EXPECT_EQ(op.RowTrim(23), "Press [ENTER] to continue.") << "the caller still gets the prompt";
  }
}

}  // namespace
}  // namespace vantra::test
