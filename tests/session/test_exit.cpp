// ExitDoor: the drop file written back, the port closed, and a failed
// write-back (whatever stopped it) that leaves the BBS its old file.
#include <filesystem>

#include "dropfile_fixture.h"
#include "fixture.h"
#include "platform/system/file_system.h"
#include "session/dropfile.h"

namespace vantra::test {
namespace {

namespace fs = std::filesystem;

std::string Dorinfo(const std::string& port, const std::string& minutes) {
  return "THE HARBOUR BBS\r\nMARA\r\nQUILL\r\n" + port +
         "\r\n19200 BAUD,N,8,1\r\n0\r\nJONAS\r\nPEREGRINE\r\nASHFORD, KY\r\n1\r\n50\r\n" + minutes +
         "\r\n-1\r\n";
}

class ExitTest : public DoorTest {
 protected:
  void Load(const std::string& content) {
    path_ = TempDir() + "DORINFO1.DEF";
    ASSERT_EQ(LoadDropFile(TempDir(), "DORINFO1.DEF", kDropFileDorinfo, content), "");
  }
  std::string path_;
};

TEST_F(ExitTest, LocalSessionTouchesNothing) {
  StartLocalScreen();
  Door.DropFileType = kDropFileNone;
  Door.DropFilePath = TempDir();
  ExitDoor();
  EXPECT_EQ(sp.ComCloses(), 0);
  EXPECT_TRUE(fs::is_empty(TempDir()));
  EXPECT_TRUE(sp.ConsoleLines().empty());
}

TEST_F(ExitTest, CallerAtTheBbsConsoleGetsTheFileButNoPortIsClosed) {
  Load(Dorinfo("COM0", "90"));
  EXPECT_EQ(Door.ComPort, 0);
  Door.TimeLeft = 120;
  ExitDoor();
  EXPECT_EQ(Slurp(path_), Dorinfo("COM0", "120"));
  EXPECT_EQ(sp.ComCloses(), 0);
}

TEST_F(ExitTest, RemoteSessionWritesBackThenClosesThePortAndEnds) {
  Load(Dorinfo("COM1", "90"));
  StartRemoteScreen();
  Door.TimeLeft = 12;
  try {
    ExitDoorAndEnd(kExitTimeUp);
    FAIL() << "the program did not end";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, kExitTimeUp);
  }
  EXPECT_EQ(Slurp(path_), Dorinfo("COM1", "12"));
  EXPECT_EQ(sp.ComCloses(), 1);
  EXPECT_FALSE(sp.ComIsOpen());
}

// The caller's last screen is handed to the line before the drop file is
// written back (safely: synced and renamed into place, which takes its
// time); the port is closed after the write-back as before.
TEST_F(ExitTest, TheLastScreenLeavesBeforeTheWriteBack) {
  struct Watch : ScriptedPlatform {
    std::string path;
    std::vector<std::string> file_at_flush;
    std::vector<int> closes_at_flush;
    void ComFlushOutput() override {
      file_at_flush.push_back(Slurp(path));
      closes_at_flush.push_back(ComCloses());
      ScriptedPlatform::ComFlushOutput();
    }
  } watch;
  InstallPlatform(&watch);
  Load(Dorinfo("COM1", "90"));
  watch.path = path_;
  StartRemoteScreen();
  Door.TimeLeft = 12;
  EXPECT_THROW(ExitDoorAndEnd(kExitTimeUp), ProgramEnded);
  ASSERT_EQ(watch.file_at_flush.size(), 1u);
  EXPECT_EQ(watch.file_at_flush[0], Dorinfo("COM1", "90")) << "flushed after the write-back";
  EXPECT_EQ(watch.closes_at_flush[0], 0);
  EXPECT_EQ(Slurp(path_), Dorinfo("COM1", "12"));
  EXPECT_EQ(watch.ComCloses(), 1);
}

TEST_F(ExitTest, AFailedWriteBackKeepsTheOldFileAndSaysSoOnce) {
  std::string original = Dorinfo("COM1", "90");
  Load(original);
  StartRemoteScreen();
  Door.TimeLeft = 5;
  SetFileFault(1, "No space left on device", true);
  EXPECT_THROW(ExitDoorAndEnd(kExitNormal), ProgramEnded);
  SetFileFault(0, "");
  EXPECT_EQ(Slurp(path_), original);
  ASSERT_EQ(sp.ConsoleLines().size(), 1u);
  const std::string& line = sp.ConsoleLines()[0];
  EXPECT_NE(line.find(path_), std::string::npos) << line;
  EXPECT_NE(line.find("No space left on device"), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_EQ(sp.ComCloses(), 1);  // the session ends all the same
  EXPECT_EQ(std::distance(fs::directory_iterator(TempDir()), fs::directory_iterator()), 1);
}

// Whatever stops the write-back (a full disk, no permission, a write that
// stops halfway), the BBS finds its old file whole and nothing beside it.
TEST_F(ExitTest, AFailingWriteBackLeavesTheOldDropFileWhole) {
  struct Case {
    const char* error;
    bool halfway;
  } cases[] = {{"No space left on device", false},
               {"Permission denied", false},
               {"No space left on device", true}};
  const std::string original = Dorinfo("COM1", "60");
  for (const Case& c : cases) {
    ResetDoorState();
    Load(original);
    Door.TimeLeft = 7;
    SetFileFault(1, c.error, c.halfway);
    std::string message = WriteBackDropFile();
    EXPECT_NE(message.find(c.error), std::string::npos) << message;
    EXPECT_EQ(Slurp(path_), original) << c.error;
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(TempDir()), fs::directory_iterator()), 1)
        << c.error << ": the drop file only";
    // The fault was for one write: the next one goes through.
    EXPECT_EQ(WriteBackDropFile(), "");
    EXPECT_EQ(LineOf(Slurp(path_), 12), "7");
  }
}

TEST_F(ExitTest, ADirectoryThatWentAwayIsReportedNotFatal) {
  Load(Dorinfo("COM0", "90"));
  fs::remove_all(TempDir());
  ExitDoor();
  ASSERT_EQ(sp.ConsoleLines().size(), 1u);
  EXPECT_NE(sp.ConsoleLines()[0].find("DORINFO1.DEF"), std::string::npos);
}

}  // namespace
}  // namespace vantra::test
