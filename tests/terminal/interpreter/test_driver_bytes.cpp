// SendRaw hands the interpreter whole stretches (AnsiAvatarDriverBytes):
// the screen and the parser must end up exactly as when every byte goes to
// AnsiAvatarDriver on its own, however the stream is cut into calls; and in a
// remote session what reaches beyond the screen (the cursor report) keeps
// its place among the bytes sent.
#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "fixture.h"
#include "platform/video.h"
#include "session/door_state.h"
#include "terminal/driver.h"
#include "terminal/interpreter/replies.h"
#include "terminal/output.h"

namespace vantra::test {
namespace {

// Bytes weighted towards what opens, fills and ends sequences.
std::string RandomStream(uint32_t seed, std::size_t size) {
  static const std::string kPieces[] = {
      "\x1b[",
      "\x1b",
      ";",
      "[",
      "0",
      "1",
      "3",
      "4",
      "7",
      "9",
      "m",
      "H",
      "f",
      "A",
      "B",
      "C",
      "D",
      "s",
      "u",
      "J",
      "K",
      "n",
      "M",
      "\x0e",
      "\x16",
      "\x19",
      "\x0c",
      "\r",
      "\n",
      "\r\n\r\n\r\n\r\n\r\n\r\n",  // scrolls the window from the middle on
      "a line of text long enough to wrap at the window's edge in a few goes",
      "\b",
      "\t",
      "\x01",
      "\x02",
      "\x08",
      "\x09",
      "\x0a",
      "\x0d",
      "\x05",
      "\x03",
      "hello",
      "\xdb",
      "\xb0\xb1",
      "1234",
      "999",
      "0;1;31;42;5;7",
      "\x16\x19\x03",
      "\x16\x08\x05\x0a",
      "\x16\x09",
      "\x16\x0e",
      "\x19"
      "A"
      "\x50",
  };
  std::mt19937 rng(seed);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  std::string s;
  while (s.size() < size) s += kPieces[pick(rng)];
  return s;
}

struct Snapshot {
  std::array<uint8_t, sizeof(VideoRam::bytes)> cells;
  int row, col, attr, seq_state, seq_kind, param_value, param_count, args, pattern_left;
  bool pending, insert, music, repeat, past_edge;
  std::string music_text, pattern;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
  Snapshot s{};
  std::copy(std::begin(Video().bytes), std::end(Video().bytes), s.cells.begin());
  const DriverState& d = Driver;
  s.row = Door.CursorRow;
  s.col = Door.CursorCol;
  s.attr = Door.CurrentAttr;
  s.seq_state = d.SeqState;
  s.seq_kind = d.SeqKind;
  s.param_value = d.ParamValue;
  s.param_count = d.ParamCount;
  s.args = d.ArgsExpected;
  s.pattern_left = d.PatternBytesLeft;
  s.pending = d.ParamPending;
  s.insert = d.InsertMode;
  s.music = d.MusicMode;
  s.repeat = d.RepeatArgsPending;
  s.past_edge = d.PastRightEdge;
  s.music_text = d.MusicText;
  s.pattern = d.PatternText;
  return s;
}

class DriverBytesTest : public DoorTest {
 protected:
  struct Window {
    int16_t left, top, right, bottom;
  };
  // A fresh session in `window`: one smaller than the screen (edges inside
  // it), or a whole-width one, which scrolls many rows within one stretch.
  void Fresh(const Window& window) {
    ResetDoorState();
    ResetVideo();
    StartLocalScreen();
    SetTextWindow(window.left, window.top, window.right, window.bottom);
  }
};

TEST_F(DriverBytesTest, StretchesDrawWhatSingleBytesDraw) {
  for (const Window& window : {Window{3, 2, 70, 20}, Window{1, 2, 80, 20}, Window{1, 1, 80, 23}}) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", window from row " +
                   std::to_string(window.top) + " column " + std::to_string(window.left));
      const std::string stream = RandomStream(seed, 3000);

      Fresh(window);
      for (char c : stream) AnsiAvatarDriver(uint8_t(c));
      const Snapshot one_by_one = Take();

