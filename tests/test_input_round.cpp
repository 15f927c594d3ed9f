// The input round as every wait meets it: a hang-up signal ends each kind
// of wait, a caller whose byte waits is not ended as idle by the tick of
// the same round, and a key typed in answer to a menu being drawn is kept.
#include <functional>

#include "fixture.h"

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
  Door.GraphicsMode = 1;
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
