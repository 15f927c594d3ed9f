// The caller's ANSI/VT key sequences and the sysop's scan codes as keys.
//
// Accepted from the caller: CSI (ESC [) with a final A B C D H F for the
// cursor keys, Home and End, with any parameters (a modifier such as
// ESC [ 1 ; 5 A is ignored); CSI n ~ for the editing and function keys
// (1/7 Home, 2 Insert, 3 Delete, 4/8 End, 5 PageUp, 6 PageDown, 11-15 F1-F5,
// 17-21 F6-F10, 23 F11, 24 F12); CSI P Q S for F1 F2 F4 (CSI R is left
// out: it is also the cursor position report); ESC [ [ A-E, the Linux
// console's F1-F5; SS3 (ESC O) with A B C D H F P Q R S and M (keypad Enter).
// ESC followed by anything else is Escape and then that byte on its own.
#include "door/key.h"

#include <cstdlib>

#include "platform/scan_codes.h"

namespace vantra {

namespace {

constexpr size_t kLongestSequence = 32;

std::optional<Key> CursorFinal(char c) {
  switch (c) {
    case 'A': return Key::Up;
    case 'B': return Key::Down;
    case 'C': return Key::Right;
    case 'D': return Key::Left;
    case 'H': return Key::Home;
    case 'F': return Key::End;
    default: return std::nullopt;
  }
}

std::optional<Key> FunctionFinal(char c) {
  switch (c) {
    case 'P': return Key::F1;
    case 'Q': return Key::F2;
    case 'R': return Key::F3;
    case 'S': return Key::F4;
    default: return std::nullopt;
  }
}

std::optional<Key> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7: return Key::Home;
    case 2: return Key::Insert;
    case 3: return Key::Delete;
    case 4:
    case 8: return Key::End;
    case 5: return Key::PageUp;
    case 6: return Key::PageDown;
    case 11: case 12: case 13: case 14: case 15: return Key::Name(Key::F1 + n - 11);
    case 17: case 18: case 19: case 20: case 21: return Key::Name(Key::F6 + n - 17);
    case 23: return Key::F11;
    case 24: return Key::F12;
    default: return std::nullopt;
  }
}

bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// ESC [ params final: the key it names.
std::optional<Key> CsiKey(const std::string& params, char final) {
  if (final == '~') {
    if (params.empty() || params[0] < '0' || params[0] > '9') return std::nullopt;
    return TildeKey(std::atoi(params.c_str()));
  }
  if (auto k = CursorFinal(final)) return k;
  // F1 F2 F4 with or without a modifier ("1;2"); never F3, see above.
  if (final != 'R' && (params.empty() || params.rfind("1;", 0) == 0)) return FunctionFinal(final);
  return std::nullopt;
}

}  // namespace

std::string Key::Describe() const {
  static constexpr const char* kNames[] = {
      "",     "Enter", "Backspace", "Tab",    "Escape",   "Up",     "Down",
      "Left", "Right", "Home",      "End",    "PageUp",   "PageDown", "Insert",
      "Delete", "F1",  "F2",        "F3",     "F4",       "F5",     "F6",
      "F7",   "F8",    "F9",        "F10",    "F11",      "F12"};
  if (name_ == Character) return std::string(1, char(byte_));
  return kNames[name_];
}

void CallerKeyDecoder::Feed(uint8_t byte) {
  if (sequence_.empty()) {
    Plain(byte);
    return;
  }
  sequence_ += char(byte);
  const size_t n = sequence_.size();
  if (n == 2) {
    if (byte == '[' || byte == 'O') return;
    // ESC and something else: the Escape key, then that byte afresh.
    sequence_.clear();
    ready_.push_back(Key::Escape);
    Plain(byte);
    return;
  }
  if (sequence_[1] == 'O') {
    Finish();
    return;
  }
  if (n == 3 && byte == '[') return;  // ESC [ [: one more byte
  if (sequence_[2] == '[' || IsFinal(byte)) {
    Finish();
    return;
  }
  if (byte >= 0x20 && byte <= 0x3F && n < kLongestSequence) return;  // parameters
  // Not a sequence after all (a control byte inside it, or endless): none
  // of the begun bytes names a key; a byte that cut it short counts alone.
  sequence_.clear();
  if (n < kLongestSequence) Plain(byte);
}

void CallerKeyDecoder::Finish() {
  std::optional<Key> key;
  const char final = sequence_.back();
  if (sequence_[1] == 'O') {
    key = final == 'M' ? std::optional<Key>(Key::Enter) : CursorFinal(final);
    if (!key) key = FunctionFinal(final);
  } else if (sequence_[2] == '[') {
    if (final >= 'A' && final <= 'E') key = Key::Name(Key::F1 + (final - 'A'));
  } else {
    key = CsiKey(sequence_.substr(2, sequence_.size() - 3), final);
  }
  sequence_.clear();
  if (key) ready_.push_back(*key);
}

void CallerKeyDecoder::Plain(uint8_t byte) {
  const bool after_cr = after_cr_;
  after_cr_ = false;
  switch (byte) {
    case 27: sequence_.assign(1, char(27)); return;
    case 13:
      after_cr_ = true;
      ready_.push_back(Key::Enter);
      return;
    case 10:
      if (!after_cr) ready_.push_back(Key::Enter);
      return;
    case 0: return;  // telnet's CR NUL, or padding
    default: ready_.push_back(Key(char(byte)));
  }
}

void CallerKeyDecoder::Timeout() {
  if (sequence_.empty()) return;
  // The begun bytes as they came: ESC is Escape, the rest characters.
  std::string begun = sequence_;
  sequence_.clear();
  ready_.push_back(Key::Escape);
  for (size_t i = 1; i < begun.size(); ++i) ready_.push_back(Key(begun[i]));
}

Key CallerKeyDecoder::Take() {
  Key k = ready_.front();
  ready_.pop_front();
  return k;
}

void CallerKeyDecoder::Reset() {
  sequence_.clear();
  ready_.clear();
  after_cr_ = false;
}

std::optional<Key> LocalKey(const std::string& key) {
  if (key.size() == 1) {
    if (key[0] == '\n') return Key(Key::Enter).Sysop();
    return Key(key[0]).Sysop();
  }
  if (key.size() != 2 || key[0] != '\0') return std::nullopt;
  std::optional<Key> k;
  const uint8_t code = uint8_t(key[1]);
  switch (code) {
    case scan::kUp: k = Key::Up; break;
    case scan::kDown: k = Key::Down; break;
    case scan::kLeft: k = Key::Left; break;
    case scan::kRight: k = Key::Right; break;
    case scan::kHome: k = Key::Home; break;
    case scan::kEnd: k = Key::End; break;
    case scan::kPageUp: k = Key::PageUp; break;
    case scan::kPageDown: k = Key::PageDown; break;
    case scan::kInsert: k = Key::Insert; break;
    case scan::kDelete: k = Key::Delete; break;
    case scan::kF11: k = Key::F11; break;
    case scan::kF12: k = Key::F12; break;
    default:
      if (code >= scan::kF1 && code <= scan::kF10) k = Key::Name(Key::F1 + code - scan::kF1);
  }
  if (k) k = k->Sysop();
  return k;
}

}  // namespace vantra
