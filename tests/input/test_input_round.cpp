// The input round as every wait meets it: a hang-up signal ends each kind
// of wait (in GetKey through ExitDoor, the drop file written back), a
// caller whose byte waits is not ended as idle by the tick of the same
// round, and a key typed in answer to a menu being drawn is kept.
#include <functional>
#include <sstream>
#include <vector>

#include "file_helpers.h"
#include "fixture.h"
#include "session/dropfile.h"

namespace vantra::test {
namespace {

// The scripted machine with a BBS that can hang up (SIGHUP/SIGTERM).
class HangupPlatform : public ScriptedPlatform {
 public:
  bool HangupRequested() override { return hung_up; }
  bool hung_up = false;
};

class InputRoundTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    hp.Reset();
    InstallPlatform(&hp);
  }
  void Remote() {
    StartLocalScreen();
    Door.ComPort = 1;
    int16_t irq = 0;
    ComOpen(1, irq, 8, 0, 38400, 3, 0);
    Door.LastActivity = Door.MinuteMark = ClockSecondsRounded();
  }
  double Elapsed(int64_t since) const { return double(hp.NowHundredths() - since) / 100.0; }

  HangupPlatform hp;
};

TEST_F(InputRoundTest, AHangupSignalEndsEveryWaitAtOnce) {
  const std::vector<std::string> items = {"", "One", "Two", "Three"};
  struct Case {
    const char* wait;
    std::string caller_bytes;  // sent before the hang-up
    std::function<void()> run;
  } cases[] = {
      {"GetKey", "", [] {
         int16_t source;
         GetKey(source);
       }},
      {"chat", "", [] { SysopChat(); }},
      // The ESC opens the dialog's wait for the rest of a cursor sequence;
      // a hang-up there is no ESC that leaves the menu.
      {"dialog's sequence wait", "\x1b",
       [&items] { DialogBox(items, 9, 15, 3, 10, "N", "N", "Y", 1, 9, 0, 1, 7); }},
  };
  for (const auto& c : cases) {
    hp.Reset();
    ResetDoorState();
    Remote();
    hp.hung_up = false;
    // The dialog flushes type-ahead before its first key: the ESC comes
    // at the first wait, the hang-up right behind it.
    hp.AtIdleWait(1, [&] {
      if (!c.caller_bytes.empty()) hp.QueueCallerBytes(c.caller_bytes);
    });
    hp.AtIdleWait(c.caller_bytes.empty() ? 1 : 2, [&] { hp.hung_up = true; });
    EXPECT_THROW(c.run(), ProgramEnded) << c.wait;
  }
}

// In GetKey the BBS's hang-up signal ends the session like a lost carrier:
// the drop file goes back, the port is closed, the status is that of a
// lost carrier.
TEST_F(InputRoundTest, AHangupSignalInGetKeyEndsThroughExitDoor) {
  for (bool with_port : {true, false}) {
    SCOPED_TRACE(with_port);
    hp.Reset();
    ResetDoorState();
    hp.hung_up = false;
    std::string path = TempDir() + "DOOR.SYS";
    std::string sys;
    for (int k = 1; k <= 20; ++k)
      sys += (k == 1    ? (with_port ? "COM1:" : "COM0:")
              : k == 19 ? "42"
                        : "x") +
             std::string("\r\n");
    Put(path, sys);
    Door.DropFilePath = TempDir();
    Door.DropFileType = kDropFileDoorSys;
    ASSERT_EQ(ReadDropFile(), "");
    int16_t irq = 0;
    if (with_port) hp.ComOpen(1, irq, 8, 0, 38400, 3, 0);
    Door.MinuteMark = Door.LastActivity = ClockSecondsRounded();
    Door.TimeLeft = 17;
    hp.AtIdleWait(2, [&] { hp.hung_up = true; });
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
    std::istringstream in(Slurp(path));
    std::string line;
    for (int k = 0; k < 19; ++k) std::getline(in, line);
    EXPECT_EQ(line, "17\r");
  }
}

TEST_F(InputRoundTest, DetectionStopsWaitingForAnAnswerOnAHangup) {
  Remote();
  hp.At(0.2, [&] { hp.hung_up = true; });
  int64_t start = hp.NowHundredths();
  EXPECT_EQ(DetectTerminal(), 0);
  EXPECT_LT(Elapsed(start), 0.3) << "the probe waited out its two seconds";
}

