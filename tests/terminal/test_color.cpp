// ChangeColor: the bytes in each emulation, the remembered pair, and that
// the local interpreter ends in exactly the attribute asked for.
#include "fixture.h"

namespace vantra::test {
namespace {

TEST_F(DoorTest, ChangeColorBytes) {
  struct Case {
    int16_t mode, fg, bg;
    std::string sent;
  } cases[] = {
      {kGraphicsAnsi, 14, 1, "\x1b[1;33;44m"},
      {kGraphicsAnsi, 7, 0, "\x1b[0;37;40m"},
      {kGraphicsAnsi, 5, 9, "\x1b[0;35;0m"},
      {kGraphicsAnsi, 8, 0, "\x1b[1;30;40m"},
      {kGraphicsAnsi, 4, 6, "\x1b[0;31;43m"},
      {kGraphicsAnsi, 16, 0, "\x1b[1;0;40m"},
      {kGraphicsAnsi, -1, 0, "\x1b[0;0;40m"},
      {kGraphicsAvatar, 14, 1, "\x16\x01\x1e"},
      {kGraphicsAvatar, 15, 12, "\x16\x01\x4f"},
      {kGraphicsAvatar, 12, 7, "\x16\x01|"},
      {kGraphicsAvatar, 15, 15, "\x16\x01\x7f"},
      {kGraphicsPlain, 14, 1, ""},
      {kGraphicsOther, 14, 1, ""},
  };
  for (const auto& c : cases) {
    ResetDoorState();
    sp.Reset();
    StartRemoteScreen(c.mode);
    ChangeColor(c.fg, c.bg);
    EXPECT_EQ(sp.Sent(), c.sent) << "mode " << c.mode << " fg " << c.fg << " bg " << c.bg;
    EXPECT_EQ(Door.LastForeground, c.fg);
    EXPECT_EQ(Door.LastBackground, c.bg);
  }
}

TEST_F(DoorTest, ChangeColorRemembersThePairInEveryMode) {
  StartRemoteScreen(kGraphicsAnsi);
  ChangeColor(0, 0);  // the pair the door starts with
  EXPECT_EQ(sp.Sent(), "");
  ChangeColor(3, 1);
  ChangeColor(3, 1);
  EXPECT_EQ(sp.TakeSent(), "\x1b[0;36;44m");
  Door.GraphicsMode = kGraphicsPlain;
  ChangeColor(2, 0);
  Door.GraphicsMode = kGraphicsAnsi;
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
  for (int16_t mode : {kGraphicsAnsi, kGraphicsAvatar}) {
    StartLocalScreen(mode);
    for (int16_t bg = 0; bg < 8; ++bg) {
      for (int16_t fg = 0; fg < 16; ++fg) {
        Door.CurrentAttr = 0x07;
        Door.LastForeground = Door.LastBackground = -1;
        ChangeColor(fg, bg);
        EXPECT_EQ(Door.CurrentAttr, bg * 16 + fg) << "mode " << mode << " " << fg << "/" << bg;
      }
    }
  }
}

TEST_F(DoorTest, AnsiBrightForegroundKeepsABlinkAlreadyOn) {
  StartLocalScreen(kGraphicsAnsi);
  Door.CurrentAttr = 0x87;
  ChangeColor(14, 1);
  EXPECT_EQ(Door.CurrentAttr, 0x9E);
  ChangeColor(6, 1);  // "0;" resets first
  EXPECT_EQ(Door.CurrentAttr, 0x16);
  Door.GraphicsMode = kGraphicsAvatar;
  Door.CurrentAttr = 0x87;
  ChangeColor(14, 2);  // ^V^A never blinks
  EXPECT_EQ(Door.CurrentAttr, 0x2E);
}

}  // namespace
}  // namespace vantra::test
