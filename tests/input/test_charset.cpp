// The caller's character set: the setting, the probe at the start of the
// session, and a UTF-8 caller's output and keys through the whole door
// (the local screen stays CP437).
#include "fixture.h"
#include "input/charset_probe.h"
#include "vantra/reset.h"

namespace vantra::test {
namespace {

using namespace std::string_literals;

const std::string kProbe = "\x1b[s\x1b[6n\xc3\xa9\x1b[6n";

class CharsetTest : public DoorTest {
 protected:
  // A remote session with the given setting, as InitDoor starts it.
  void Start(const std::string& setting, int16_t graphics_mode = kGraphicsAnsi) {
    sp.SetCharsetSetting(setting);
    StartRemoteScreen(graphics_mode);
    Door.TimeLeft = 60;
    Door.LastActivity = Door.MinuteMark = ClockSecondsRounded();
    StartCallerCharset();
  }
};

TEST_F(CharsetTest, ProbeAnswers) {
  struct Case {
    const char* name;
    std::string answer;
    int columns;
  } cases[] = {
      {"UTF-8", "\x1b[3;7R\x1b[3;8R", 1},
      {"CP437", "\x1b[3;7R\x1b[3;9R", 2},
      {"noise around", "k\x1b[1;1R\x1b[12;70Rx\x1b[12;71R", 1},  // the last two count
      {"one report", "\x1b[3;7R", 0},
      {"wrapped to the next row", "\x1b[3;80R\x1b[4;1R", 0},
      {"moved three", "\x1b[3;7R\x1b[3;10R", 0},
      {"malformed", "\x1b[3;R\x1b[;8R\x1b[3;8", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ProbeColumns(c.answer), c.columns) << c.name;
}

// Under auto an ANSI caller is asked, and the cursor put back over blanked
// cells; the local screen never shows the probe.
TEST_F(CharsetTest, AutoAsksAnAnsiCaller) {
  struct Case {
    const char* name;
    std::string answer;
    int16_t charset;
    std::string cleanup;
  } cases[] = {
      {"UTF-8 terminal", "\x1b[2;5R\x1b[2;6R", kCharsetUtf8, "\x1b[u \x1b[u"},
      {"CP437 terminal", "\x1b[2;5R\x1b[2;7R", kCharsetCp437, "\x1b[u  \x1b[u"},
      {"no answer", "", kCharsetCp437, "\x1b[u  \x1b[u"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sp.Reset();
    ResetDoorState();
    sp.QueueCallerBytes(c.answer);
    const int64_t before = sp.NowHundredths();
    Start("auto");
    EXPECT_EQ(Door.CallerCharset, c.charset);
    EXPECT_EQ(sp.Sent(), kProbe + c.cleanup);
    EXPECT_EQ(sp.Utf8(), c.charset == kCharsetUtf8);
    EXPECT_LE(sp.NowHundredths() - before, kCharsetProbeHundredths + 5);
    EXPECT_EQ(sp.RowTrim(1), "");
  }
}

TEST_F(CharsetTest, OnlyRemoteAnsiCallersAreAsked) {
  for (int16_t mode : {0, 2}) {
    sp.Reset();
    ResetDoorState();
    Start("auto", mode);
    EXPECT_EQ(sp.Sent(), "") << "mode " << mode;
    EXPECT_EQ(Door.CallerCharset, kCharsetCp437);
  }
  sp.Reset();
  ResetDoorState();
  sp.SetCharsetSetting("utf8");
  StartLocalScreen(kGraphicsAnsi);
  StartCallerCharset();
  EXPECT_EQ(Door.CallerCharset, kCharsetCp437);  // nobody on a line
}

// A UTF-8 caller gets the frames as UTF-8, escapes and music codes a door
// sends itself unchanged (PlayAnsiMusic sends a UTF-8 caller none), while
// the sysop's screen holds the CP437 bytes; AVATAR goes out as it is.
TEST_F(CharsetTest, Utf8CallerOutput) {
  Start("utf8");
  EXPECT_EQ(Door.CallerCharset, kCharsetUtf8);
  ChangeColor(14, 1);
  SendText("\xda\xc4\xbf |Wok\x82");
  SendRaw("\x1b[MFT120L8CDE\x0e");
  EXPECT_EQ(sp.TakeSent(), "\x1b[1;33;44m┌─┐ \x1b[1;37;44mok\xc3\xa9\x1b[MFT120L8CDE\x0e");
  EXPECT_EQ(sp.RowTrim(1), "\xda\xc4\xbf ok\x82");

  // DetectTerminal still tells ANSI: the probe's ^Y and 20 are
  // drawn as glyphs, three columns on the caller's screen.
  sp.AtIdleWait(1, [this] { sp.QueueCallerBytes("\x1b[1;4R"); });
  EXPECT_EQ(DetectTerminal(), 1);
  EXPECT_NE(sp.TakeSent().find("\x1b[30;40m↓ ¶\x1b[6n"), std::string::npos);

  Door.GraphicsMode = kGraphicsAvatar;
  SendRaw("\x16\x01\x1f\xda");
  EXPECT_EQ(sp.TakeSent(), "\x16\x01\x1f\xda");
}

// Each character is one key, its CP437 byte, wherever the door waits.
TEST_F(CharsetTest, Utf8CallerKeys) {
  Start("utf8");
  sp.QueueCallerBytes("\xc3\xa9\xe2\x82\xac\xc3");  // é € and half a character
  int16_t source = -1;
  EXPECT_EQ(GetKey(source), "\x82");
  EXPECT_EQ(GetKey(source), "?");
  EXPECT_EQ(sp.CallerBytesQueued(), 0u);  // the half waits in the decoder
  sp.QueueCallerBytes("\xbc\r");
  PositionCursor(5, 1);
  EXPECT_EQ(INPUTDATA(10, 15, 1, "", "", ""), "\x81");
  EXPECT_EQ(sp.RowTrim(5).substr(0, 1), "\x81");
}

// A terminal too far away for the probe's half second answers later: the
// reports still expected are dropped when they come, not taken for keys
// (the ESC would answer the first menu); an ESC of the caller's, a cursor
// key, a report beyond the two and one after the window reach the door.
TEST_F(CharsetTest, LateProbeAnswersAreNotKeys) {
  struct Case {
    const char* name;
    std::string in_time;  // what the terminal answers within the probe
    double later;         // seconds after the probe
    std::string late;     // what it sends then, ended by "x"
    std::string keys;     // what the door's key waits see
  } cases[] = {
      {"both reports late", "", 1, "\x1b[2;5R\x1b[2;7Rx", "x"},
      {"the second late", "\x1b[2;5R", 1, "\x1b[2;7R\x1b[2;9Rx", "\x1b[2;9Rx"},
      {"the caller's ESC", "", 1, "\x1bx", "\x1bx"},
      {"a cursor key", "", 1, "\x1b[Ax", "\x1b[Ax"},
      {"not quite a report", "", 1, "\x1b[2;5Sx", "\x1b[2;5Sx"},
      {"after the window", "", kLateReportSeconds + 1, "\x1b[2;5Rx", "\x1b[2;5Rx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sp.Reset();
    ResetProcessState();
    sp.QueueCallerBytes(c.in_time);
    Start("auto");
    EXPECT_EQ(Door.CallerCharset, kCharsetCp437);
    sp.Advance(c.later);
    sp.QueueCallerBytes(c.late);
    std::string keys;
    int16_t source = -1;
    while (keys.empty() || keys.back() != 'x') {
      const std::string key = GetKey(source);
      keys += key.size() == 2 && key[0] == 0 ? "?" : key;  // a scan code would show up as ?
    }
    EXPECT_EQ(keys, c.keys);
  }
}

TEST_F(CharsetTest, WhatTheTerminalToldIsInTheSession) {
  sp.SetCallerTerminal(132, 43, "XTERM");
  Start("cp437");
  EXPECT_EQ(Door.TerminalColumns, 132);
  EXPECT_EQ(Door.TerminalRows, 43);
  EXPECT_EQ(Door.TerminalName, "XTERM");
  // The caller resizes while the door waits for a key.
  sp.AtIdleWait(1, [this] {
    sp.SetCallerTerminal(60, 20, "XTERM");
    sp.QueueCallerBytes("k");
  });
  int16_t source = -1;
  EXPECT_EQ(GetKey(source), "k");
  EXPECT_EQ(Door.TerminalColumns, 60);
  EXPECT_EQ(Door.TerminalRows, 20);
}

}  // namespace
}  // namespace vantra::test
