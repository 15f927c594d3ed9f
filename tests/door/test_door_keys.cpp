// The door API's key decoder: the caller's bytes and the sysop's scan
// codes as whole keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/key.h"

namespace vantra {
namespace {

// Feeds `bytes`, then the pause after them when `pause` is set.
std::vector<Key> Decode(const std::string& bytes, bool pause = true) {
  CallerKeyDecoder d;
  std::vector<Key> keys;
  for (char c : bytes) {
    d.Feed(uint8_t(c));
    while (d.HasKey()) keys.push_back(d.Take());
  }
  if (pause) d.Timeout();
  while (d.HasKey()) keys.push_back(d.Take());
  return keys;
}

std::string Names(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& k : keys) out += (out.empty() ? "" : " ") + k.Describe();
  return out;
}

TEST(DoorKeys, CallerBytesAsKeys) {
  const struct {
    std::string bytes, keys;
  } cases[] = {
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "Up Down Right Left"},
      {"\x1bOA\x1bOB\x1bOH\x1bOF", "Up Down Home End"},
      {"\x1b[H\x1b[F", "Home End"},
      {"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~",
       "Home Insert Delete End PageUp PageDown Home End"},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", "F1 F2 F3 F4"},
      {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~", "F1 F5 F6 F10 F11 F12"},
      {"\x1b[[A\x1b[[E", "F1 F5"},          // the Linux console
      {"\x1b[1;5A\x1b[3;2~\x1b[1;2P", "Up Delete F1"},  // modifiers ignored
      {"\x7f\x08\r\t", "Backspace Backspace Enter Tab"},
      {"\r\n\r", std::string("Enter Enter")},  // CR LF is one Enter
      {"\n", "Enter"},
      {"\x1b[200~x", "x"},   // a sequence naming no key goes whole
      {"\x1b[12;40R", ""},   // a cursor position report is no F3
      {"\x1bx", "Escape x"}, // ESC and a letter: Escape, then the letter
      {"\x1b\x1b[A", "Escape Up"},
      {"\x1b", "Escape"},     // lone ESC after the pause
      {"\x1b[", "Escape ["},  // what was begun, nothing lost
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Names(Decode(c.bytes)), c.keys) << "bytes of length " << c.bytes.size();
  }
  // The CR NUL case above needs its NUL: written out.
  EXPECT_EQ(Names(Decode(std::string("a\r\0b", 4))), "a Enter b");
}

TEST(DoorKeys, ASequenceWaitsForItsEnd) {
  CallerKeyDecoder d;
  d.Feed(27);
  d.Feed('[');
  EXPECT_TRUE(d.Pending());
  EXPECT_FALSE(d.HasKey());
  d.Feed('A');
  ASSERT_TRUE(d.HasKey());
  EXPECT_EQ(d.Take(), Key::Up);
  EXPECT_FALSE(d.Pending());
}

TEST(DoorKeys, AnEndlessSequenceIsDropped) {
  // Parameters without a final byte: dropped at a bound, and the decoder
  // is free again for the next key.
  std::vector<Key> keys = Decode("\x1b[" + std::string(100, '1') + "\x1b[A", false);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back(), Key::Up);
  EXPECT_LT(keys.size(), 100u);
}

TEST(DoorKeys, ByteKeysCompareAsNamedKeys) {
  EXPECT_EQ(Key('\r'), Key::Enter);
  EXPECT_EQ(Key('\x7f'), Key::Backspace);
  EXPECT_EQ(Key('y').Upper(), 'Y');
  EXPECT_TRUE(Key('y').IsCharacter());
  EXPECT_FALSE(Key(Key::Up).IsCharacter());
  EXPECT_EQ(Key(Key::Up).Upper(), 0);
}

TEST(DoorKeys, SysopKeys) {
  const struct {
    std::string key;
    Key expected;
  } cases[] = {
      {std::string("\0H", 2), Key::Up},     {std::string("\0P", 2), Key::Down},
      {std::string("\0K", 2), Key::Left},   {std::string("\0M", 2), Key::Right},
      {std::string("\0G", 2), Key::Home},   {std::string("\0O", 2), Key::End},
      {std::string("\0I", 2), Key::PageUp}, {std::string("\0Q", 2), Key::PageDown},
      {std::string("\0R", 2), Key::Insert}, {std::string("\0S", 2), Key::Delete},
      {std::string("\0;", 2), Key::F1},     {std::string("\0D", 2), Key::F10},
      {std::string("\0\x85", 2), Key::F11}, {std::string("\0\x86", 2), Key::F12},
      {"\r", Key::Enter},                   {"\x08", Key::Backspace},
      {"q", Key('q')},
  };
  for (const auto& c : cases) {
    std::optional<Key> k = LocalKey(c.key);
    ASSERT_TRUE(k.has_value()) << c.expected.Describe();
    EXPECT_EQ(*k, c.expected);
    EXPECT_TRUE(k->FromSysop());
  }
  EXPECT_FALSE(LocalKey(std::string("\0\x01", 2)).has_value());
}

}  // namespace
}  // namespace vantra
