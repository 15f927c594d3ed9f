// Keys as a door author sees them: a character, or a named key, whichever
// side of the session it came from.
//
// The caller's terminal sends cursor and function keys as ANSI/VT escape
// sequences (ESC [ A, ESC O A, ESC [ 3 ~, ...); the sysop's keyboard gives
// NUL and a PC scan code. CallerKeyDecoder turns the caller's bytes into keys with
// no I/O of its own (bytes in, keys out); LocalKey does the same for the
// sysop's keys. Unlike GetKey, nothing here is one key per byte: a whole
// sequence is one key, CR LF and CR NUL are one Enter, and a sequence that
// names no key this library knows is dropped whole rather than handed over
// as stray characters.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace vantra {

class Key {
 public:
  enum Name : uint8_t {
    Character,  // an ordinary character: see Byte()
    Enter, Backspace, Tab, Escape,
    Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  };

  constexpr Key() = default;  // the character NUL; ReadKey never returns it
  constexpr Key(Name name) : name_(name) {}
  // A byte as a key: CR is Enter, BS and DEL Backspace, TAB Tab, ESC Escape,
  // any other byte (CP437) the character itself.
  constexpr Key(char c) : Key(FromByte(uint8_t(c))) {}

  constexpr Name name() const { return name_; }
  constexpr bool IsCharacter() const { return name_ == Character; }
  // The character's CP437 byte; 0 for a named key.
  constexpr uint8_t Byte() const { return byte_; }
  // The character in ASCII upper case (a..z only); 0 for a named key.
  constexpr char Upper() const {
    return char(byte_ >= 'a' && byte_ <= 'z' ? byte_ - 32 : byte_);
  }
  // True when the sysop pressed it at the local keyboard.
  constexpr bool FromSysop() const { return from_sysop_; }
  constexpr Key Sysop() const {
    Key k = *this;
    k.from_sysop_ = true;
    return k;
  }
  // "Up", "F1", or the character itself: for logs and test messages.
  std::string Describe() const;

  // Equal when the same key, whoever pressed it.
  friend constexpr bool operator==(Key a, Key b) {
    return a.name_ == b.name_ && a.byte_ == b.byte_;
  }

 private:
  static constexpr Key FromByte(uint8_t b) {
    switch (b) {
      case 13: return Key(Enter);
      case 8:
      case 127: return Key(Backspace);
      case 9: return Key(Tab);
      case 27: return Key(Escape);
      default: {
        Key k;
        k.byte_ = b;
        return k;
      }
    }
  }
  Name name_ = Character;
  uint8_t byte_ = 0;
  bool from_sysop_ = false;
};

// The caller's bytes to keys. Feed each byte as it arrives; keys come out
// of Take in order. While Pending() is true a sequence has begun (ESC so
// far, or ESC [ and some parameters): the next bytes decide it, and when
// none comes for a short while the caller calls Timeout(), which hands the
// begun bytes over as what they are (ESC alone is Escape).
class CallerKeyDecoder {
 public:
  void Feed(uint8_t byte);
  void Timeout();
  bool Pending() const { return !sequence_.empty(); }
  bool HasKey() const { return !ready_.empty(); }
  Key Take();  // only when HasKey()
  void Reset();

 private:
  void Finish();  // sequence_ is complete: its key, or nothing
  void Plain(uint8_t byte);

  std::string sequence_;  // from its ESC
  std::deque<Key> ready_;
  bool after_cr_ = false;  // an LF or NUL right after CR belongs to it
};

// A key of the sysop's keyboard as the platform gives it (one byte, or NUL
// and a scan code); nothing for a scan code that is no key above.
std::optional<Key> LocalKey(const std::string& key);

}  // namespace vantra
