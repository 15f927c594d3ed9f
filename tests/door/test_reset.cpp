// ResetProcessState: a case that leaves files open, a DOOR32.SYS line
// named, a file fault armed or an error noted, a command line, a drawn
// screen, a late report expected, session-end hooks, an idle limit or an
// output-wait round leaves none of it to the next.
#include <stdexcept>
#include <string>

#include "file_helpers.h"
#include "fixture.h"
#include "input/input_round.h"
#include "input/keys.h"
#include "input/minute_tick.h"
#include "platform/system/file_system.h"
#include "session/clock.h"
#include "session/exit.h"
#include "terminal/output.h"

namespace vantra::test {
namespace {

using ResetTest = DoorTest;

TEST_F(ResetTest, EveryPieceOfProcessStateGoesBack) {
  const std::string path = TempDir() + "A.TXT";
  Put(path, "one\r\n");
  const int16_t first = OpenInputFile(path);
  ASSERT_GE(first, 1);
  ASSERT_GE(OpenInputFile(path), 1);  // a second number stays taken
  SetCommandLine("CONFIG.CFG LOCAL");
  SetFileFault(5, "disk full");
  ASSERT_LT(FsOpen(path + ".MISSING", FileMode::kRead, false), 0);
  ASSERT_NE(FsLastError(), "");
  ExpectLateReports(1, 60);
  StartLocalScreen(kGraphicsAnsi);
  SendRaw("\x1b[1;33mleft over");
  Door.UserName = "Somebody";

  ResetProcessState();

  EXPECT_EQ(FsLastError(), "");
  EXPECT_EQ(Door.UserName, "");
  EXPECT_EQ(Door.GraphicsMode, kGraphicsPlain);
  EXPECT_EQ(sp.RowTrim(1), "");
  // The files were closed: the first number is free again.
  EXPECT_EQ(OpenInputFile(path), first);
  // The fault is gone: a rewrite succeeds.
  std::string error;
  EXPECT_TRUE(FsReplaceFile(path, "two\r\n", error)) << error;
  EXPECT_EQ(Slurp(path), "two\r\n");
  // No report is expected any more: what looks like one is the caller's keys.
  StartRemoteScreen();
  Door.TimeLeft = 30;
  Door.MinuteMark = Door.LastActivity = ClockSecondsRounded();
  sp.QueueCallerBytes("\x1b[1;4R");
  int16_t source = -1;
  EXPECT_EQ(GetKey(source), "\x1b");
}

int output_rounds = 0;
void CountOutputRound() { ++output_rounds; }

TEST_F(ResetTest, HooksIdleLimitAndOutputRoundGoBack) {
  bool hooked = false;
  SetSessionEndHooks([&hooked](ExitStatus) { hooked = true; },
                     [](ExitStatus) { throw std::runtime_error("left-over end"); });
  SetIdleLimit(1);
  output_rounds = 0;
  SetOutputWaitRound(&CountOutputRound);

  ResetProcessState();

  // A minute tick 100 idle seconds on: the 180-second limit does not end it.
  StartLocalScreen();
  Door.TimeLeft = 30;
  Door.MinuteMark = ClockSecondsRounded() - 100;
  Door.LastActivity = Door.MinuteMark;
  EXPECT_EQ(EndStatus([] { MinuteTick(); }), -1);
  EXPECT_EQ(Door.TimeLeft, 29);
  // Output held by the line waits without the old round.
  StartRemoteScreen();
  sp.HoldOutput(true);
  sp.At(2, [this] { sp.HoldOutput(false); });
  SendRaw(std::string(70000, 'x'));
  EXPECT_EQ(output_rounds, 0);
  // The end is the platform's own, without the old hooks.
  EXPECT_EQ(EndStatus([] { ExitDoorAndEnd(kExitNormal); }), kExitNormal);
  EXPECT_FALSE(hooked);
}

}  // namespace
}  // namespace vantra::test
