// DialogBox: drawing, every command from both sides of the session, the
// caller's cursor sequences and their timing, hot keys, paging, the scroll
// indicator, the AVATAR scroll path and the result for sorted lists.
#include <map>
#include <utility>

#include "widget_fixture.h"

namespace vantra::test {
namespace {

using namespace std::string_literals;

struct Key {
  std::string bytes;
  bool caller = false;  // from the line instead of the local keyboard
};
Key C(const std::string& bytes) { return {bytes, true}; }

class DialogTest : public WaitingRemoteTest {
 protected:
  // A fresh remote session: also drops any feed left over from an earlier
  // box of the same test.
  void Fresh(int16_t mode) {
    ResetDoorState();
    sp.Reset();
    Start(mode);
    responses.clear();
    column28.clear();
  }

  // Hands the keys to the box one at a time, each only once the box waits
  // for input again. responses[0] is what the box drew before its first
  // key, responses[i] what it sent for key i; column28[i] is the box's right
  // border (rows 10-14, column 28) at that moment.
  void Feed(std::vector<Key> keys) {
    script_ = std::move(keys);
    next_ = 0;
    sp.AtIdleWait(1, [this] { Next(); });
  }

  int16_t Demo(const std::vector<std::string>& items, const char* sort = "N",
               const char* hot = "N", const char* esc = "N") {
    int16_t result = DialogBox(items, 9, 15, 5, 10, sort, hot, esc, 1, 9, 0, 1, 7);
    responses.push_back(sp.TakeSent());
    column28.push_back(Column28());
    return result;
  }

  std::string Column28() {
    std::string s;
    for (int r = 10; r <= 14; ++r) s.push_back(sp.Row(r)[27]);
    return s;
  }
  // Text of box line n (row 9 + n, columns 17 to 26) of the demo box.
  std::string Line(int n) { return sp.Row(9 + n).substr(16, 10); }
  int BarLine() {
    for (int n = 1; n <= 5; ++n)
      if (sp.Attr(9 + n, 17) == 0x70) return n;
    return 0;
  }

  std::vector<std::string> responses;
  std::vector<std::string> column28;

 private:
  void Next() {
    responses.push_back(sp.TakeSent());
    column28.push_back(Column28());
    if (next_ >= script_.size()) return;
    const Key& k = script_[next_++];
    if (k.caller) {
      sp.QueueCallerBytes(k.bytes);
    } else {
      sp.QueueLocalKey(k.bytes);
    }
    sp.AtIdleWait(1, [this] { Next(); });
  }

