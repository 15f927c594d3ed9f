// Session core: line ends of drop files that are a single line long, and
// a hang-up from the BBS while the door waits for a key.
#include <fstream>

#include "dropfile_fixture.h"
#include "fixture.h"
#include "input/keys.h"
#include "session/dropfile.h"

namespace vantra::test {
namespace {

class SessionEdgesTest : public DoorTest {};

// A file of one line shows its line end only in its last byte; the
// write-back (which grows it to the lines the door owns) keeps that end.
TEST_F(SessionEdgesTest, AOneLineDropFileKeepsItsLineEnd) {
  struct Case {
    const char* content;
    const char* end;  // of every line written back
  } cases[] = {
      {"COM1\n", "\n"},
      {"COM1\r\n", "\r\n"},
      {"COM1", "\r\n"},  // no line end at all: the DOS default
      {"", "\r\n"},
  };
  for (const auto& c : cases) {
    std::string path = TempDir() + "DORINFO1.DEF";
    ASSERT_EQ(LoadDropFile(TempDir(), "DORINFO1.DEF", 1, c.content), "") << c.content;
    Door.TimeLeft = 7;
    ASSERT_EQ(WriteBackDropFile(), "") << c.content;
    std::string e = c.end, first = std::string(c.content).empty() ? "" : "COM1";
    std::string want = first + e;
    for (int k = 2; k <= 9; ++k) want += e;
    want += "0" + e + "0" + e + "7" + e;
    EXPECT_EQ(Slurp(path), want) << c.content;
  }
}

// The BBS's hang-up signal ends the session from GetKey like a lost
// carrier: the drop file goes back, the port is closed, the status is 0.
struct HangupPlatform : ScriptedPlatform {
  bool hangup = false;
  bool HangupRequested() override { return hangup; }
};

TEST(HangupWaitTest, AHangupSignalEndsTheWaitThroughExitDoor) {
  for (bool with_port : {true, false}) {
    ResetDoorState();
    HangupPlatform hp;
    InstallPlatform(&hp);
    std::string dir = ::testing::TempDir();
    std::string path = dir + "DOOR.SYS";
    std::string sys;
    for (int k = 1; k <= 20; ++k)
      sys += (k == 1    ? (with_port ? "COM1:" : "COM0:")
              : k == 19 ? "42"
                        : "x") +
             std::string("\r\n");
    Put(path, sys);
    Door.DropFilePath = dir;
    Door.DropFileType = 2;
    ASSERT_EQ(ReadDropFile(), "");
    int16_t irq = 0;
    if (with_port) hp.ComOpen(1, irq, 8, 0, 38400, 3, 0);
    Door.MinuteMark = Door.LastActivity = ClockSecondsRounded();
    Door.TimeLeft = 17;
    hp.AtIdleWait(2, [&] { hp.hangup = true; });
    int16_t source = 99;
    try {
      GetKey(source);
      ADD_FAILURE() << "GetKey returned";
    } catch (const ProgramEnded& end) {
      EXPECT_EQ(end.status, kExitCarrierLost);
    }
    EXPECT_EQ(hp.IdleWaits(), 2);
    EXPECT_EQ(hp.ComCloses(), with_port ? 1 : 0);
    EXPECT_EQ(source, 99);
    std::ifstream in(path, std::ios::binary);
    std::string line;
    for (int k = 0; k < 19; ++k) std::getline(in, line);
    EXPECT_EQ(line, "17\r") << with_port;
    InstallPlatform(nullptr);
  }
}

}  // namespace
}  // namespace vantra::test
