// The split-screen chat, driven from both sides: the frame, each side's
// window, new lines, rub-out, clearing, the word wrap, the session ends and
// the sysop keys inside the chat.
#include <algorithm>
#include <functional>

#include "fixture.h"
#include "terminal/charset.h"

namespace vantra::test {
namespace {

const std::string kF8 = std::string("\0B", 2);
const std::string kF10 = std::string("\0D", 2);

std::string Pad(const std::string& s) {
  return s + std::string(80 - s.size(), ' ');
}
std::string Frames(size_t n) {
  return std::string(n, char(205));
}
std::string Label(const std::string& name) {
  return "\xB5 " + name + " \xC6";
}
const std::string kKeyHelp = "\xB5 ^G-Beep ^C-Clear Window \xC6";

// One thing that happens once the chat has run out of input: bytes from the
// caller, keys from the sysop, or a change the test makes itself.
struct Step {
  std::string caller;
  std::vector<std::string> sysop;
  std::function<void()> action;
};
Step Caller(const std::string& bytes) {
  return {bytes, {}, nullptr};
}
Step Sysop(const std::string& text) {
  Step s;
  for (char c : text) s.sysop.push_back(std::string(1, c));
  return s;
}
Step SysopKey(const std::string& key) {
  return {"", {key}, nullptr};
}
Step Do(std::function<void()> action) {
  return {"", {}, std::move(action)};
}

class ChatTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    Start(1);
  }

  void Start(int16_t mode) {
    StartRemoteScreen(mode);
    Door.UserName = "Joe Caller";
    Door.SysopName = "Sam Sysop";
    Door.BbsName = "Test";
    Door.UserLocation = "Springfield, IL";
    Door.BaudRate = "2400";
    Door.TimeLeft = 45;
    Door.SecurityLevel = 20;
    Door.StatusColor = 0x1F;
    Door.ChatFrameColor = 0x09;
    Door.ChatTitleColor = 0x1E;
    Door.ChatTextColor = 0x0B;
    Door.MinuteMark = Door.LastActivity = ClockSecondsRounded();
  }

  // Runs the steps one after the other, each once the chat is idle; then
  // keeps the screen and the cursor as they are and ends with the sysop's
  // ESC. `run` is what opens the chat.
  void Chat(
      std::vector<Step> steps, std::function<void()> run = [] { SysopChat(); }) {
    int n = 0;
    for (auto& step : steps) {
      sp.AtIdleWait(++n, [this, step] {
        if (step.action) step.action();
        sp.QueueCallerBytes(step.caller);
        for (const auto& k : step.sysop) sp.QueueLocalKey(k);
      });
    }
    sp.AtIdleWait(++n, [this] {
      shot = sp.Screen();
      row = Door.CursorRow;
      col = Door.CursorCol;
      sp.QueueLocalKey("\x1b");
    });
    run();
    EXPECT_EQ(sp.LocalKeysQueued(), 0u);
    EXPECT_EQ(sp.CallerBytesQueued(), 0u);
  }

  // Row r of the screen as it was just before the sysop's ESC.
  std::string Shot(int r) const { return shot.at(size_t(r - 1)); }

  std::vector<std::string> shot;
  int16_t row = 0, col = 0;
};

TEST_F(ChatTest, DrawsTheFrameLabelsAndKeyHelpInTheChatColours) {
  Chat({});
  const std::string row1 = Frames(4) + Label("Joe Caller") + Frames(30) + kKeyHelp + Frames(5);
  const std::string row23 = Frames(4) + Label("Sam Sysop") + Frames(31) + kKeyHelp + Frames(5);
  ASSERT_EQ(row1.size(), 80u);
  ASSERT_EQ(row23.size(), 80u);
  EXPECT_EQ(Shot(1), row1);
  EXPECT_EQ(Shot(12), Frames(35) + Label("Test") + Frames(37));
  EXPECT_EQ(Shot(23), row23);
  for (int r : {2, 11, 13, 22}) EXPECT_EQ(Shot(r), Pad("")) << r;
  // The status line stays below the frame.
  EXPECT_EQ(Shot(24), StatusRow24());
  EXPECT_EQ(Shot(25), StatusRow25());
  // The sysop types first: the cursor waits at the top of the sysop's window.
  EXPECT_EQ(row, 13);
  EXPECT_EQ(col, 1);
  // After ESC the chat has cleared the screen and left.
  EXPECT_EQ(sp.RowTrim(1), "");
  EXPECT_EQ(sp.RowTrim(12), "");
  EXPECT_EQ(sp.Row(24), StatusRow24());
}