      Fresh(window);
      std::mt19937 rng(seed);
      std::uniform_int_distribution<std::size_t> cut(0, 40);
      for (std::size_t at = 0; at < stream.size();) {
        const std::size_t n = std::min(stream.size() - at, cut(rng));
        SendRaw(stream.substr(at, n));
        at += n;
      }
      EXPECT_TRUE(Take() == one_by_one);

      // Whole: a stretch that scrolls the window many times over.
      Fresh(window);
      SendRaw(stream);
      EXPECT_TRUE(Take() == one_by_one);
    }
  }
}

// One stretch that scrolls a whole-width window more than its height over,
// under a background colour: the rows show the last lines in order, each
// blank row in the colour in force when it scrolled in, and the rows around
// the window stay as they were.
TEST_F(DriverBytesTest, OneStretchScrollingTheWindowManyTimesLeavesItsLastLines) {
  Fresh(Window{1, 2, 80, 20});  // 19 rows
  std::string stream = "\x1b[44m";
  for (int line = 1; line <= 40; ++line)
    stream += "line " + std::to_string(line) + (line == 38 ? "\x1b[41m" : "") + "\r\n";
  SendRaw(stream);
  auto row_text = [](int row) {
    std::string text;
    for (int col = 1; col <= 8; ++col) text += char(CellChar(row, col));
    return text;
  };
  for (int row = 2; row <= 19; ++row)
    EXPECT_EQ(row_text(row), ("line " + std::to_string(row + 21) + "   ").substr(0, 8)) << row;
  EXPECT_EQ(row_text(20), std::string(8, ' '));
  const uint8_t blue = CellAttr(2, 80), red = CellAttr(20, 80);
  EXPECT_NE(blue, red);
  EXPECT_EQ(CellAttr(17, 80), blue);  // line 38, scrolled in before its red
  EXPECT_EQ(CellAttr(18, 80), red);
  EXPECT_EQ(row_text(1), std::string(8, ' '));
  EXPECT_EQ(row_text(21), std::string(8, ' '));
  EXPECT_EQ(CellAttr(1, 80), 7);
  EXPECT_EQ(Door.CursorRow, 20);
}

// A stretch ends only before a byte that does reach beyond the screen in
// the state it comes in; the same byte value elsewhere (text, an argument,
// music) is taken with the rest.
TEST_F(DriverBytesTest, StretchStopsOnlyWhereAByteReachesOut) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t taken;
  };
  const Case cases[] = {
      {"n in text", "and then n", 10},
      {"bell as a ^Y character", "\x19\x07\x03x", 4},
      {"bell as a ^V^A attribute", "\x16\x01\x07x", 4},
      {"^N outside a tune", "a\x0e" "b", 3},
      {"bell in text", "ab\x07" "c", 2},
      {"bell after ESC", "a\x1b\x07", 2},
      {"cursor report request", "\x1b[6n", 3},
      {"end of a tune", "\x1b[MC\x0e", 4},
      {"a reaching byte first is taken alone", "\x07\x07", 1},
  };
  for (const Case& c : cases) {
    ResetDoorState();
    StartLocalScreen();
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
    EXPECT_EQ(AnsiAvatarDriverBytes(bytes, c.bytes.size()), c.taken) << c.what;
  }
}

TEST_F(DriverBytesTest, CursorReportWaitsQueuedUntilTheOutputPathSendsIt) {
  StartRemoteScreen();
  const auto* request = reinterpret_cast<const uint8_t*>("\x1b[6n");
  ASSERT_EQ(AnsiAvatarDriverBytes(request, 4), 3u);
  ASSERT_EQ(AnsiAvatarDriverBytes(request + 3, 1), 1u);
  EXPECT_EQ(sp.Sent(), "");
  SendDriverReplies();
  EXPECT_EQ(sp.Sent(), "\x1b[01;01R");
  SendDriverReplies();  // sent once only
  EXPECT_EQ(sp.Sent(), "\x1b[01;01R");
}

TEST_F(DriverBytesTest, CursorReportGoesOutBetweenTheBytesAroundIt) {
  StartRemoteScreen();
  SendRaw("\x1b[5;10Hab\x1b[6ncd");
  EXPECT_EQ(sp.Sent(), "\x1b[5;10Hab\x1b[6\x1b[05;12Rncd");
}

}  // namespace
}  // namespace vantra::test
