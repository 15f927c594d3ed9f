// The caller's side of a UTF-8 terminal: the door speaks code page 437, the
// terminal UTF-8. Two engines with no I/O, bytes in and bytes out, each
// keeping its state between calls so a sequence may be cut anywhere.
//
// Utf8Encoder turns the door's output into what a UTF-8 terminal must get
// to show what a CP437 ANSI terminal shows: a byte that such a terminal
// draws becomes its glyph's character (the control bytes it draws as
// glyphs too, ^Y and ^V among them, since an ANSI terminal has no AVATAR),
// while the bytes it acts on (BEL, BS, TAB, LF, FF, CR, ESC) and every
// escape sequence pass unchanged. An ANSI music string (ESC[M to ^N) is an
// escape sequence to the end: its text is not touched.
//
// Utf8Decoder turns what a UTF-8 terminal sends into CP437 keys: one key
// per character, "?" for a character code page 437 has no glyph for. A
// character whose glyph sits on a control byte (U+2665, the heart, is byte
// 3) also gives "?": a typed glyph never becomes a control key such as ^C.
// An invalid sequence (a stray continuation, an overlong form, a surrogate,
// a code point beyond U+10FFFF, a lead byte cut short by another) is
// dropped whole; nothing of it is passed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantra {

class Utf8Encoder {
 public:
  // Appends the translation of `n` bytes to `out`.
  void Append(const uint8_t* bytes, std::size_t n, std::string& out);
  void Append(uint8_t byte, std::string& out) { Append(&byte, 1, out); }
  // The same into `out`, which has Room(n) bytes; returns how many it
  // wrote (at most 3n: a glyph is three bytes at most).
  std::size_t Write(const uint8_t* bytes, std::size_t n, char* out);
  static constexpr std::size_t Room(std::size_t n) { return 3 * n + 1; }
  // Forget any sequence begun (a fresh terminal).
  void Reset() { state_ = State::kText; }

 private:
  enum class State : uint8_t { kText, kEscape, kCsi, kMusic };
  State state_ = State::kText;
};

class Utf8Decoder {
 public:
  // Appends the CP437 bytes of the characters `n` bytes complete to `out`.
  void Append(const uint8_t* bytes, std::size_t n, std::string& out);
  // Forget a character begun.
  void Reset() { need_ = 0; }

 private:
  // The key of a complete character.
  static char KeyOf(uint32_t code_point);

  uint32_t code_point_ = 0;
  uint8_t need_ = 0;                  // continuation bytes still to come
  uint8_t low_ = 0x80, high_ = 0xBF;  // range of the next continuation byte
};

}  // namespace vantra
