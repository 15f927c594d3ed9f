// ChangeColor: the bytes in each emulation, the remembered pair, and that
// the local interpreter ends in exactly the attribute asked for.
#include "fixture.h"

namespace vantra::test {
namespace {

// In mode 1 a foreground above 7 selects "1;" instead of "0;" and loses 8, so 14 becomes 33. A
// value outside the colour tables goes out as a plain 0, as with background 9. Mode 2 packs
// background * 16 + foreground and drops the top bit: 15 on 12 is 0xCF, sent as 0x4F.
TEST_F(DoorTest, ChangeColorBytes) {
  struct Case {
    int16_t mode, fg, bg;
    std::string sent;
  } cases[] = {
      {1, 14, 1, "\x1b[1;33;44m"},
      {1, 7, 0, "\x1b[0;37;40m"},
      {1, 5, 9, "\x1b[0;35;0m"},
      {1, 8, 0, "\x1b[1;30;40m"},
      {1, 4, 6, "\x1b[0;31;43m"},
      {1, 16, 0, "\x1b[1;0;40m"},
      {1, -1, 0, "\x1b[0;0;40m"},
      {2, 14, 1, "\x16\x01\x1e"},
      {2, 15, 12, "\x16\x01\x4f"},
      {2, 12, 7, "\x16\x01|"},
      {2, 15, 15, "\x16\x01\x7f"},
      {0, 14, 1, ""},
      {3, 14, 1, ""},
  };
  for (const auto& c : cases) {
    ResetDoorState();
    sp.Reset();
    StartRemoteScreen(c.mode);
    ChangeColor(c.fg, c.bg);
    EXPECT_EQ(sp.Sent(), c.sent) << "mode " << c.mode << " fg " << c.fg << " bg " << c.bg;
    // The pair is kept exactly as passed, even 16 or -1, and also in modes 0 and 3, which send
    // nothing.
    EXPECT_EQ(Door.LastForeground, c.fg);
    EXPECT_EQ(Door.LastBackground, c.bg);
  }
}

TEST_F(DoorTest, ChangeColorRemembersThePairInEveryMode) {
  StartRemoteScreen(1);
  ChangeColor(0, 0);  // the pair the door starts with
  EXPECT_EQ(sp.Sent(), "");
  ChangeColor(3, 1);
  ChangeColor(3, 1);
  EXPECT_EQ(sp.TakeSent(), "\x1b[0;36;44m");
  // Mode 0 records 2,0 silently, so the same call back in mode 1 counts as a repeat.
  Door.GraphicsMode = 0;
  ChangeColor(2, 0);
  Door.GraphicsMode = 1;
  ChangeColor(2, 0);
  EXPECT_EQ(sp.Sent(), "");
  // Not told about colours sent by other means.
  SendRaw("\x1b[0;31m");
  sp.ClearSent();
  ChangeColor(2, 0);
  EXPECT_EQ(sp.Sent(), "");
  EXPECT_EQ(Door.CurrentAttr, 0x04);
}

TEST_F(DoorTest, LocalAttributeIsThePairAskedFor) {
  for (int16_t mode : {1, 2}) {
    StartLocalScreen(mode);
    for (int16_t bg = 0; bg < 8; ++bg) {
      for (int16_t fg = 0; fg < 16; ++fg) {
        Door.CurrentAttr = 0x07;
        // No requested pair equals -1,-1, so no call is skipped as a repeat.
        Door.LastForeground = Door.LastBackground = -1;
        ChangeColor(fg, bg);
        EXPECT_EQ(Door.CurrentAttr, bg * 16 + fg) << "mode " << mode << " " << fg << "/" << bg;
      }
    }
  }
}

TEST_F(DoorTest, AnsiBrightForegroundKeepsABlinkAlreadyOn) {
  StartLocalScreen(1);
  // Bright colours send "1;" without a reset, so bit 7 survives: 0x80 + 0x10 + 0x0E = 0x9E.
  Door.CurrentAttr = 0x87;
  ChangeColor(14, 1);
  EXPECT_EQ(Door.CurrentAttr, 0x9E);
  ChangeColor(6, 1);  // "0;" resets first
  EXPECT_EQ(Door.CurrentAttr, 0x16);
  Door.GraphicsMode = 2;
  Door.CurrentAttr = 0x87;
  ChangeColor(14, 2);  // ^V^A never blinks
  EXPECT_EQ(Door.CurrentAttr, 0x2E);
}

}  // namespace
}  // namespace vantra::test
