// The output path: SendRaw's order (local first, then the line; a sound
// after its byte has left), its clock stamp, the wait for a line that
// takes nothing, and SendText's pipe colour codes.
#include <functional>

#include "fixture.h"
#include "input/sysop_keys.h"
#include "session/clock.h"
#include "session/exit.h"
#include "terminal/output.h"

namespace vantra::test {
namespace {

using namespace std::string_literals;

TEST_F(DoorTest, SendRawStampsActivityOncePerCallEvenWhenEmpty) {
  StartLocalScreen(kGraphicsAnsi);
  sp.SetTime(13, 45, 30, 50);  // 49530.5 rounds to the even 49530
  SendRaw("");
  EXPECT_EQ(Door.LastActivity, 49530);
  sp.SetTime(13, 45, 31, 50);  // 49531.5 rounds to 49532
  SendRaw("x");
  EXPECT_EQ(Door.LastActivity, 49532);
  EXPECT_EQ(sp.RowTrim(1), "x");
}

TEST_F(DoorTest, SendRawSendsEveryByteNulIncluded) {
  StartRemoteScreen(kGraphicsAnsi);
  const std::string bytes = "a\0b\xff\x1b[1m"s;
  SendRaw(bytes);
  EXPECT_EQ(sp.Sent(), bytes);
  EXPECT_EQ(sp.Row(1).substr(0, 4), "a\0b\xff"s);
  EXPECT_EQ(Door.CurrentAttr, 0x0F);
}

TEST_F(DoorTest, LocalSessionDrawsButTransmitsNothing) {
  StartLocalScreen(kGraphicsAnsi);
  Door.ComPort = 0;
  SendRaw("local only");
  EXPECT_EQ(sp.RowTrim(1), "local only");
  EXPECT_EQ(sp.Sent(), "");
}

// Notes how much had been transmitted when each tone started.
class OrderPlatform : public ScriptedPlatform {
 public:
  void Tone(int freq_hz, double milliseconds) override {
    sent_at_tone.push_back(Sent().size());
    ScriptedPlatform::Tone(freq_hz, milliseconds);
  }
  std::vector<std::size_t> sent_at_tone;
};

TEST_F(DoorTest, BellAndTuneEndLeaveBeforeTheLocalSound) {
  OrderPlatform op;
  InstallPlatform(&op);
  StartRemoteScreen(kGraphicsAnsi);
  SendRaw("a\ab");
  ASSERT_EQ(op.sent_at_tone.size(), 1u);
  EXPECT_EQ(op.sent_at_tone[0], 2u);  // "a" and the bell were out
  op.ClearSent();
  op.sent_at_tone.clear();
  SendRaw("\x1b[MFL8CDE\x0e");
  ASSERT_EQ(op.sent_at_tone.size(), 6u);  // three notes, each with its rest
  for (std::size_t at : op.sent_at_tone) EXPECT_EQ(at, 10u);  // the whole tune, ^N included
  EXPECT_EQ(op.Sent(), "\x1b[MFL8CDE\x0e");
  InstallPlatform(&sp);
}

// The caller hangs up while the first note sounds: the rest of the tune
// is not played.
class HangUpAtTheFirstTone : public ScriptedPlatform {
 public:
  void Tone(int freq_hz, double milliseconds) override {
    ScriptedPlatform::Tone(freq_hz, milliseconds);
    SetCarrier(false);
  }
};

TEST_F(DoorTest, AHungUpCallersTuneStopsBetweenNotes) {
  HangUpAtTheFirstTone hp;
  InstallPlatform(&hp);
  StartRemoteScreen(kGraphicsAnsi);
  SendRaw("\x1b[MFL8CDEFGAB\x0e");
  EXPECT_EQ(hp.Tones().size(), 1u);
  InstallPlatform(&sp);
}

// A caller who never reads (or holds XOFF): SendRaw waits for the line
// with more than a chunk waiting, and meanwhile the session lives on.
TEST_F(DoorTest, OutputHeldByTheLineKeepsTheSessionAlive) {
  SetOutputWaitRound(&OutputWaitSysopRound);  // as linking the sysop's keys does
  const std::string screen(70000, 'x');
  struct Case {
    const char* name;
    int16_t time_left;
    std::function<void(ScriptedPlatform&)> script;
    int status;  // -1: SendRaw returns
    int16_t time_left_after;
  };
  const Case cases[] = {
      {"the line takes it again", 5, [](ScriptedPlatform& p) { p.At(5, [&p] { p.HoldOutput(false); }); },
       -1, 5},
      {"the minute tick runs", 5, [](ScriptedPlatform& p) { p.At(65, [&p] { p.HoldOutput(false); }); },
       -1, 4},
      {"time up ends it", 1, [](ScriptedPlatform&) {}, kExitTimeUp, 0},
      {"the sysop's F7", 5, [](ScriptedPlatform& p) { p.At(3, [&p] { p.QueueLocalKey("\0A"s); }); },
       kExitNormal, 5},
      {"carrier lost", 5, [](ScriptedPlatform& p) { p.At(3, [&p] { p.SetCarrier(false); }); },
       kExitCarrierLost, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sp.Reset();
    ResetDoorState();
    StartRemoteScreen(kGraphicsAnsi);
    Door.TimeLeft = c.time_left;
    Door.MinuteMark = ClockSecondsRounded();
    // An ordinary key stays for the door's next key wait.
    if (c.status == -1) sp.QueueLocalKey("y");
    sp.HoldOutput(true);
    c.script(sp);
    int status = -1;
    try {
      SendRaw(screen);
    } catch (const ProgramEnded& end) {
      status = end.status;
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(Door.TimeLeft, c.time_left_after);
    EXPECT_GT(sp.OutputWaits(), 0);
    if (status == -1) {
      EXPECT_EQ(sp.Sent(), screen);
      EXPECT_EQ(sp.LocalKeysQueued(), 1u);
    }
  }
}

TEST_F(DoorTest, SendTextPipeCodes) {
  struct Case {
    const char* name;
    int16_t mode;
    int16_t attr;
    std::string text;
    std::string sent;
  } cases[] = {
      {"door's prompt", kGraphicsAnsi, 0x07, "Press [|MENTER|B] to continue.",
       "Press [\x1b[1;35;40mENTER\x1b[1;34;40m] to continue."},
      {"pipe in text", kGraphicsAnsi, 0x07, "a pipe ('|') followed", "a pipe ('|') followed"},
      {"only a pipe", kGraphicsAnsi, 0x07, "|", "|"},
      {"trailing pipe", kGraphicsAnsi, 0x07, "abc|", "abc|"},
      {"two pipes then a code", kGraphicsAnsi, 0x07, "||w", "|\x1b[0;37;40m"},
      {"lower-case L is no code", kGraphicsAnsi, 0x07, "|l", "|l"},
      {"unknown letter", kGraphicsAnsi, 0x07, "|k|0", "|k|0"},
      {"background stays", kGraphicsAnsi, 0x1E, "|w", "\x1b[0;37;44m"},
      {"case matters", kGraphicsAnsi, 0x07, "|m|M", "\x1b[0;35;40m\x1b[1;35;40m"},
      {"blink gives background 9", kGraphicsAnsi, 0x9E, "|Y", "\x1b[1;33;0m"},
      {"plain text drops codes", kGraphicsPlain, 0x07, "A|Rb|Wc", "Abc"},
      {"avatar", kGraphicsAvatar, 0x17, "|Yx", "\x16\x01\x1ex"},
  };
  for (const auto& c : cases) {
    ResetDoorState();
    sp.Reset();
    StartRemoteScreen(c.mode);
    Door.CurrentAttr = c.attr;
    SendText(c.text);
    EXPECT_EQ(sp.Sent(), c.sent) << c.name;
  }
}

TEST_F(DoorTest, PipeCodeWithBlinkEndsLightGreyOnBlack) {
  StartRemoteScreen(kGraphicsAnsi);
  Door.CurrentAttr = 0x9E;
  SendText("|Yx");
  EXPECT_EQ(Door.CurrentAttr, 0x07);
  EXPECT_EQ(sp.Attr(1, 1), 0x07);
}

TEST_F(DoorTest, PipeCodeForThePairInForceSendsOnlyTheText) {
  StartRemoteScreen(kGraphicsAnsi);
  Door.LastForeground = 7;
  Door.LastBackground = 0;
  SendText("x|wy");
  EXPECT_EQ(sp.Sent(), "xy");
  EXPECT_EQ(sp.RowTrim(1), "xy");
}

}  // namespace
}  // namespace vantra::test
