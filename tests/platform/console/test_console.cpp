// The console renderer: video memory to terminal bytes, and every byte a
// caller can send drawn on the sysop's terminal as a glyph, never as a
// control code.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "fixture.h"
#include "platform/console/console_render.h"
#include "platform/cp437_glyphs.h"

namespace vantra {
namespace {

constexpr int kCells = ConsoleRenderer::kRows * ConsoleRenderer::kColumns;

struct Page {
  uint8_t bytes[kCells * 2];
  Page() {
    for (int i = 0; i < kCells; ++i) {
      bytes[i * 2] = ' ';
      bytes[i * 2 + 1] = 7;
    }
  }
  void Put(int row, int col, uint8_t ch, uint8_t attr) {
    int o = ((row - 1) * ConsoleRenderer::kColumns + (col - 1)) * 2;
    bytes[o] = ch;
    bytes[o + 1] = attr;
  }
};

// The renderer's own sequences: CSI with digits, ";" and "?" and a letter.
// Calls `seq` with the parameter text and final letter of each; returns the
// text between them. (Hand-written: GCC 12 warns inside <regex> under the
// sanitizers.)
template <typename F>
std::string ScanSequences(const std::string& out, F seq) {
  std::string text;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      size_t j = i + 2;
      while (j < out.size() && (std::isdigit(uint8_t(out[j])) || out[j] == ';' || out[j] == '?')) ++j;
      if (j < out.size() && std::isalpha(uint8_t(out[j]))) {
        seq(out.substr(i + 2, j - i - 2), out[j]);
        i = j;
        continue;
      }
    }
    text.push_back(out[i]);
  }
  return text;
}

std::string WithoutSequences(const std::string& out) {
  return ScanSequences(out, [](const std::string&, char) {});
}