TEST_F(ChatTest, FrameAndLabelAttributes) {
  std::vector<uint8_t> a;
  Chat({Do([&] {
    for (auto [r, c] : {std::pair{1, 1},
                        {1, 5},
                        {1, 18},
                        {1, 19},
                        {1, 49},
                        {1, 75},
                        {1, 76},
                        {12, 1},
                        {12, 36},
                        {23, 5},
                        {23, 80}})
      a.push_back(sp.Attr(r, c));
  })});
  EXPECT_EQ(
      a, (std::vector<uint8_t>{0x09, 0x1E, 0x1E, 0x09, 0x1E, 0x1E, 0x09, 0x09, 0x1E, 0x1E, 0x09}));
}

TEST_F(ChatTest, BbsLabelIsCentredWithHalvesToEven) {
  struct Case {
    std::string bbs;
    int column;
  };
  // Label lengths 8, 9, 10 and 11: 40 - 4, 40 - 4.5, 40 - 5, 40 - 5.5.
  for (const Case& c :
       {Case{"Test", 36}, Case{"Abcde", 36}, Case{"Abcdef", 35}, Case{"Abcdefg", 34}}) {
    SCOPED_TRACE(c.bbs);
    SetUp();
    Door.BbsName = c.bbs;
    Chat({});
    const std::string label = Label(c.bbs);
    EXPECT_EQ(Shot(12).substr(size_t(c.column - 1), label.size()), label);
    EXPECT_EQ(Shot(12).substr(0, size_t(c.column - 1)), Frames(size_t(c.column - 1)));
  }
}

TEST_F(ChatTest, BothSidesTypeInTurnAtTheirOwnPlaces) {
  Chat({Caller("Hi"), Sysop("Yo"), Caller(" there"), Sysop("!")});
  EXPECT_EQ(Shot(2), Pad("Hi there"));
  EXPECT_EQ(Shot(13), Pad("Yo!"));
  EXPECT_EQ(row, 13);
  EXPECT_EQ(col, 4);
  // Every echoed character went to the caller too, in the typing colour.
  EXPECT_NE(sp.Sent().find("\x1b[2;3H there"), std::string::npos) << "caller's text";
  EXPECT_NE(sp.Sent().find("\x1b[13;3H!"), std::string::npos) << "sysop's text";
}

TEST_F(ChatTest, TypedTextIsInTheTextColour) {
  std::vector<uint8_t> a;
  Chat({Caller("ab"), Sysop("c"), Do([&] { a = {sp.Attr(2, 1), sp.Attr(2, 2), sp.Attr(13, 1)}; })});
  EXPECT_EQ(a, (std::vector<uint8_t>{0x0B, 0x0B, 0x0B}));
}

TEST_F(ChatTest, CarriageReturnOnTheLastRowStartsAgainAtTheTop) {
  for (int16_t mode : {kGraphicsAnsi, kGraphicsAvatar}) {
    SCOPED_TRACE(mode == 1 ? "ANSI" : "AVATAR");
    SetUp();
    Start(mode);
    Chat({Caller("top" + std::string(9, '\r') + "end"), Do([] {
            PutCell(3, 1, 'J', 7);
            PutCell(4, 1, 'K', 7);
          }),
          Caller("\rX")});
    EXPECT_EQ(Shot(2), Pad("X"));
    EXPECT_EQ(Shot(3), Pad(""));
    EXPECT_EQ(Shot(4), Pad("K"));  // only the two rows are blanked
    EXPECT_EQ(Shot(11), Pad("end"));
    EXPECT_EQ(Shot(12).substr(0, 35), Frames(35));  // nothing scrolled
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 2);
  }
}