  std::vector<Key> script_;
  size_t next_ = 0;
};

const std::string kBar = "\x1b[0;30;47m", kPlain = "\x1b[0;37;44m";

TEST_F(DialogTest, FiveItemBoxDrawsAndIgnoresPaging) {
  Fresh(1);
  sp.QueueCallerBytes("2");  // typed ahead: thrown away before the first key
  Feed({{"1"}, {"2"}, {"3"}, {"9"}, {"\r"}});
  EXPECT_EQ(Demo(Numbered(5)), 5);
  EXPECT_EQ(sp.Flushed(), "2");

  EXPECT_EQ(sp.Row(9).substr(14, 14), std::string("\xDA").append(12, '\xC4').append("\xBF"));
  EXPECT_EQ(sp.Row(10).substr(14, 14), "\xB3 Item #1    \xB3");
  EXPECT_EQ(sp.Row(14).substr(14, 14), "\xB3 Item #5    \xB3");
  EXPECT_EQ(sp.Row(15).substr(14, 14), std::string("\xC0").append(12, '\xC4').append("\xD9"));
  EXPECT_EQ(column28.back(), std::string(5, '\xB3'));  // no indicator
  EXPECT_EQ(BarLine(), 5);
  EXPECT_EQ(sp.Attr(10, 17), 0x17);

  // Bottom moves the bar without redrawing the list; the rest do nothing.
  ASSERT_EQ(responses.size(), 6u);
  EXPECT_EQ(responses[1], "\x1b[10;17H" + kPlain + "Item #1   " + "\x1b[14;17H" + kBar + "Item #5   ");
  EXPECT_EQ(responses[2], "");
  EXPECT_EQ(responses[3], "");
  EXPECT_EQ(responses[4], "");
}

TEST_F(DialogTest, DrawingOrderAfterTheFrame) {
  Fresh(1);
  Feed({{"\r"}});
  std::vector<std::string> items{"", "ab", "c", "d"};
  EXPECT_EQ(DialogBox(items, 1, 1, 2, 3, "N", "N", "N", 1, 9, 0, 1, 7), 1);
  const std::string tail = kPlain + "\x1b[2;3Hab\x1b[3;3Hc" + kBar + "\x1b[2;3Hab " +
                           "\x1b[2;7H\x1b[0;37;40m\xDB";
  ASSERT_GE(responses[0].size(), tail.size());
  EXPECT_EQ(responses[0].substr(responses[0].size() - tail.size()), tail);
  EXPECT_EQ(sp.RowTrim(1), "\xDA\xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(sp.RowTrim(2), "\xB3 ab  \xDB");
  EXPECT_EQ(sp.RowTrim(4), "\xC0\xC4\xC4\xC4\xC4\xC4\xD9");
}

TEST_F(DialogTest, ShortListSizesTheFrameAndStopsAtTheFirstEmptyItem) {
  Fresh(1);
  Feed({{"1"}, {"2"}, {"\r"}});
  EXPECT_EQ(Demo({"", "one", "two", "three", "", "hidden"}), 3);
  EXPECT_EQ(sp.Row(13).substr(14, 14), std::string("\xC0").append(12, '\xC4').append("\xD9"));
  EXPECT_EQ(sp.RowTrim(14), "");
  EXPECT_EQ(sp.Screen()[11].find("three"), 16u);
  for (const auto& row : sp.Screen()) EXPECT_EQ(row.find("hidden"), std::string::npos);
}

// Walking down the fifty-item list one item at a time: the indicator is
// redrawn only when its position, cut into nine steps, changes.
TEST_F(DialogTest, IndicatorFollowsTheBarInQuantisedSteps) {
  Fresh(1);
  std::vector<Key> keys(49, {"2"});
  keys.push_back({"\r"});
  Feed(keys);
  EXPECT_EQ(Demo(Numbered(50)), 50);
  ASSERT_EQ(responses.size(), 51u);
  EXPECT_EQ(column28[0], "\xDB\xB3\xB3\xB3\xB3");

  const std::map<int, int> redraws{{6, 10},  {12, 10}, {17, 11}, {23, 11}, {28, 12},
                                   {34, 12}, {39, 13}, {45, 13}, {50, 14}};
  int row = 10;
  for (int item = 2; item <= 50; ++item) {
    const std::string& sent = responses[item - 1];
    auto it = redraws.find(item);
    EXPECT_EQ(sent.find('\xDB') != std::string::npos, it != redraws.end()) << "item " << item;
    if (it != redraws.end()) row = it->second;
    std::string expected(5, '\xB3');
    expected[row - 10] = '\xDB';
    EXPECT_EQ(column28[item - 1], expected) << "item " << item;
  }
  // The step at item 17 restores the border in the shade colour and moves
  // the block one row down.
  const std::string step = "\x1b[10;28H\x1b[0;30;44m\xB3\x1b[11;28H\x1b[0;37;40m\xDB";
  const std::string& at17 = responses[16];
  ASSERT_GE(at17.size(), step.size());
  EXPECT_EQ(at17.substr(at17.size() - step.size()), step);
  EXPECT_EQ(sp.Attr(14, 28), 0x07);
  EXPECT_EQ(sp.Attr(10, 28), 0x10);
}

TEST_F(DialogTest, BottomShowsTheLastPageAndMovesTheIndicatorAtOnce) {
  Fresh(1);
  Feed({{"1"}, {"\r"}});
  EXPECT_EQ(Demo(Numbered(50)), 50);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(Line(n), "Item #" + std::to_string(45 + n) + "  ");
  EXPECT_EQ(BarLine(), 5);
  EXPECT_EQ(column28[1], "\xB3\xB3\xB3\xB3\xDB");
  EXPECT_NE(responses[1].find("\x1b[10;28H\x1b[0;30;44m\xB3\x1b[14;28H"), std::string::npos);
}

TEST_F(DialogTest, PageDownNearTheEndStopsAtTheLastPageAndKeepsTheBarLine) {
  Fresh(1);
  // Bottom, page up, three downs (TopItem 44, bar on line 5), two ups
  // (bar on line 3), page down.
  Feed({{"1"}, {"9"}, {"2"}, {"2"}, {"2"}, {"8"}, {"8"}, {"3"}, {"\r"}});
  EXPECT_EQ(Demo(Numbered(50)), 48);
  EXPECT_EQ(Line(1), "Item #46  ");
  EXPECT_EQ(Line(5), "Item #50  ");
  EXPECT_EQ(BarLine(), 3);
}

TEST_F(DialogTest, CommandsFromBothSides) {
  const Key kNul = C("\0"s);
  struct Case {
    std::vector<Key> keys;
    int16_t result;
  } cases[] = {
      {{{"2"}}, 2},
      {{{"\0P"s}}, 2},
      {{C("2")}, 2},
      {{C("\0P"s)}, 2},
      {{C("\x1b[B")}, 2},
      {{{"2"}, {"2"}, {"8"}}, 2},
      {{{"2"}, {"2"}, {"\0H"s}}, 2},
      {{{"2"}, {"2"}, C("\x1b[A")}, 2},
      {{{"1"}}, 50},
      {{{"\0O"s}}, 50},
      {{C("\x1b[K")}, 50},
      {{{"1"}, {"7"}}, 1},
      {{{"1"}, {"\0G"s}}, 1},
      {{{"1"}, C("\x1b[H")}, 1},
      {{{"2"}, {"7"}}, 1},
      {{{"3"}}, 6},
      {{{"\0Q"s}}, 6},
      {{C("\0Q"s)}, 6},
      {{{"3"}, {"9"}}, 1},
      {{{"3"}, {"\0I"s}}, 1},
      {{{"8"}}, 1},              // top of the list: nothing
      {{{"9"}}, 1},
      {{kNul, {"2"}}, 2},        // a NUL with nothing behind it is no command
      {{{"\0M"s}, {"x"}, {"0"}}, 1},  // unknown keys do nothing
  };
  for (const Case& c : cases) {
    Fresh(1);
    std::vector<Key> keys = c.keys;
    keys.push_back({"\r"});
    Feed(keys);
    std::string shown;
    for (const Key& k : c.keys) shown += (k.caller ? "caller:" : "local:") + k.bytes + " ";
    EXPECT_EQ(Demo(Numbered(50)), c.result) << shown;
  }
}

TEST_F(DialogTest, OtherEscSequencesLeaveOnlyWhenAllowed) {
  for (const char* esc : {"\x1b[C", "\x1bX", "\x1b[Z"}) {
    Fresh(1);
    Feed({C(esc)});
    EXPECT_EQ(Demo(Numbered(5), "N", "N", "Y"), -1) << esc;

    Fresh(1);
    Feed({C(esc), {"2"}, {"\r"}});
    EXPECT_EQ(Demo(Numbered(5), "N", "N", "N"), 2) << esc;
    EXPECT_EQ(responses[1], "") << esc;
  }
}

// The scan code after the caller's NUL is his next byte as every wait takes
// it: it may come a moment after the NUL, a late cursor report in front is
// dropped, and bytes held back while a report was told from keys come first.
TEST_F(DialogTest, TheScanCodeAfterACallersNulIsHisNextByte) {
  struct Case {
    const char* what;
    bool late_report;
    std::vector<std::pair<double, std::string>> bytes;  // at seconds after the box waits
    const char* esc;
    int16_t result;
  } cases[] = {
      {"scan code a moment late", false, {{0, "\0"s}, {0.05, "P"}, {0.3, "\r"}}, "N", 2},
      {"late report in front", true, {{0, "\x1b[5;10R\0P\r"s}}, "Y", 2},
      {"NUL held behind a sequence that is no report",
       true,
       {{0, "\x1b[2\0"s}, {0.05, "Q"}, {0.3, "\r"}},
       "N",
       6},
  };
  for (const Case& c : cases) {
    Fresh(1);
    if (c.late_report) ExpectLateReports(1, 5);
    sp.AtIdleWait(1, [&] {
      for (const auto& [at, bytes] : c.bytes) {
        if (at == 0)
          sp.QueueCallerBytes(bytes);
        else
          sp.At(at, [&sp = sp, b = bytes] { sp.QueueCallerBytes(b); });
      }
    });
    EXPECT_EQ(Demo(Numbered(50), "N", "N", c.esc), c.result) << c.what;
    EXPECT_EQ(sp.CallerBytesQueued(), 0u) << c.what;
  }
}

// After ESC, and again after "[", the caller has a tenth of a second for the
// next byte; then the key is ESC.
TEST_F(DialogTest, IncompleteEscSequenceEndsAfterATenthOfASecond) {
  for (const char* esc : {"\x1b", "\x1b["}) {
    Fresh(1);
    int64_t t0 = 0;
    sp.AtIdleWait(1, [&] {
      sp.QueueCallerBytes(esc);
      t0 = sp.NowHundredths();
    });
    EXPECT_EQ(Demo(Numbered(5), "N", "N", "Y"), -1) << esc;
    EXPECT_GE(sp.NowHundredths() - t0, 10) << esc;
    EXPECT_LE(sp.NowHundredths() - t0, 12) << esc;

    // Ignored: the box goes on and takes the next key.
    Fresh(1);
    sp.AtIdleWait(1, [&] {
      sp.QueueCallerBytes(esc);
      sp.At(0.5, [&] {
        sp.QueueLocalKey("2");
        sp.At(0.1, [&] { sp.QueueLocalKey("\r"); });
      });
    });
    EXPECT_EQ(Demo(Numbered(5), "N", "N", "N"), 2) << esc;
  }

  // A local ESC waits on the line the same way.
  Fresh(1);
  Feed({{"\x1b"}});
  EXPECT_EQ(Demo(Numbered(5), "N", "N", "Y"), -1);
}

TEST_F(DialogTest, HotKeys) {
  const std::vector<std::string> fruit{"", "apple", "Banana", "cherry", "avocado", "1st"};
  struct Case {
    const char* hot;
    std::vector<Key> keys;
    int16_t result;
  } cases[] = {
      {"N", {{"c"}, {"\r"}}, 3},
      {"N", {{"b"}, {"\r"}}, 2},            // case does not matter
      {"N", {{"A"}, {"\r"}}, 1},            // the first match
      {"N", {{"2"}, {"2"}, {"q"}, {"\r"}}, 3},  // no match: the bar stays
      {"Y", {{"B"}}, 2},
      {"Y", {C("c")}, 3},
      {"Y", {{"2"}, {"z"}}, 2},             // no match selects the bar's item
      {"Y", {{"1"}, {"\r"}}, 5},            // digits are commands, never hot keys
      {"y", {{"c"}, {"\r"}}, 3},            // only "Y" selects
  };
  for (const Case& c : cases) {
    Fresh(1);
    Feed(c.keys);
    EXPECT_EQ(Demo(fruit, "N", c.hot), c.result) << c.hot << " " << c.keys[0].bytes;
  }
}

TEST_F(DialogTest, HotKeysInALongListShowTheItemOnTheBestPage) {
  std::vector<std::string> words{""};
  for (char l = 'a'; l <= 'l'; ++l) words.push_back(std::string(1, l) + "word");
  struct Case {
    std::string key;
    int16_t result;
    std::string first_line;
    int bar;
  } cases[] = {{"c", 3, "cword", 1}, {"h", 8, "hword", 1}, {"k", 11, "hword", 4},
               {"L", 12, "hword", 5}};
  for (const Case& c : cases) {
    Fresh(1);
    Feed({{c.key}, {"\r"}});
    EXPECT_EQ(Demo(words), c.result) << c.key;
    EXPECT_EQ(Line(1).substr(0, 5), c.first_line) << c.key;
    EXPECT_EQ(BarLine(), c.bar) << c.key;
  }
}

TEST_F(DialogTest, SortedListReportsTheCallersElement) {
  struct Case {
    std::vector<std::string> items;
    std::vector<Key> keys;
    int16_t result;
  } cases[] = {
      {{"", "b", "a", "c"}, {{"\r"}}, 2},
      {{"", "b", "a", "c"}, {{"1"}, {"\r"}}, 3},
      {{"", "x", "a", "x"}, {{"1"}, {"\r"}}, 1},  // duplicates: the first of them
  };
  for (const Case& c : cases) {
    Fresh(1);
    const auto before = c.items;
    Feed(c.keys);
    EXPECT_EQ(Demo(c.items, "Y"), c.result);
    EXPECT_EQ(c.items, before);
  }
  EXPECT_EQ(Line(1), "a         ");
  EXPECT_EQ(Line(2), "x         ");
}

TEST_F(DialogTest, SortedBoxShowsTheSortedOrder) {
  Fresh(1);
  Feed({{"\r"}});
  const std::vector<std::string> items{"", "b", "a", "c"};
  EXPECT_EQ(Demo(items, "Y"), 2);
  EXPECT_EQ(Line(1), "a         ");
  EXPECT_EQ(Line(2), "b         ");
  EXPECT_EQ(Line(3), "c         ");
}

TEST_F(DialogTest, SortStringsComparesUnsignedBytes) {
  std::vector<std::string> list{"unused", "b", "B", "\xE9", "ab", "a", "A", "keep"};
  SortStrings(list, 6);
  EXPECT_EQ(list, (std::vector<std::string>{"unused", "A", "B", "a", "ab", "b", "\xE9", "keep"}));
  std::vector<std::string> short_list{"", "z", "y"};
  SortStrings(short_list, 9);  // a count past the end sorts what is there
  EXPECT_EQ(short_list, (std::vector<std::string>{"", "y", "z"}));
}

TEST_F(DialogTest, LetterKeys) {
  struct Case {
    std::string key;
    int16_t result;
  } cases[] = {{"a", -1}, {"Z", -1}, {"ab", -1}, {"", 0},    {"1", 0},
               {"\0P"s, 0}, {"@", 0}, {"[", 0},  {"\xE9", 0}, {" ", 0}};
  for (const Case& c : cases) EXPECT_EQ(IsLetterKey(c.key), c.result) << c.key;
}

// With GraphicsMode 3 a one-line scroll is the old bar line, an AVATAR
// scroll code and the new bar line; other modes redraw the page.
TEST_F(DialogTest, OneLineScrollsUseAvatarScrollCodesInModeThree) {
  std::vector<Key> keys(5, {"2"});
  keys.insert(keys.end(), 5, Key{"8"});
  keys.push_back({"\r"});

  Fresh(3);
  Feed(keys);
  EXPECT_EQ(Demo(Numbered(50)), 1);
  const std::string up = B("\x16\x0a\x01\x0a\x10\x0e\x1b", 7);
  const std::string down = B("\x16\x0b\x01\x0a\x10\x0e\x1b", 7);
  const std::string& scrolled_up = responses[5];
  const auto at = scrolled_up.find(up);
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(scrolled_up.rfind("Item #5", at), std::string::npos);
  EXPECT_NE(scrolled_up.find("Item #6   ", at), std::string::npos);
  EXPECT_EQ(scrolled_up.find("Item #3"), std::string::npos);
  const std::string& scrolled_down = responses[10];
  const auto at2 = scrolled_down.find(down);
  ASSERT_NE(at2, std::string::npos);
  EXPECT_NE(scrolled_down.rfind("Item #2", at2), std::string::npos);
  EXPECT_NE(scrolled_down.find("Item #1   ", at2), std::string::npos);
  EXPECT_EQ(scrolled_down.find("Item #4"), std::string::npos);

  Fresh(1);
  Feed(keys);
  EXPECT_EQ(Demo(Numbered(50)), 1);
  for (int i = 2; i <= 6; ++i)
    EXPECT_NE(responses[5].find("Item #" + std::to_string(i)), std::string::npos) << i;
  EXPECT_EQ(responses[5].find('\x16'), std::string::npos);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(Line(n), "Item #" + std::to_string(n) + "   ");
}

TEST_F(DialogTest, PlainTextSessionReturnsZeroWithoutOutput) {
  Fresh(0);
  sp.QueueLocalKey("\r");
  EXPECT_EQ(Demo(Numbered(5)), 0);
  EXPECT_EQ(responses.back(), "");
  EXPECT_EQ(sp.LocalKeysQueued(), 1u);
}

TEST_F(DialogTest, BoxesThatCannotBeShownReturnMinusOneWithoutOutput) {
  struct Case {
    std::vector<std::string> items;
    int16_t top, left, rows, width;
  } cases[] = {
      {{}, 9, 15, 5, 10},           {{""}, 9, 15, 5, 10},       {{"", ""}, 9, 15, 5, 10},
      {{"", "", "a"}, 9, 15, 5, 10}, {Numbered(5), 18, 15, 5, 10}, {Numbered(5), 0, 15, 5, 10},
      {Numbered(5), 9, 70, 5, 10},  {Numbered(5), 9, 0, 5, 10},  {Numbered(5), 9, 15, 0, 10},
      {Numbered(5), 9, 15, 5, 0},
  };
  for (const Case& c : cases) {
    Fresh(1);
    sp.QueueLocalKey("\r");
    EXPECT_EQ(DialogBox(c.items, c.top, c.left, c.rows, c.width, "N", "N", "N", 1, 9, 0, 1, 7), -1)
        << c.items.size() << " " << c.top << "," << c.left << "," << c.rows << "," << c.width;
    EXPECT_EQ(sp.Sent(), "");
    EXPECT_EQ(sp.LocalKeysQueued(), 1u);
  }
  // The last row and column that still fit.
  Fresh(1);
  Feed({{"\r"}});
  EXPECT_EQ(DialogBox(Numbered(5), 17, 66, 5, 10, "N", "N", "N", 1, 9, 0, 1, 7), 1);
  EXPECT_EQ(sp.Row(23).substr(65, 14), std::string("\xC0").append(12, '\xC4').append("\xD9"));
}

TEST_F(DialogTest, LongItemsAreCutToTheWidth) {
  Fresh(1);
  Feed({{"2"}, {"8"}, {"\r"}});
  const std::vector<std::string> items{"", "ABCDEFGHIJKLMNOP", "x"};
  EXPECT_EQ(DialogBox(items, 9, 15, 5, 5, "Y", "N", "N", 1, 9, 0, 1, 7), 1);
  EXPECT_EQ(sp.Row(10).substr(14, 9), "\xB3 ABCDE \xB3");
  EXPECT_EQ(sp.Row(11).substr(14, 9), "\xB3 x     \xB3");
  EXPECT_EQ(sp.RowTrim(10).size(), 23u);
}

}  // namespace
}  // namespace vantra::test
