// Faults at the seam: the caller's carrier dropped at every idle wait of a
// walk through the demonstration door, and write-backs of the drop file
// that fail (full disk, no permission, a write that stops halfway).
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "demo/demo.h"
#include "file_helpers.h"
#include "fixture.h"
#include "platform/system/file_system.h"
#include "session/dropfile.h"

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

class FaultTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    SetFileFault(0, "");
  }
  void TearDown() override {
    SetFileFault(0, "");
    DoorTest::TearDown();
  }
  // door.cfg and DORINFO1.DEF in the temporary folder; the caller on COM1
  // with 60 minutes and level 50.
  void WriteSession() {
    std::ofstream(TempDir() + "door.cfg", std::ios::binary)
        << "Test BBS\r\nTest Sysop\r\n"
        << TempDir() << "\r\n1\r\n15,1\r\n9,0\r\n14,0\r\n7,0\r\n1\r\n";
    std::ofstream(TempDir() + "DORINFO1.DEF", std::ios::binary) << kDorinfo;
    SetCommandLine(TempDir() + "door.cfg");
  }
  // Runs the demo on `p` until it ends; the exit status.
  int Run(ScriptedPlatform& p) {
    InstallPlatform(&p);
    try {
      RunDemo();
    } catch (const ProgramEnded& e) {
      return e.status;
    }
  }

  static constexpr const char* kDorinfo =
      "Test BBS\r\nTEST\r\nSYSOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJANE\r\nDOE\r\n"
      "SOMEWHERE\r\n1\r\n50\r\n60\r\n-1\r\n";
};

TEST_F(FaultTest, CarrierLostAtAnyWaitEndsTheDoorWithTheDropFileWrittenBack) {
  // The whole walk first: every entry, then Exit.
  int total_waits = 0;
  {
    WalkingCaller walk;
    WriteSession();
    ASSERT_EQ(Run(walk), 0);
    total_waits = walk.IdleWaits();
    ASSERT_EQ(walk.Entries(), 10) << "every entry, then Exit";
    ASSERT_GT(total_waits, 100);
  }
  int worst_waits = 0;
  for (int n = 1; n <= total_waits; ++n) {
    ResetDoorState();
    WalkingCaller walk;
    WriteSession();
    int16_t minutes = -1;
    int32_t level = -1;
    int64_t dropped_at = -1;
    walk.AtIdleWait(n, [&] {
      walk.SetCarrier(false);
      minutes = Door.TimeLeft;
      level = Door.SecurityLevel;
      dropped_at = walk.NowHundredths();
    });
    int status = -1;
    ASSERT_NO_THROW(status = Run(walk)) << "wait " << n;
    ASSERT_EQ(status, kExitCarrierLost) << "wait " << n;
    ASSERT_GE(minutes, 0) << "wait " << n << ": the carrier never dropped";
    const std::string drop = Slurp(TempDir() + "DORINFO1.DEF");
    ASSERT_EQ(LineOf(drop, 12), std::to_string(minutes)) << "wait " << n;
    ASSERT_EQ(LineOf(drop, 11), std::to_string(level)) << "wait " << n;
    ASSERT_EQ(LineOf(drop, 7), "JANE") << "wait " << n;
    ASSERT_EQ(walk.ComCloses(), 1) << "wait " << n;
    // The door noticed within one round of its key wait (50 ms of the
    // scripted clock), or at worst a short sequence wait of the dialog box.
    ASSERT_LE(walk.NowHundredths() - dropped_at, 15) << "wait " << n;
    worst_waits = std::max(worst_waits, walk.IdleWaits() - n);
  }
  EXPECT_LE(worst_waits, 11);
}

TEST_F(FaultTest, AFailingWriteBackLeavesTheOldDropFileWhole) {
  struct Case {
    const char* error;
    bool halfway;
  } cases[] = {{"No space left on device", false},
               {"Permission denied", false},
               {"No space left on device", true}};
  for (const Case& c : cases) {
    ResetDoorState();
    WriteSession();
    Door.DropFilePath = TempDir();
    Door.DropFileType = 1;
    Door.NodeNumber = 1;
    ASSERT_EQ(ReadDropFile(), "");
    Door.TimeLeft = 7;
    SetFileFault(1, c.error, c.halfway);
    std::string message = WriteBackDropFile();
    EXPECT_NE(message.find(c.error), std::string::npos) << message;
    EXPECT_EQ(Slurp(TempDir() + "DORINFO1.DEF"), kDorinfo) << c.error;
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TempDir())) {
      (void)entry;
      ++files;
    }
    EXPECT_EQ(files, 2) << c.error << ": door.cfg and the drop file only";
    // The fault was for one write: the next one goes through.
    EXPECT_EQ(WriteBackDropFile(), "");
    EXPECT_EQ(LineOf(Slurp(TempDir() + "DORINFO1.DEF"), 12), "7");
  }
}

TEST_F(FaultTest, TheDoorEndsTellingTheSysopWhenTheWriteBackFails) {
  WriteSession();
  sp.QueueLocalKey("\x1b");  // the sysop at the menu: Exit
  SetFileFault(1, "No space left on device", true);
  EXPECT_EQ(Run(sp), 0);
  EXPECT_EQ(Slurp(TempDir() + "DORINFO1.DEF"), kDorinfo);
  bool told = false;
  for (const std::string& line : sp.ConsoleLines())
    told = told || line.find("No space left on device") != std::string::npos;
  EXPECT_TRUE(told) << "the sysop's console says why";
  EXPECT_EQ(sp.ComCloses(), 1);
}

}  // namespace
}  // namespace vantra::test