TEST_F(ChatTest, CarriageReturnOnRowTenBlanksOnlyRowEleven) {
  Chat({Caller("top" + std::string(8, '\r') + "ten"), Do([] { PutCell(11, 1, 'J', 7); }),
        Caller("\rZ")});
  EXPECT_EQ(Shot(2), Pad("top"));
  EXPECT_EQ(Shot(10), Pad("ten"));
  EXPECT_EQ(Shot(11), Pad("Z"));
  EXPECT_EQ(row, 11);
  EXPECT_EQ(col, 2);
}

TEST_F(ChatTest, CarriageReturnClearsAheadOfTheSysop) {
  Chat({Sysop("one\rtwo"), Do([] {
          PutCell(13, 10, 'J', 7);
          PutCell(15, 10, 'K', 7);
        }),
        Sysop("\r")});
  EXPECT_EQ(Shot(13), Pad("one      J"));  // rows above are kept
  EXPECT_EQ(Shot(14), Pad("two"));
  EXPECT_EQ(Shot(15), Pad(""));
  EXPECT_EQ(row, 15);
  EXPECT_EQ(col, 1);
}

TEST_F(ChatTest, CtrlCClearsOnlyTheTypingSidesWindow) {
  Chat({Caller("caller 1\rcaller 2"), Sysop("sysop 1\rsysop 2"), Caller("\x03"), Do([&] {
          EXPECT_EQ(sp.RowTrim(2), "");
          EXPECT_EQ(sp.RowTrim(3), "");
          EXPECT_EQ(sp.RowTrim(13), "sysop 1");
          EXPECT_EQ(sp.RowTrim(14), "sysop 2");
        }),
        Caller("again"), Sysop("\x03"), Sysop("new")});
  EXPECT_EQ(Shot(1).substr(0, 4), Frames(4));
  EXPECT_EQ(Shot(2), Pad("again"));
  EXPECT_EQ(Shot(12).substr(0, 35), Frames(35));
  EXPECT_EQ(Shot(13), Pad("new"));
  EXPECT_EQ(Shot(14), Pad(""));
  EXPECT_EQ(Shot(23).substr(0, 4), Frames(4));
}

TEST_F(ChatTest, RubOut) {
  // Inside a row, at the start of a row, and at the window's first cell.
  Chat({Caller("abc\b"), Do([] { PutCell(2, 80, 'J', 7); }), Caller("\r\b"), Do([&] {
          EXPECT_EQ(sp.Row(2), Pad("ab"));
          EXPECT_EQ(Door.CursorRow, 2);
          EXPECT_EQ(Door.CursorCol, 80);
        }),
        Do([] { PutCell(22, 80, 'K', 7); }), Sysop("\b"), Do([&] {
          EXPECT_EQ(sp.Row(22), Pad(""));
          EXPECT_EQ(Door.CursorRow, 22);
          EXPECT_EQ(Door.CursorCol, 80);
        }),
        Sysop("xy")});
  // The sysop goes on from the last cell: x fills it, the wrap carries it to
  // the top row (it is the last row), and y follows.
  EXPECT_EQ(Shot(13), Pad("xy"));
  EXPECT_EQ(Shot(22), Pad(""));
  EXPECT_EQ(Shot(2), Pad("ab"));
}

TEST_F(ChatTest, RubOutAtTheFirstCellDoesNothingInPlainText) {
  Start(0);
  Chat({Do([&] { sp.ClearSent(); }), Sysop("\b")});
  // Nothing, up to and with the sysop's ESC, which in plain text sends nothing.
  EXPECT_EQ(sp.Sent(), "");
}

