// DetectTerminal, the emulation probe: the answers it recognises, the
// screen it leaves, its two waits and what a local key or a late answer
// does to them.
#include "fixture.h"

namespace vantra::test {
namespace {

const std::string kProbe = "\x1b[30;40m\x19 \x14\x1b[6n";

class DetectTest : public DoorTest {
 protected:
  // The caller's terminal answers `bytes` at the door's n-th idle wait, that
  // is after the probe has gone out.
  void AnswerAt(int n, const std::string& bytes) {
    sp.AtIdleWait(n, [this, bytes] { sp.QueueCallerBytes(bytes); });
  }
  double Elapsed(int64_t since) const { return double(sp.NowHundredths() - since) / 100.0; }
};

TEST_F(DetectTest, RecognisesAnswersByTheirTailAfterTheProbe) {
  struct Case {
    const char* name;
    int16_t mode;
    std::string answer;
    int16_t result;
  } cases[] = {
      {"ANSI", kGraphicsAnsi, "\x1b[1;4R", 1},
      {"ANSI after noise", kGraphicsAnsi, "xy\x1b[2\x1b[1;4R", 1},
      {"AVATAR", kGraphicsAvatar, "\x1b[1;21R", 2},
      {"two-digit row", kGraphicsAnsi, "\x1b[12;4R", 0},
      {"other column", kGraphicsAnsi, "\x1b[1;5R", 0},
      {"nothing", kGraphicsAnsi, "", 0},
  };
  for (const auto& c : cases) {
    sp.Reset();
    ResetDoorState();
    StartRemoteScreen(c.mode);
    PrintAt(5, 5, "old", 14, 1);
    sp.QueueCallerBytes("typed ahead");
    sp.ClearSent();
    if (!c.answer.empty()) AnswerAt(3, c.answer);
    EXPECT_EQ(DetectTerminal(), c.result) << c.name;
    EXPECT_EQ(sp.Flushed(), "typed ahead") << c.name;
    // The clear, the status line, then the probe straight to the line and
    // behind it the colours of "old" back and the clear again.
    std::string clear = c.mode == 1 ? "\x1b[2J\x1b[H" : "\x0c";
    std::string colours = c.mode == 1 ? "\x1b[0;1;33;44m" : "\x16\x01\x1e";
    EXPECT_EQ(sp.Sent(), clear + kProbe + colours + clear) << c.name;
    EXPECT_EQ(sp.RowTrim(5), "") << c.name << ": the screen was cleared";
    // The probe passed neither the local interpreter nor ChangeColor.
    EXPECT_EQ(Door.LastForeground, 14) << c.name;
    EXPECT_EQ(Door.CurrentAttr, 0x1E) << c.name;
    EXPECT_EQ(Door.CursorRow, 1) << c.name;
    EXPECT_EQ(Door.CursorCol, 1) << c.name;
  }
}

// Whatever the probe drew (twenty blanks in black here, as the caller's
// terminal is taken to know AVATAR too) is gone from the caller's screen
// afterwards, and the next text comes in the colours the door had set.
TEST_F(DetectTest, TheCallersScreenIsLeftAsTheClearLeftIt) {
  for (int16_t mode : {kGraphicsAnsi, kGraphicsAvatar}) {
    for (bool blink : {false, true}) {
      sp.Reset();
      ResetDoorState();
      StartRemoteScreen(mode);
      PrintAt(5, 5, "old", 14, 1);
      if (blink) SendBlink();
      AnswerAt(3, mode == kGraphicsAnsi ? "\x1b[1;4R" : "\x1b[1;21R");
      EXPECT_EQ(DetectTerminal(), mode);
      SendRaw("next");
      EXPECT_EQ(CallerScreen::Of(sp.Sent()).DifferenceFromLocal(sp, 1, 23), "")
          << "mode " << mode << (blink ? ", blinking" : "");
      EXPECT_EQ(sp.RowTrim(1), "next");
      EXPECT_EQ(sp.Attr(1, 1), blink ? 0x9E : 0x1E);
    }
  }
  // A plain-text session clears nothing: the three cells are blanked in
  // the terminal's own colours and the cursor goes back to them.
  sp.Reset();
  ResetDoorState();
  StartRemoteScreen(kGraphicsPlain);
  EXPECT_EQ(DetectTerminal(), 0);
  EXPECT_EQ(sp.Sent(), kProbe + "\x1b[0m\b\b\b   \b\b\b");
}

TEST_F(DetectTest, WithoutAnAnswerWaitsTheSecondAndThenTheAnswerTime) {
  StartLocalScreen(kGraphicsAnsi);
  int64_t start = sp.NowHundredths();
  EXPECT_EQ(DetectTerminal(), 0);
  EXPECT_EQ(sp.Sent(), "") << "a local session transmits nothing";
  EXPECT_NEAR(Elapsed(start), 2.1, 0.03);
}

TEST_F(DetectTest, ALocalKeyEndsThePauseAndStaysForTheNextRead) {
  struct Case {
    std::string answer;
    int16_t result;
    double seconds;  // from the probe to the result
  } cases[] = {{"\x1b[1;4R", 1, 0.0}, {"", 0, 1.1}};
  for (const auto& c : cases) {
    sp.Reset();
    ResetDoorState();
    StartRemoteScreen(kGraphicsAnsi);
    sp.QueueLocalKey("k");
    if (!c.answer.empty()) AnswerAt(1, c.answer);
    int64_t start = sp.NowHundredths();
    EXPECT_EQ(DetectTerminal(), c.result);
    EXPECT_NEAR(Elapsed(start), c.seconds, 0.03) << c.result;
    ASSERT_EQ(sp.LocalKeysQueued(), 1u);
    EXPECT_EQ(sp.ReadLocalKey(), "k");
  }
}

TEST_F(DetectTest, ALateAnswerStaysInTheReceiveBuffer) {
  StartRemoteScreen(kGraphicsAnsi);
  sp.At(2.5, [this] { sp.QueueCallerBytes("\x1b[1;4R"); });
  EXPECT_EQ(DetectTerminal(), 0);
  sp.Advance(1);
  EXPECT_EQ(sp.CallerBytesQueued(), 6u);
}

TEST_F(DetectTest, TheAnswerWaitEndsAcrossMidnight) {
  // Begun just before midnight, or in the first second of the day when the
  // clock reads 86400 and more: both waits still take their 2.1 seconds.
  for (int seconds : {58, 59}) {
    for (int hundredths : {0, 50}) {
      sp.Reset();
      ResetDoorState();
      StartLocalScreen(kGraphicsAnsi);
      sp.SetTime(23, 59, seconds, hundredths);
      int64_t before = sp.NowHundredths();
      EXPECT_EQ(DetectTerminal(), 0);
      int64_t after = sp.NowHundredths();
      int64_t took = (after - before + 8640000) % 8640000;
      EXPECT_NEAR(double(took) / 100.0, 2.1, 0.03) << seconds << "." << hundredths;
    }
  }
  sp.SetTime(0, 0, 0, 40);
  int64_t before = sp.NowHundredths();
  EXPECT_EQ(DetectTerminal(), 0);
  EXPECT_NEAR(double(sp.NowHundredths() - before) / 100.0, 2.1, 0.03);
}

}  // namespace
}  // namespace vantra::test
