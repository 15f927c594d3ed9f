// INPUTDATA and ContinuePrompt: the field as drawn, the keys it takes and
// ignores, what it echoes, and what it returns.
#include "terminal/charset.h"
#include "widget_fixture.h"

namespace vantra::test {
namespace {

using namespace std::string_literals;

class InputTest : public WaitingRemoteTest {
 protected:
  void Keys(const std::vector<std::string>& keys) { sp.QueueLocalKeys(keys); }
};

TEST_F(InputTest, PresetFieldIsDrawnAndKeptOnEnter) {
  struct Case {
    int16_t mode;
    std::string field, enter;
  } cases[] = {
      {kGraphicsAnsi, "\x1b[1;37;44m Yes I do!" + std::string(15, ' ') + "\x1b[15D",
       "\x1b[0;30;40m"},
      {2,
       B("\x16\x01\x1f", 3) + " Yes I do!" + B("\x19\x20\x0f", 3) +
           [] {
             std::string s;
             for (int i = 0; i < 15; ++i) s += B("\x16\x05", 2);
             return s;
           }(),
       B("\x16\x01\x00", 3)},
  };
  for (const Case& c : cases) {
    Start(c.mode);
    PrintAt(12, 1, "See what I mean?  ", 7, 0);
    sp.ClearSent();
    sp.AtIdleWait(1, [&] {
      EXPECT_EQ(sp.TakeSent(), c.field) << "mode " << c.mode;
      EXPECT_EQ(Door.CursorCol, 29);
      sp.QueueLocalKey("\r");
    });
    EXPECT_EQ(INPUTDATA(25, 15, 1, " Yes I do!", "", ""), " Yes I do!");
    EXPECT_EQ(sp.Sent(), c.enter) << "mode " << c.mode;
    EXPECT_EQ(sp.RowTrim(12), "See what I mean?   Yes I do!");
    for (int col = 19; col <= 43; ++col) ASSERT_EQ(sp.Attr(12, col), 0x1F) << col;
    EXPECT_EQ(sp.Attr(12, 44), 0x07);
  }
}

TEST_F(InputTest, TrailingSpacesOfThePresetAreDropped) {
  Start(1);
  PositionCursor(3, 1);
  sp.ClearSent();
  Keys({"c", "\r"});
  EXPECT_EQ(INPUTDATA(5, 7, 0, "ab   ", "", ""), "abc");
  EXPECT_EQ(sp.Sent(), "\x1b[0;37;40mab   \x1b[3Dc\x1b[0;30;40m");
}

TEST_F(InputTest, MaskIsEchoedInsteadOfTheKeys) {
  Start(1);
  PositionCursor(4, 1);
  Keys({"a", "b", "c", "\r"});
  EXPECT_EQ(INPUTDATA(10, 7, 0, "", "*", ""), "abc");
  EXPECT_EQ(sp.RowTrim(4), "***");
}

// A control key the field has no use for is dropped, from either side and
// whatever the caller's charset: ^U is not echoed as its glyph (the section
// sign) nor kept. BS, CR and ESC act (the tests around this one).
TEST_F(InputTest, ControlKeysAreIgnoredNotTyped) {
  for (bool utf8 : {false, true}) {
    for (bool local : {false, true}) {
      for (int control = 0; control < 32; ++control) {
        if (control == 8 || control == 13 || control == 27) continue;
        Start(kGraphicsAnsi);
        Door.CallerCharset = utf8 ? kCharsetUtf8 : kCharsetCp437;
        ApplyCallerCharset();
        PositionCursor(6, 1);
        sp.ClearSent();
        const std::string key(1, char(control));
        if (local) {
          Keys({"h", key, "i", "\r"});
        } else {
          sp.QueueCallerBytes("h" + key + "i\r");
        }
        const std::string what = "control " + std::to_string(control) +
                                 (local ? " local" : " caller") + (utf8 ? ", UTF-8" : ", CP437");
        EXPECT_EQ(INPUTDATA(10, 7, 0, "", "", ""), "hi") << what;
        EXPECT_EQ(sp.RowTrim(6), "hi") << what;
        EXPECT_EQ(sp.Sent(), "\x1b[0;37;40m" + std::string(10, ' ') + "\x1b[10Dhi\x1b[0;30;40m")
            << what;
      }
    }
  }
}

// What today's terminals send: DEL for Backspace, and whole sequences for
// the cursor and function keys, which the field ignores as it ignores ESC.
TEST_F(InputTest, DelErasesAndACallersKeySequenceIsIgnoredWhole) {
  struct Case {
    std::string bytes, result;
  } cases[] = {
      {"ab\x7f"
       "c\r",
       "ac"},                   // DEL erases like BS
      {"a\x1b[Db\r", "ab"},     // cursor left
      {"a\x1bOAb\r", "ab"},     // cursor up in application mode
      {"a\x1b[3~b\r", "ab"},    // Delete
      {"a\x1b[1;5Cb\r", "ab"},  // Ctrl+Right, with parameters
      {"a\x1bxb\r", "axb"},     // no sequence: the byte after ESC is typed
  };
  for (const Case& c : cases) {
    Start(1);
    sp.QueueCallerBytes(c.bytes);
    EXPECT_EQ(INPUTDATA(10, 7, 0, "", "", ""), c.result) << c.bytes;
  }
  // A lone ESC: what follows after its 0.1 second is typed as text.
  Start(1);
  sp.QueueCallerBytes("a\x1b");
  sp.At(0.5, [&] { sp.QueueCallerBytes("[D\r"); });
  EXPECT_EQ(INPUTDATA(10, 7, 0, "", "", ""), "a[D");
}

TEST_F(InputTest, OneCharacterFieldWithAutoReturn) {
  Start(1);
  PositionCursor(5, 1);
  sp.ClearSent();
  Keys({" ", "\0H"s, "\x1b", "x", "\r"});
  EXPECT_EQ(INPUTDATA(1, 7, 0, "", "", "Y"), "x");
  // Drawn, then only the echo: no colour reset on this way out, and the
  // ENTER behind the letter is not read.
  EXPECT_EQ(sp.Sent(), "\x1b[0;37;40m \x1b[Dx");
  EXPECT_EQ(sp.LocalKeysQueued(), 1u);
}

TEST_F(InputTest, OneCharacterFieldWithoutAutoReturnWaitsForEnter) {
  for (const char* flag : {"y", "N", ""}) {
    Start(1);
    Keys({" ", "q", "z", "\r"});  // the space is ignored, "z" finds the field full
    EXPECT_EQ(INPUTDATA(1, 7, 0, "", "", flag), "q") << flag;
    EXPECT_EQ(sp.LocalKeysQueued(), 0u);
  }
}

TEST_F(InputTest, BackspacesEraseOnlyWhatWasTyped) {
  Start(1);
  PositionCursor(6, 1);
  sp.ClearSent();
  Keys({"\b", "a", "\0K"s, "\x1b", "\b", "\b", "\b", "\r"});
  EXPECT_EQ(INPUTDATA(5, 7, 0, "", "", ""), "");
  EXPECT_EQ(sp.Sent(), "\x1b[0;37;40m     \x1b[5Da\x1b[D \x1b[D\x1b[0;30;40m");
  EXPECT_EQ(Door.CursorCol, 1);
}

TEST_F(InputTest, FullFieldTakesOnlyBackspaceAndEnter) {
  Start(1);
  PositionCursor(7, 1);
  sp.ClearSent();
  Keys({"d", "\x01", "\b", "x", "y", "\r"});
  EXPECT_EQ(INPUTDATA(3, 7, 0, "abc", "", ""), "abx");
  // The preset fills the field: the cursor-left count is 0 and written out.
  EXPECT_EQ(sp.Sent(), "\x1b[0;37;40mabc\x1b[0D\x1b[D \x1b[Dx\x1b[0;30;40m");
  EXPECT_EQ(sp.RowTrim(7), "abx");
}

TEST_F(InputTest, PresetLongerThanTheFieldIsCutToIt) {
  Start(1);
  PositionCursor(8, 1);
  Keys({"z", "\r"});
  EXPECT_EQ(INPUTDATA(3, 7, 0, "abcdef", "", ""), "abc");
  EXPECT_EQ(sp.RowTrim(8), "abc");
}

TEST_F(InputTest, NoFieldTakesOnlyEnter) {
  for (int16_t length : {0, -3}) {
    Start(1);
    ChangeColor(7, 1);
    sp.ClearSent();
    Keys({"a", "\b", "\0P"s, "\r"});
    EXPECT_EQ(INPUTDATA(length, 15, 1, "preset", "*", "Y"), "") << length;
    EXPECT_EQ(sp.Sent(), "\x1b[0;30;40m") << length;
  }
}

TEST_F(InputTest, PlainTextFieldHasNoColoursAndNoCursorMoves) {
  Start(0);
  Keys({"c", "\b", "d", "\r"});
  EXPECT_EQ(INPUTDATA(5, 15, 1, "ab", "", ""), "abd");
  EXPECT_EQ(sp.Sent(), "ab   c d");
}

TEST_F(InputTest, ContinuePromptWaitsForEnter) {
  Start(1);
  Keys({"a", " ", "\r"});
  ContinuePrompt("Press [|MENTER|B] to continue.", 9, 0, 23, 1);
  EXPECT_EQ(sp.LocalKeysQueued(), 0u);
  EXPECT_EQ(sp.RowTrim(23), "Press [ENTER] to continue.");
  EXPECT_EQ(sp.Attr(23, 1), 0x09);
  EXPECT_EQ(sp.Attr(23, 8), 0x0D);
  EXPECT_EQ(sp.Attr(23, 13), 0x09);
  EXPECT_EQ(Door.LastForeground, 0);
  EXPECT_EQ(Door.LastBackground, 0);
}

TEST_F(InputTest, ContinuePromptInPlainTextReturnsAtOnce) {
  Start(0);
  Keys({"a"});
  ContinuePrompt("Press [|MENTER|B] to continue.", 9, 0, 23, 1);
  EXPECT_EQ(sp.Sent(), "");
  EXPECT_EQ(sp.LocalKeysQueued(), 1u);
  EXPECT_EQ(sp.RowTrim(23), "");
}

}  // namespace
}  // namespace vantra::test
