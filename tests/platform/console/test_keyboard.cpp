// The terminal key decoder: sequences of xterm, tmux, rxvt and the Linux
// console to PC keys; split reads; the lone ESC; unknown sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/keyboard_decoder.h"

namespace vantra {
namespace {

using namespace std::string_literals;

std::string X(int scan) {
  return "\0"s + char(scan);
}

// Every key the bytes give, with the escape timeout run out at the end.
std::vector<std::string> Decode(const std::string& bytes) {
  KeyDecoder d;
  d.Feed(bytes, 0);
  d.Tick(1000);
  std::vector<std::string> keys;
  while (d.HasKey()) keys.push_back(d.TakeKey());
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> keys;
};

TEST(KeyDecoder, SequencesGivePcKeys) {
  const std::vector<Case> cases = {
      {"letters", "aZ5", {"a", "Z", "5"}},
      {"enter", "\r", {"\r"}},
      {"backspace 127", "\x7f", {"\b"}},
      {"backspace 8", "\b", {"\b"}},
      {"ctrl-c is a byte", "\x03", {"\x03"}},
      {"nul is ctrl-@", "\0"s, {X(3)}},
      {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X(59), X(60), X(61), X(62)}},
      {"vt F1-F5", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {X(59), X(60), X(61), X(62), X(63)}},
      {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {X(64), X(65), X(66), X(67), X(68)}},
      {"linux F1-F5", "\x1b[[A\x1b[[E", {X(59), X(63)}},
      {"F11 F12", "\x1b[23~\x1b[24~", {X(133), X(134)}},
      {"ctrl arrows xterm",
       "\x1b[1;5A\x1b[1;5B\x1b[1;5C\x1b[1;5D",
       {X(141), X(145), X(116), X(115)}},
      {"ctrl arrows rxvt", "\x1bOa\x1bOb\x1bOc\x1bOd", {X(141), X(145), X(116), X(115)}},
      {"arrows normal", "\x1b[A\x1b[B\x1b[D\x1b[C", {X('H'), X('P'), X('K'), X('M')}},
      {"arrows application", "\x1bOA\x1bOB\x1bOD\x1bOC", {X('H'), X('P'), X('K'), X('M')}},
      {"home end",
       "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~\x1bOH\x1bOF",
       {X('G'), X('O'), X('G'), X('O'), X('G'), X('O'), X('G'), X('O')}},
      {"ins del pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {X('R'), X('S'), X('I'), X('Q')}},
      {"shift arrow is the arrow", "\x1b[1;2A", {X('H')}},
      {"alt arrow", "\x1b[1;3B", {X(160)}},
      {"ctrl F7 xterm, ctrl F7 rxvt", "\x1b[18;5~\x1b[18^", {X(100), X(100)}},
      {"shift F1", "\x1b[1;2P", {X(84)}},
      {"shift tab", "\x1b[Z", {X(15)}},
      {"alt-x", "\x1bx", {X(45)}},
      {"keypad enter", "\x1bOM", {"\r"}},
      {"utf-8 to cp437", "\xc3\xa9\xe2\x96\x91", {"\x82", "\xb0"}},
      {"utf-8 without a cp437 glyph is dropped",
       "\xe2\x82\xac"
       "a",
       {"a"}},
      {"C1 control as utf-8 is dropped",
       "\xc2\x9b"
       "b",
       {"b"}},
      {"stray continuation byte", "\x80z", {"z"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  const std::vector<Case> cases = {
      {"unknown tilde", "\x1b[99~a", {"a"}},
      {"private marker", "\x1b[?1;2cb", {"b"}},
      {"focus event", "\x1b[Ic", {"c"}},
      {"bracketed paste marker", "\x1b[200~d\x1b[201~", {"d"}},
      {"unknown final", "\x1b[5;3ze", {"e"}},
      {"unknown ss3", "\x1bO~f", {"f"}},
      {"too long, never finished", "\x1b[" + std::string(40, '1') + "g", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, SequenceSplitAtEveryPointGivesTheSameKeys) {
  const std::string bytes = "x\x1b[1;5B\x1b[21~\x1bOP\xc3\xa9y";
  const std::vector<std::string> want = {"x", X(145), X(68), X(59), "\x82", "y"};
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    KeyDecoder d;
    d.Feed(bytes.substr(0, cut), 0);
    d.Tick(10);  // well within the escape timeout
    d.Feed(bytes.substr(cut), 20);
    d.Tick(1000);
    std::vector<std::string> keys;
    while (d.HasKey()) keys.push_back(d.TakeKey());
    EXPECT_EQ(keys, want) << "cut at " << cut;
  }
}

TEST(KeyDecoder, LoneEscIsAKeyAfterTheTimeout) {
  KeyDecoder d;
  d.Feed("\x1b", 100);
  EXPECT_FALSE(d.HasKey());
  EXPECT_EQ(d.Deadline(), 100 + KeyDecoder::kEscapeTimeoutMs);
  d.Tick(100 + KeyDecoder::kEscapeTimeoutMs - 1);
  EXPECT_FALSE(d.HasKey());
  d.Tick(100 + KeyDecoder::kEscapeTimeoutMs);
  EXPECT_EQ(d.PeekKey(), "\x1b");
  EXPECT_EQ(d.TakeKey(), "\x1b");
  EXPECT_EQ(d.Deadline(), -1);
}

TEST(KeyDecoder, EscThenLateBytesAreSeparateKeys) {
  KeyDecoder d;
  d.Feed("\x1b", 0);
  d.Feed("[A", 500);  // long after the ESC: the ESC key, then "[" and "A"
  d.Tick(1000);
  std::vector<std::string> keys;
  while (d.HasKey()) keys.push_back(d.TakeKey());
  EXPECT_EQ(keys, (std::vector<std::string>{"\x1b", "[", "A"}));
}

TEST(KeyDecoder, EscEscAndUnfinishedSequences) {
  EXPECT_EQ(Decode("\x1b\x1b"), (std::vector<std::string>{"\x1b", "\x1b"}));
  EXPECT_EQ(Decode("\x1b\x1b[A"), (std::vector<std::string>{"\x1b", X('H')}));
  // An unfinished CSI at the timeout leaks nothing.
  EXPECT_TRUE(Decode("\x1b[1;5").empty());
  // A control byte breaks a sequence off; the byte itself is a key.
  EXPECT_EQ(Decode("\x1b[1\r"), (std::vector<std::string>{"\r"}));
}

}  // namespace
}  // namespace vantra