TEST_F(ChatTest, WordWrapCarriesTheWordAndNothingWhenThereIsNoBlank) {
  struct Case {
    const char* name;
    std::string crs, text;
    int row;
    std::string row_left, next_row_text;
    int next_row;
  };
  const std::string a74(74, 'a');
  const Case cases[] = {
      {"word to the next row", "", a74 + " hello!", 2, a74, "hello!", 3},
      {"no blank: nothing moves", "", std::string(80, 'b') + "c", 2, std::string(80, 'b'), "c", 3},
      {"blank at column 80", "", std::string(79, 'd') + " e", 2, std::string(79, 'd'), "e", 3},
      {"last row wraps to the top", std::string(9, '\r'), a74 + " hello!", 11, a74, "hello!", 2},
      {"pipe code in the word stays text", "", a74 + " |Yab!", 2, a74, "|Yab!", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Chat({Caller(c.crs + c.text)});
    EXPECT_EQ(Shot(c.row), Pad(c.row_left));
    EXPECT_EQ(Shot(c.next_row), Pad(c.next_row_text));
    EXPECT_EQ(row, c.next_row);
    EXPECT_EQ(col, int16_t(c.next_row_text.size() + 1));
    EXPECT_EQ(Shot(12).substr(0, 35), Frames(35));
  }
}

TEST_F(ChatTest, WordWrapClearsAheadOfTheNewRow) {
  Chat({Do([] { PutCell(4, 1, 'J', 7); }), Caller(std::string(74, 'a') + " hello")});
  EXPECT_EQ(Shot(3), Pad("hello"));
  EXPECT_EQ(Shot(4), Pad(""));
}

TEST_F(ChatTest, CallersEscapeIsIgnoredAndWhatFollowsIsTyped) {
  Chat({Caller("\x1b[A"), Caller("\x1b"), Caller("ok")});
  EXPECT_EQ(Shot(2), Pad("[Aok"));
}

TEST_F(ChatTest, BellAndIgnoredControlBytes) {
  Chat({Caller("a\tb\nc\x07"), Sysop("\x07")});
  EXPECT_EQ(Shot(2), Pad("abc"));
  EXPECT_EQ(sp.Tones().size(), 2u);
  EXPECT_EQ(std::count(sp.Sent().begin(), sp.Sent().end(), '\x07'), 2);
}

// Every other control byte is no character on either side, whatever the
// caller's charset: ^U does not come out as the section sign. DEL rubs out.
TEST_F(ChatTest, OtherControlBytesAreDroppedAndDelRubsOut) {
  std::string controls;
  for (int b = 0; b < 32; ++b) {
    if (b != 3 && b != 7 && b != 8 && b != 13 && b != 27) controls.push_back(char(b));
  }
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "CP437");
    SetUp();
    Door.CallerCharset = utf8 ? kCharsetUtf8 : kCharsetCp437;
    ApplyCallerCharset();
    Chat({Caller("a" + controls + "bx\x7f"), Sysop("c" + controls + "dy\x7f")});
    EXPECT_EQ(Shot(2), Pad("ab"));
    EXPECT_EQ(Shot(13), Pad("cd"));
    EXPECT_EQ(col, 3);
  }
}

TEST_F(ChatTest, PlainTextSendsOnlyFrameLabelsTypingAndScrollCodes) {
  Start(0);
  sp.ClearSent();
  Chat({Caller("ab" + std::string(10, '\r')), Sysop("c\r"), Caller("d")});
  const std::string frame_row = Frames(80);
  const std::string scroll_caller = B("\x16\x0a\x01\x02\x01\x0b\x50", 7);
  EXPECT_EQ(sp.Sent(), frame_row + Label("Joe Caller") + kKeyHelp + frame_row + Label("Test") +
                           frame_row + Label("Sam Sysop") + kKeyHelp + "ab" + scroll_caller + "cd");
}

TEST_F(ChatTest, PlainTextScrollsTheSysopWindowOnTheLastRow) {
  Start(0);
  Chat({Do([&] { sp.ClearSent(); }), Sysop(std::string(9, '\r')),
        Do([&] { EXPECT_EQ(sp.Sent(), ""); }), Sysop("\r")});
  EXPECT_EQ(sp.Sent(), B("\x16\x0a\x01\x0d\x01\x16\x50", 7));
}

// Running past column 80 on the last row scrolls as a new line does and
// stays on that row: the next CR scrolls again.
TEST_F(ChatTest, PlainTextWrapOnTheLastRowScrollsAndStaysThere) {
  Start(0);
  const std::string scroll = B("\x16\x0a\x01\x0d\x01\x16\x50", 7);
  Chat({Sysop(std::string(9, '\r')), Do([&] { sp.ClearSent(); }),
        Sysop(std::string(81, 'x') + "\r")});
  EXPECT_EQ(sp.Sent(), std::string(80, 'x') + scroll + "x" + scroll);
}

