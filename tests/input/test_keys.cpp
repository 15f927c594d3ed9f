// GetKey: keys from either side, the sysop's keys kept from the door, the
// carrier watched, and the time of the last key.
#include <fstream>

#include "fixture.h"
#include "session/dropfile.h"

namespace vantra::test {
namespace {

class KeysTest : public DoorTest {
 protected:
  // As InitDoor leaves the clock: activity and tick mark at the start.
  void Local() {
    StartLocalScreen();
    Door.LastActivity = Door.MinuteMark = ClockSecondsRounded();
  }
  void Remote() {
    StartRemoteScreen();
    Door.LastActivity = Door.MinuteMark = ClockSecondsRounded();
  }
  std::string Key(int16_t& source) {
    source = 99;
    return GetKey(source);
  }
};

TEST_F(KeysTest, LocalSessionTakesLocalKeysOnlyAndNeverLooksAtTheCarrier) {
  Local();
  // The kit happens to be open with no carrier: a local session ignores it.
  int16_t irq = 0;
  sp.ComOpen(1, irq, 8, 0, 0, 3, 0);
  sp.SetCarrier(false);
  sp.QueueLocalKeys({"a", std::string("\0H", 2)});
  int16_t source;
  EXPECT_EQ(Key(source), "a");
  EXPECT_EQ(source, -1);
  EXPECT_EQ(Key(source), std::string("\0H", 2));  // an extended key stays two bytes
  EXPECT_EQ(source, -1);
}

TEST_F(KeysTest, TheCallersByteWinsAndTheLocalKeyOfThatRoundIsLost) {
  Remote();
  sp.QueueLocalKey("l");
  sp.QueueCallerBytes("c");
  int16_t source;
  EXPECT_EQ(Key(source), "c");
  EXPECT_EQ(source, 0);
  EXPECT_EQ(sp.LocalKeysQueued(), 0u);
  sp.QueueLocalKey("m");
  EXPECT_EQ(Key(source), "m");
  EXPECT_EQ(source, -1);
}

TEST_F(KeysTest, CallerBytesComeOneAtATimeAndAreNeverSysopKeys) {
  Remote();
  sp.QueueCallerBytes(std::string("\x1b[A\0D", 5));  // a cursor key, then NUL 'D' (F10's code)
  const std::string want[] = {"\x1b", "[", "A", std::string(1, '\0'), "D"};
  for (const auto& w : want) {
    int16_t source;
    EXPECT_EQ(Key(source), w);
    EXPECT_EQ(source, 0);
  }
  EXPECT_EQ(sp.Sent(), "");  // no chat was opened
}

TEST_F(KeysTest, SysopKeysAreServedAndNeverReachTheDoor) {
  Local();
  Door.TimeLeft = 30;
  sp.QueueLocalKeys({std::string("\0\x8D", 2), "x"});  // Ctrl-Up gives a minute
  int16_t source;
  EXPECT_EQ(Key(source), "x");
  EXPECT_EQ(Door.TimeLeft, 31);
}

TEST_F(KeysTest, WaitingIdlesAndTheReturnedKeyMarksTheActivity) {
  sp.SetTime(12, 0, 0);
  Remote();
  Door.LastActivity = 0;
  sp.At(5.0, [&] { sp.QueueCallerBytes("k"); });
  int16_t source;
  EXPECT_EQ(Key(source), "k");
  EXPECT_GE(sp.IdleWaits(), 100);  // 5 s in waits of 50 ms
  EXPECT_EQ(Door.LastActivity, 43205);
  sp.At(3.0, [&] { sp.QueueLocalKey("j"); });
  EXPECT_EQ(Key(source), "j");
  EXPECT_EQ(Door.LastActivity, 43208);
}

// The tenth of a second a key sequence's next byte is waited for runs on
// across midnight, where the clock drops from 86401 to 1 (the first second
// reads as 86400 and more), and ends at once when the clock is set back.
TEST_F(KeysTest, TheSequenceByteWaitRunsAcrossMidnight) {
  struct Case {
    const char* name;
    int h, m, s, hs;
    double step;  // the clock moved after the first wait, 0: not
    int16_t byte;
  } cases[] = {
      {"across midnight", 0, 0, 0, 97, 0, 'x'},
      {"a day's middle", 12, 0, 0, 0, 0, 'x'},
      {"clock set back an hour", 12, 0, 0, 0, -3600, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sp.Reset();
    ResetDoorState();
    Remote();
    sp.SetTime(c.h, c.m, c.s, c.hs);
    if (c.step != 0) sp.AtIdleWait(1, [&] { sp.Advance(c.step); });
    sp.At(0.05, [this] { sp.QueueCallerBytes("x"); });
    EXPECT_EQ(ReadCallerByteWithin100ms(), c.byte);
  }
}

TEST_F(KeysTest, CarrierLossEndsTheSessionWithinOneRound) {
  std::string path = TempDir() + "DOOR.SYS";
  std::string sys;
  for (int k = 1; k <= 20; ++k)
    sys += (k == 1 ? "COM1:" : k == 19 ? "42" : "x") + std::string("\r\n");
  std::ofstream(path, std::ios::binary) << sys;
  Door.DropFilePath = TempDir();
  Door.DropFileType = kDropFileDoorSys;
  ASSERT_EQ(ReadDropFile(), "");
  Remote();
  Door.TimeLeft = 17;
  sp.AtIdleWait(1, [&] { sp.SetCarrier(false); });
  int16_t source = 99;
  try {
    GetKey(source);
    FAIL() << "GetKey returned";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, kExitCarrierLost);
  }
  EXPECT_EQ(sp.IdleWaits(), 1);
  EXPECT_EQ(sp.ComCloses(), 1);
  EXPECT_EQ(sp.ConsoleClears(), 0);  // no message, the screen stays
  EXPECT_EQ(source, 99);             // written only when a key arrives
  std::ifstream in(path, std::ios::binary);
  std::string line;
  for (int k = 0; k < 19; ++k) std::getline(in, line);
  EXPECT_EQ(line, "17\r");
}

}  // namespace
}  // namespace vantra::test