// The door was held (stopped, or busy) past the idle limit while the
// caller typed: the first round after it sees his byte before the tick.
TEST_F(InputRoundTest, AWaitingCallerByteIsActivityBeforeTheMinuteTick) {
  Remote();
  Door.TimeLeft = 30;
  Door.LastActivity = ClockSecondsRounded() - 200;
  Door.MinuteMark = ClockSecondsRounded() - 70;
  hp.QueueCallerBytes("k");
  int16_t source = 99;
  EXPECT_EQ(GetKey(source), "k");
  EXPECT_EQ(source, 0);
  EXPECT_EQ(Door.TimeLeft, 29) << "the minute was still counted";

  // Without a byte the same tick ends the session as idle.
  Door.LastActivity = ClockSecondsRounded() - 200;
  Door.MinuteMark = ClockSecondsRounded() - 70;
  EXPECT_THROW(GetKey(source), ProgramEnded);
}

// A window size or terminal name the caller's client tells while the door
// waits reaches the session in the round after the wait, without a key:
// whatever wait it is (here a look that never takes a byte).
TEST_F(InputRoundTest, WhatTheCallersTerminalTellsReachesTheSessionWithoutAKey) {
  Remote();
  hp.AtIdleWait(1, [this] { hp.SetCallerTerminal(100, 40, "XTERM-256COLOR"); });
  RoundRules rules;
  rules.local = RoundRules::Local::kLook;
  rules.wait_ms = 10;
  InputRound round(rules);
  for (int i = 0; i < 3; ++i) EXPECT_LT(round.Next().caller, 0);
  EXPECT_EQ(Door.TerminalColumns, 100);
  EXPECT_EQ(Door.TerminalRows, 40);
  EXPECT_EQ(Door.TerminalName, "XTERM-256COLOR");
}

// A key wait sleeps until the minute tick is due, not twice a second: the
// waits it asks for add up to the time to the tick, and the tick comes on
// time all the same.
class WaitRecorder : public ScriptedPlatform {
 public:
  WaitReport IdleWait(int max_ms) override {
    asked.push_back(max_ms);
    return ScriptedPlatform::IdleWait(max_ms);
  }
  std::vector<int> asked;
};

TEST(LongWaitTest, AKeyWaitSleepsUntilTheMinuteTickIsDue) {
  struct Case {
    double seconds_since_mark;
    int longest_ms;  // the first wait asked for
  } cases[] = {{0, 60500}, {30, 30500}, {60.4, 500}, {61, 60500}};  // 61: ticks at once
  for (const Case& c : cases) {
    ResetProcessState();
    WaitRecorder wr;
    InstallPlatform(&wr);
    wr.SetTime(23, 59, 40);  // the tick falls across midnight for some
    Door.MinuteMark = ClockSecondsRounded();
    Door.LastActivity = Door.MinuteMark;
    Door.TimeLeft = 10;
    wr.Advance(c.seconds_since_mark);
    wr.At(120, [&wr] { wr.QueueLocalKey("x"); });
    wr.SetIdleBudget(200);
    int16_t source = 0;
    EXPECT_EQ(GetKey(source), "x");
    ASSERT_FALSE(wr.asked.empty());
    EXPECT_NEAR(wr.asked.front(), c.longest_ms, 60) << c.seconds_since_mark;
    EXPECT_LT(Door.TimeLeft, 10) << "the tick still came";
    InstallPlatform(nullptr);
  }
}

// A caller who answers as soon as he sees the last entry: the key comes in
// while the box still draws its bar. Only what was typed before the box
// began is type-ahead.
class QuickCaller : public ScriptedPlatform {
 public:
  int16_t ComWriteChar(uint8_t byte) override {
    int16_t r = ScriptedPlatform::ComWriteChar(byte);
    if (!answered && Sent().find("Last") != std::string::npos) {
      answered = true;
      QueueCallerBytes("1");  // to the bottom
    }
    return r;
  }
  bool answered = false;
};

TEST(DialogTypeAheadTest, AKeyTypedWhileTheMenuIsDrawnIsKept) {
  QuickCaller qc;
  InstallPlatform(&qc);
  ResetDoorState();
  InitLocalScreen();
  SetTextWindow(1, 1, 80, 23);
  Door.GraphicsMode = kGraphicsAnsi;
  Door.ComPort = 1;
  int16_t irq = 0;
  ComOpen(1, irq, 8, 0, 38400, 3, 0);
  Door.LastActivity = Door.MinuteMark = ClockSecondsRounded();
  qc.QueueCallerBytes("x");  // typed before the menu: thrown away
  qc.AtIdleWait(1, [&] { qc.QueueCallerBytes("\r"); });
  const std::vector<std::string> items = {"", "First", "Second", "Last"};
  EXPECT_EQ(DialogBox(items, 9, 15, 3, 10, "N", "N", "Y", 1, 9, 0, 1, 7), 3);
  EXPECT_TRUE(qc.answered);
  EXPECT_EQ(qc.Flushed(), "x");
  InstallPlatform(nullptr);
}

}  // namespace
}  // namespace vantra::test