TEST_F(ChatTest, LostCarrierClearsTheLocalScreenAndEnds) {
  sp.AtIdleWait(1, [&] {
    sp.QueueCallerBytes("hi");
    sp.SetCarrier(false);
  });
  EXPECT_EQ(EndStatus([] { SysopChat(); }), kExitCarrierLost);
  EXPECT_EQ(sp.ConsoleClears(), 1);
  EXPECT_EQ(sp.ComCloses(), 1);
  EXPECT_EQ(sp.RowTrim(1), "");
  EXPECT_EQ(sp.RowTrim(2), "");  // the caller's bytes were never typed
}

TEST_F(ChatTest, SysopKeysWorkInsideTheChat) {
  Chat({Sysop("hi"), Caller("yo"), SysopKey(std::string("\0\x8d", 2)),  // Ctrl+Up
        SysopKey(kF8), Sysop("!"), Caller("?")});
  EXPECT_EQ(Door.TimeLeft, 46);
  EXPECT_EQ(sp.ShellRuns(), 1);
  EXPECT_EQ(Shot(2), Pad("yo?"));
  EXPECT_EQ(Shot(13), Pad("hi!"));
  EXPECT_EQ(Shot(12), Frames(35) + Label("Test") + Frames(37));
  EXPECT_NE(Shot(24).find("TL:[46]"), std::string::npos);
}

TEST_F(ChatTest, SecondChatOnTopGivesTheFirstOneBack) {
  std::vector<uint8_t> attrs;
  Chat({Sysop("hi"), Caller("yo"), SysopKey(kF10),
        Do([&] { EXPECT_EQ(sp.RowTrim(13), ""); }),  // the inner chat's own screen
        Sysop("inner\x1b"), Sysop("!"), Caller("?"), Do([&] {
          attrs = {sp.Attr(13, 3), sp.Attr(2, 3)};
        })});
  EXPECT_EQ(Shot(2), Pad("yo?"));
  EXPECT_EQ(Shot(13), Pad("hi!"));
  EXPECT_EQ(Shot(1).substr(4, 14), Label("Joe Caller"));
  // Typing after the inner chat is in the text colour again.
  EXPECT_EQ(attrs, (std::vector<uint8_t>{0x0B, 0x0B}));
}

TEST_F(ChatTest, F10FromGetKeyOpensTheChatAndGivesTheScreenBack) {
  ClearScreen();
  PrintAt(3, 5, "Door screen", 14, 1);
  PrintAt(20, 1, "Prompt:", 7, 0);
  const auto before = sp.Screen();
  const int16_t r = Door.CursorRow, c = Door.CursorCol;
  std::string key;
  int16_t source = 99;
  Chat({SysopKey(kF10), Caller("hello"), Sysop("hi")}, [&] {
    // F10, two steps, the ESC; then a key for the door.
    sp.AtIdleWait(5, [&] { sp.QueueLocalKey("q"); });
    key = GetKey(source);
  });
  EXPECT_EQ(Shot(2), Pad("hello"));
  EXPECT_EQ(Shot(13), Pad("hi"));
  EXPECT_EQ(key, "q");
  EXPECT_EQ(source, -1);
  EXPECT_EQ(sp.Screen(), before);
  EXPECT_EQ(sp.Attr(3, 5), 0x1E);
  EXPECT_EQ(Door.CursorRow, r);
  EXPECT_EQ(Door.CursorCol, c);
  EXPECT_EQ(Door.WindowBottom, 23);
}

// A hang-up from the BBS ends the chat like a lost carrier, also without a
// serial port.
struct HangupPlatform : ScriptedPlatform {
  bool hangup = false;
  bool HangupRequested() override { return hangup; }
};

TEST(ChatHangupTest, HangupRequestEndsTheChat) {
  ResetDoorState();
  HangupPlatform hp;
  InstallPlatform(&hp);
  InitLocalScreen();
  SetTextWindow(1, 1, 80, 23);
  Door.GraphicsMode = kGraphicsAnsi;
  Door.MinuteMark = Door.LastActivity = ClockSecondsRounded();
  hp.AtIdleWait(1, [&] { hp.hangup = true; });
  EXPECT_EQ(EndStatus([] { SysopChat(); }), kExitCarrierLost);
  EXPECT_EQ(hp.ConsoleClears(), 1);
  InstallPlatform(nullptr);
}

}  // namespace
}  // namespace vantra::test
