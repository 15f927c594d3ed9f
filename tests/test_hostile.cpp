// A hostile caller: every NUL + scan code pair a sysop key is made of, and
// every byte there is, sent from the line while the door waits for keys,
// shows its dialog box or chats. None of it acts as a sysop key, starts the
// shell or ends the session; none of it reaches the sysop's terminal as a
// control code; the sysop's own keys keep working right after it.
#include <string>

#include "fixture.h"
#include "platform/console/console_render.h"

namespace vantra::test {
namespace {

// NUL and each scan code 0 to 255: F7-F10 (65-68), the Ctrl arrows (115,
// 116, 141, 145) and everything else a local key could be.
std::string ScanStorm() {
  std::string s;
  for (int scan = 0; scan < 256; ++scan) {
    s.push_back('\0');
    s.push_back(char(scan));
  }
  return s;
}

std::string AllBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(char(b));
  return s;
}

// What the sysop's terminal gets for page 0 of video memory, with the
// renderer's own sequences (ESC [ digits ; ? letter) taken out; "" when a
// stray ESC or control byte is left.
std::string ConsoleText(std::string& stray) {
  ConsoleRenderer r;
  std::string out = r.Render(Video().bytes, Video().cursor_row, Video().cursor_col, true);
  std::string text;
  for (size_t i = 0; i < out.size(); ++i) {
    uint8_t b = uint8_t(out[i]);
    if (b == 0x1b && i + 1 < out.size() && out[i + 1] == '[') {
      size_t j = i + 2;
      while (j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';' || out[j] == '?'))
        ++j;
      if (j < out.size() && ((out[j] >= 'A' && out[j] <= 'Z') || (out[j] >= 'a' && out[j] <= 'z'))) {
        i = j;
        continue;
      }
    }
    if (b < 0x20 || b == 0x7f) stray.push_back(char(b));
    text.push_back(char(b));
  }
  return text;
}

class HostileCallerTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    StartRemoteScreen(1);
    Door.TimeLeft = 30;
    Door.SecurityLevel = 50;
    Door.LastActivity = Door.MinuteMark = ClockSecondsRounded();
    Door.ChatFrameColor = 0x1F;
    Door.ChatTitleColor = 0x1E;
    Door.ChatTextColor = 7;
    sp.SetIdleBudget(2);
  }
};

TEST_F(HostileCallerTest, ScanCodesFromTheLineAreNoSysopKeysAndTheSysopsKeysStillWork) {
  enum Where { kGetKey, kDialog, kChat };
  for (Where where : {kGetKey, kDialog, kChat}) {
    SCOPED_TRACE(where);
    sp.Reset();
    SetUp();
    const std::string storm = ScanStorm();
    sp.QueueCallerBytes(storm);
    // Once the door has taken it all and waits: the sysop's Ctrl-Up (a
    // minute more), and ESC to leave the chat.
    sp.AtIdleWait(1, [&] {
      EXPECT_EQ(sp.CallerBytesQueued(), 0u);
      sp.QueueLocalKey(std::string("\0\x8d", 2));
      if (where == kChat) sp.QueueLocalKey("\x1b");
    });
    std::string keys;
    try {
      if (where == kGetKey) {
        for (;;) {
          int16_t source = -1;
          keys += GetKey(source);
          EXPECT_EQ(source, 0);
        }
      } else if (where == kDialog) {
        // The caller's ENTER (the NUL + 13 pair) ends it; the door then
        // waits for its next key.
        std::vector<std::string> items = {"", "one", "two", "three"};
        int16_t got = DialogBox(items, 5, 10, 3, 10, "N", "N", "N", 1, 9, 0, 1, 7);
        EXPECT_GE(got, 1);
        int16_t source = -1;
        for (;;) GetKey(source);
      } else {
        SysopChat();
      }
    } catch (const ScriptStalled&) {
    } catch (const ProgramEnded&) {
      ADD_FAILURE() << "the session ended";
    }
    if (where == kGetKey) {
      EXPECT_EQ(keys, storm) << "every byte is an ordinary key of the caller";
    }
    EXPECT_EQ(Door.TimeLeft, 31) << "only the sysop's Ctrl-Up counted";
    EXPECT_EQ(Door.SecurityLevel, 50);
    EXPECT_EQ(sp.ShellRuns(), 0);
    EXPECT_EQ(sp.ComCloses(), 0);
    EXPECT_TRUE(sp.DtrChanges().empty()) << "no hang-up";
  }
}

TEST_F(HostileCallerTest, NoByteReachesTheSysopsTerminalAsAControlCode) {
  enum Where { kSendAnsi, kSendAvatar, kInput, kChat };
  for (Where where : {kSendAnsi, kSendAvatar, kInput, kChat}) {
    SCOPED_TRACE(where);
    sp.Reset();
    SetUp();
    const std::string bytes = AllBytes() + AllBytes();
    try {
      switch (where) {
        case kSendAnsi: SendRaw(bytes); break;
        case kSendAvatar:
          Door.GraphicsMode = 2;
          SendRaw(bytes);
          break;
        case kInput: {
          // The caller types every byte but ENTER, BS, DEL (which erases as BS
          // does) and ESC into fields that echo them, one field per row; the
          // other control bytes are ignored, the rest kept.
          std::string typed, kept;
          int16_t row = 0;
          auto field = [&] {
            PositionCursor(++row, 1);
            sp.QueueCallerBytes(typed + "\r");
            EXPECT_EQ(INPUTDATA(60, 15, 1, "", "", "N"), kept);
            typed.clear();
            kept.clear();
          };
          for (char c : bytes) {
            if (c == '\r' || c == '\b' || c == '\x7f' || c == '\x1b') continue;
            typed.push_back(c);
            if (uint8_t(c) >= 32) kept.push_back(c);
            if (kept.size() == 60) field();
          }
          if (!typed.empty()) field();
          break;
        }
        case kChat:
          sp.QueueCallerBytes(bytes);
          sp.AtIdleWait(1, [&] { sp.QueueLocalKey("\x1b"); });
          SysopChat();
          break;
      }
    } catch (const ScriptStalled&) {
    }
    std::string stray;
    std::string text = ConsoleText(stray);
    EXPECT_EQ(stray, "") << "control bytes in what the sysop's terminal is sent";
    EXPECT_GE(text.size(), size_t(80 * 25)) << "every cell was drawn as a glyph";
  }
}

}  // namespace
}  // namespace vantra::test
