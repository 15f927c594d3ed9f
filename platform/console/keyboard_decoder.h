// Turns the bytes a terminal sends for keys into PC keys.
//
// Bytes in (with the time they arrived), keys out: one byte for an ordinary
// key, or NUL followed by the PC scan code for function, cursor and other
// extended keys. Understands the sequences of xterm and its relatives,
// tmux/screen, rxvt and the Linux console. A sequence it does not know is
// dropped whole, so it never leaks as stray keys. ESC alone is a key once
// nothing has followed it for the escape timeout.
//
// No I/O here: the platform reads the terminal and feeds this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace vantra {

class KeyDecoder {
 public:
  // Milliseconds after which an ESC that nothing has followed is the ESC key
  // (and an unfinished sequence is dropped).
  static constexpr int64_t kEscapeTimeoutMs = 40;

  // Bytes read from the terminal at time now_ms (any monotonic clock).
  void Feed(std::string_view bytes, int64_t now_ms);
  // Lets the escape timeout expire; call before taking keys.
  void Tick(int64_t now_ms);

  bool HasKey() const { return !keys_.empty(); }
  // The oldest decoded key ("" when none); TakeKey removes it.
  std::string PeekKey() const { return keys_.empty() ? std::string() : keys_.front(); }
  std::string TakeKey();

  // Time at which Tick will decide an unfinished sequence, or -1 when
  // nothing is held back.
  int64_t Deadline() const { return pending_.empty() ? -1 : since_ms_ + kEscapeTimeoutMs; }

  void Clear();

 private:
  // Decodes what it can from pending_; leaves an unfinished tail there.
  void Decode(bool timed_out);
  // Length of the escape sequence at the start of pending_ (0: unfinished),
  // with its key appended to keys_ when it is one we know.
  size_t EscapeSequence(bool timed_out);
  size_t Csi(size_t start);
  size_t Utf8(bool timed_out);
  void Ordinary(uint8_t byte);
  void Extended(int scan) { keys_.push_back(std::string(1, '\0') + char(scan)); }

  std::string pending_;
  int64_t since_ms_ = 0;
  std::deque<std::string> keys_;
};

}  // namespace vantra