// Decodes UTF-8; false on a malformed sequence.
bool CodePoints(const std::string& s, std::vector<uint32_t>& out) {
  for (size_t i = 0; i < s.size();) {
    uint8_t b = uint8_t(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      if ((uint8_t(s[i + k]) & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3F);
    }
    out.push_back(cp);
    i += n;
  }
  return true;
}

TEST(ConsoleRenderer, EveryCellByteIsAPrintableGlyph) {
  Page page;
  for (int i = 0; i < 256; ++i) page.Put(1 + i / 80, 1 + i % 80, uint8_t(i), uint8_t(i));
  ConsoleRenderer r;
  std::string out = r.Render(page.bytes, 1, 1, true);
  std::string text = WithoutSequences(out);
  std::vector<uint32_t> cps;
  ASSERT_TRUE(CodePoints(text, cps));
  for (uint32_t cp : cps) {
    EXPECT_FALSE(cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) << "control U+" << cp;
  }
  EXPECT_EQ(cps.size(), size_t(kCells));  // a glyph for every cell
  // The glyphs in cell order are the CP437 table's.
  std::string first_cells;
  for (int i = 0; i < 256; ++i) first_cells += Cp437GlyphUtf8(uint8_t(i));
  EXPECT_EQ(text.substr(0, first_cells.size()), first_cells);
}

TEST(ConsoleRenderer, GlyphTableRoundTrips) {
  for (int b = 1; b < 256; ++b) {
    std::vector<uint32_t> cps;
    ASSERT_TRUE(CodePoints(std::string(Cp437GlyphUtf8(uint8_t(b))), cps));
    ASSERT_EQ(cps.size(), 1u);
    EXPECT_EQ(Cp437ByteOf(cps[0]), b) << b;
  }
  EXPECT_EQ(Cp437ByteOf(0x20AC), -1);  // the euro sign is not in CP437
  EXPECT_EQ(Cp437ByteOf(0x1B), -1);
}

TEST(ConsoleRenderer, OnlyChangedCellsAreSentAgain) {
  Page page;
  ConsoleRenderer r;
  r.Render(page.bytes, 1, 1, true);
  EXPECT_EQ(r.Render(page.bytes, 1, 1, true), "");  // nothing changed

  page.Put(10, 20, 'X', 0x1E);
  page.Put(10, 21, 'Y', 0x1E);
  std::string out = r.Render(page.bytes, 1, 1, true);
  EXPECT_EQ(WithoutSequences(out), "XY");
  EXPECT_NE(out.find("\x1b[10;20H\x1b[0;93;44mXY"), std::string::npos) << out;

  // Moving the cursor alone sends only the move.
  EXPECT_EQ(r.Render(page.bytes, 5, 6, true), "\x1b[5;6H");
  EXPECT_EQ(r.Render(page.bytes, 5, 6, false), "\x1b[?25l");

  r.Invalidate();
  EXPECT_EQ(WithoutSequences(r.Render(page.bytes, 5, 6, false)).size(), size_t(kCells));
}

TEST(ConsoleRenderer, AttributesAsSgr) {
  EXPECT_EQ(ConsoleRenderer::Sgr(0x1F), "\x1b[0;97;44m");  // white on blue
  EXPECT_EQ(ConsoleRenderer::Sgr(0x07), "\x1b[0;37;40m");
  EXPECT_EQ(ConsoleRenderer::Sgr(0x8C), "\x1b[0;5;91;40m");  // blinking light red
  EXPECT_EQ(ConsoleRenderer::Sgr(0x61), "\x1b[0;34;43m");    // blue on brown
}

TEST(ConsoleRenderer, SmallTerminalShowsWhatFitsAndSaysSo) {
  Page page;
  page.Put(1, 60, 'A', 7);
  page.Put(1, 61, 'B', 7);  // beyond 60 columns
  page.Put(19, 1, 'C', 7);
  page.Put(20, 1, 'D', 7);  // the notice's row
  ConsoleRenderer r;
  r.Resize(20, 60);
  std::string out = r.Render(page.bytes, 22, 1, true);
  std::string text = WithoutSequences(out);
  EXPECT_NE(text.find('A'), std::string::npos);
  EXPECT_EQ(text.find('B'), std::string::npos);
  EXPECT_NE(text.find('C'), std::string::npos);
  EXPECT_EQ(text.find('D'), std::string::npos);
  EXPECT_NE(out.find("\x1b[20;1H"), std::string::npos);
  EXPECT_NE(text.find("80x25"), std::string::npos);
  // No cursor move lands outside the terminal, and the cursor, off the
  // shown part, is hidden.
  ScanSequences(out, [](const std::string& params, char final) {
    size_t semi = params.find(';');
    if (final != 'H' || semi == std::string::npos) return;
    EXPECT_LE(std::stoi(params.substr(0, semi)), 20);
    EXPECT_LE(std::stoi(params.substr(semi + 1)), 60);
  });
  EXPECT_EQ(out.rfind("\x1b[?25h"), std::string::npos);
}

// Without a UTF-8 locale: ASCII only, frames as + - |, blocks as #, and
// a notice once on the last row, for a while; then the door's row whole.
TEST(ConsoleRenderer, AsciiStandInsAndOneNotice) {
  Page page;
  const uint8_t frame[] = {0xDA, 0xC4, 0xBF, 0xB3, 0xDB, 0xB0, 0x82, 0xC9, 0xCD, 0xBB, 0xBA, 0x01};
  for (size_t i = 0; i < sizeof frame; ++i) page.Put(1, int(i) + 1, frame[i], 7);
  for (int c = 1; c <= 80; ++c) page.Put(25, c, 'S', 0x70);  // a status row
  ConsoleRenderer r;
  r.SetAscii(true);
  std::string out = r.Render(page.bytes, 1, 1, true, 1000);
  for (unsigned char c : out) ASSERT_LT(c, 0x80) << out;
  std::string text = WithoutSequences(out);
  EXPECT_EQ(text.substr(0, sizeof frame), "+-+|#.e+-+|o");
  const size_t notice = text.find("Not a UTF-8 locale");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_NE(out.find("\x1b[25;1H\x1b[0;7m Not a UTF-8"), std::string::npos);

  // The door changes the row meanwhile: the notice stays.
  page.Put(25, 40, 'T', 0x70);
  EXPECT_EQ(r.Render(page.bytes, 1, 1, true, 1000 + ConsoleRenderer::kNoticeMs - 1), "");
  // Then the whole row comes back, as the door has it now.
  text = WithoutSequences(r.Render(page.bytes, 1, 1, true, 1000 + ConsoleRenderer::kNoticeMs));
  EXPECT_EQ(text, std::string(39, 'S') + "T" + std::string(40, 'S'));
  // Once: a repaint does not bring it back.
  r.Invalidate();
  EXPECT_EQ(WithoutSequences(r.Render(page.bytes, 1, 1, true, 99999)).find("UTF-8"),
            std::string::npos);
}

}  // namespace
}  // namespace vantra

namespace vantra::test {
namespace {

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

// Every byte there is, sent by a caller while the door writes it in ANSI
// or AVATAR, echoes it in input fields or chats: none of it reaches the
// sysop's terminal as a control code.
class CallerBytesOnTheConsoleTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    StartCallerSession();
  }
};

TEST_F(CallerBytesOnTheConsoleTest, NoByteReachesTheSysopsTerminalAsAControlCode) {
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
          Door.GraphicsMode = kGraphicsAvatar;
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
