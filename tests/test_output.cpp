// The output path: SendRaw's order (local first, then the line), its clock
// stamp, and SendText's pipe colour codes.
#include "fixture.h"

namespace vantra::test {
namespace {

using namespace std::string_literals;

TEST_F(DoorTest, SendRawStampsActivityOncePerCallEvenWhenEmpty) {
  StartLocalScreen(1);
  sp.SetTime(13, 45, 30, 50);  // 49530.5 rounds to the even 49530
  SendRaw("");
  EXPECT_EQ(Door.LastActivity, 49530);
  sp.SetTime(13, 45, 31, 50);  // 49531.5 rounds to 49532
  SendRaw("x");
  EXPECT_EQ(Door.LastActivity, 49532);
  EXPECT_EQ(sp.RowTrim(1), "x");
}

TEST_F(DoorTest, SendRawSendsEveryByteNulIncluded) {
  StartRemoteScreen(1);
  const std::string bytes = "a\0b\xff\x1b[1m"s;
  SendRaw(bytes);
  EXPECT_EQ(sp.Sent(), bytes);
  EXPECT_EQ(sp.Row(1).substr(0, 4), "a\0b\xff"s);
  EXPECT_EQ(Door.CurrentAttr, 0x0F);
}

TEST_F(DoorTest, LocalSessionDrawsButTransmitsNothing) {
  StartLocalScreen(1);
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

TEST_F(DoorTest, BellAndTuneSoundBeforeTheirByteLeaves) {
  OrderPlatform op;
  InstallPlatform(&op);
  StartRemoteScreen(1);
  SendRaw("a\ab");
  ASSERT_EQ(op.sent_at_tone.size(), 1u);
  EXPECT_EQ(op.sent_at_tone[0], 1u);  // only "a" was out
  op.ClearSent();
  op.sent_at_tone.clear();
  SendRaw("\x1b[MFL8CDE\x0e");
  ASSERT_FALSE(op.sent_at_tone.empty());
  for (std::size_t at : op.sent_at_tone) EXPECT_EQ(at, 9u);  // all but the final ^N
  EXPECT_EQ(op.Sent(), "\x1b[MFL8CDE\x0e");
  InstallPlatform(&sp);
}

TEST_F(DoorTest, SendTextPipeCodes) {
  struct Case {
    const char* name;
    int16_t mode;
    int16_t attr;
    std::string text;
    std::string sent;
  } cases[] = {
      {"door's prompt", 1, 0x07, "Press [|MENTER|B] to continue.",
       "Press [\x1b[1;35;40mENTER\x1b[1;34;40m] to continue."},
      {"pipe in text", 1, 0x07, "a pipe ('|') followed", "a pipe ('|') followed"},
      {"only a pipe", 1, 0x07, "|", "|"},
      {"trailing pipe", 1, 0x07, "abc|", "abc|"},
      {"two pipes then a code", 1, 0x07, "||w", "|\x1b[0;37;40m"},
      {"lower-case L is no code", 1, 0x07, "|l", "|l"},
      {"unknown letter", 1, 0x07, "|k|0", "|k|0"},
      {"background stays", 1, 0x1E, "|w", "\x1b[0;37;44m"},
      {"case matters", 1, 0x07, "|m|M", "\x1b[0;35;40m\x1b[1;35;40m"},
      {"blink gives background 9", 1, 0x9E, "|Y", "\x1b[1;33;0m"},
      {"plain text drops codes", 0, 0x07, "A|Rb|Wc", "Abc"},
      {"avatar", 2, 0x17, "|Yx", "\x16\x01\x1ex"},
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
  StartRemoteScreen(1);
  Door.CurrentAttr = 0x9E;
  SendText("|Yx");
  EXPECT_EQ(Door.CurrentAttr, 0x07);
  EXPECT_EQ(sp.Attr(1, 1), 0x07);
}

TEST_F(DoorTest, PipeCodeForThePairInForceSendsOnlyTheText) {
  StartRemoteScreen(1);
  Door.LastForeground = 7;
  Door.LastBackground = 0;
  SendText("x|wy");
  EXPECT_EQ(sp.Sent(), "xy");
  EXPECT_EQ(sp.RowTrim(1), "xy");
}

}  // namespace
}  // namespace vantra::test
