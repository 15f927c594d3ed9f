// Terminal key sequences to PC keys.
//
// ESC "[" params final (CSI), ESC "O" final (SS3, application mode), the
// Linux console's ESC "[[" A..E for F1-F5, rxvt's "^" "$" "@" finals for
// Ctrl, Shift and both, and xterm's modifier parameter (1 + shift 1 +
// alt 2 + ctrl 4). ESC followed by a letter or digit is the Alt key with it,
// as the PC reports Alt combinations (NUL + scan code). UTF-8 input becomes
// the CP437 byte of its character, or nothing when CP437 has none.
#include "platform/console/keyboard_decoder.h"

#include <vector>

#include "platform/cp437_glyphs.h"
#include "platform/scan_codes.h"

namespace vantra {

namespace {

constexpr uint8_t kEsc = 27;
constexpr size_t kLongestSequence = 32;

enum Mod { kPlain, kShift, kCtrl, kAlt };

// Scan codes of the cursor block: plain, shift (the PC gives the plain
// code), ctrl, alt.
struct Scans {
  int plain, ctrl, alt;
};
constexpr Scans kUp{scan::kUp, scan::kCtrlUp, scan::kAltUp},
    kDown{scan::kDown, scan::kCtrlDown, scan::kAltDown},
    kLeft{scan::kLeft, scan::kCtrlLeft, scan::kAltLeft},
    kRight{scan::kRight, scan::kCtrlRight, scan::kAltRight},
    kHome{scan::kHome, scan::kCtrlHome, scan::kAltHome},
    kEnd{scan::kEnd, scan::kCtrlEnd, scan::kAltEnd},
    kPgUp{scan::kPageUp, scan::kCtrlPageUp, scan::kAltPageUp},
    kPgDn{scan::kPageDown, scan::kCtrlPageDown, scan::kAltPageDown},
    kIns{scan::kInsert, scan::kCtrlInsert, scan::kAltInsert},
    kDel{scan::kDelete, scan::kCtrlDelete, scan::kAltDelete};

int CursorScan(const Scans& s, Mod m) {
  switch (m) {
    case kCtrl: return s.ctrl;
    case kAlt: return s.alt;
    default: return s.plain;
  }
}

// F1..F12 (n = 1..12) with a modifier.
int FunctionScan(int n, Mod m) {
  if (n <= 10) {
    static constexpr int kBase[] = {scan::kF1, scan::kShiftF1, scan::kCtrlF1, scan::kAltF1};
    return kBase[m] + n - 1;
  }
  static constexpr int kBase[] = {scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11};
  return kBase[m] + n - 11;
}

// xterm's modifier parameter: 1 + (shift 1, alt 2, ctrl 4).
Mod ModOf(int param) {
  int bits = param > 1 ? param - 1 : 0;
  if (bits & 4) return kCtrl;
  if (bits & 2) return kAlt;
  if (bits & 1) return kShift;
  return kPlain;
}

// Alt + letter / digit scan codes, as the PC keyboard reports them.
int AltScan(uint8_t c) {
  static constexpr int kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'a' && c <= 'z') return kLetters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetters[c - 'A'];
  if (c >= '1' && c <= '9') return 120 + (c - '1');
  if (c == '0') return 129;
  return -1;
}

// Cursor-block or F1-F4 final letter of CSI / SS3; -1 when unknown.
int LetterKey(char final, Mod m) {
  switch (final) {
    case 'A': return CursorScan(kUp, m);
    case 'B': return CursorScan(kDown, m);
    case 'C': return CursorScan(kRight, m);
    case 'D': return CursorScan(kLeft, m);
    case 'H': return CursorScan(kHome, m);
    case 'F': return CursorScan(kEnd, m);
    case 'P': return FunctionScan(1, m);
    case 'Q': return FunctionScan(2, m);
    case 'R': return FunctionScan(3, m);
    case 'S': return FunctionScan(4, m);
    default: return -1;
  }
}

// The keys of ESC [ n ~ (and rxvt's ^ $ @ forms); -1 when unknown.
int TildeKey(int n, Mod m) {
  switch (n) {
    case 1:
    case 7: return CursorScan(kHome, m);
    case 2: return CursorScan(kIns, m);
    case 3: return CursorScan(kDel, m);
    case 4:
    case 8: return CursorScan(kEnd, m);
    case 5: return CursorScan(kPgUp, m);
    case 6: return CursorScan(kPgDn, m);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return FunctionScan(n - 10, m);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return FunctionScan(n - 11, m);
    case 23:
    case 24: return FunctionScan(n - 12, m);
    default: return -1;
  }
}

// Numbers of a parameter string "1;5"; false when it holds anything else
// (private markers such as "?" or ">", sub-parameters).
bool ParseParams(std::string_view text, std::vector<int>& out) {
  out.clear();
  int value = 0;
  bool have = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (value < 10000) value = value * 10 + (c - '0');
      have = true;
    } else if (c == ';') {
      out.push_back(have ? value : 1);
      value = 0;
      have = false;
    } else {
      return false;
    }
  }
  if (have) out.push_back(value);
  return true;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, int64_t now_ms) {
  Tick(now_ms);
  if (bytes.empty()) return;
  pending_.append(bytes);
  since_ms_ = now_ms;
  Decode(false);
}

void KeyDecoder::Tick(int64_t now_ms) {
  if (!pending_.empty() && now_ms >= since_ms_ + kEscapeTimeoutMs) Decode(true);
}

std::string KeyDecoder::TakeKey() {
  if (keys_.empty()) return "";
  std::string k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

void KeyDecoder::Clear() {
  pending_.clear();
  keys_.clear();
}

void KeyDecoder::Decode(bool timed_out) {
  while (!pending_.empty()) {
    uint8_t b = uint8_t(pending_[0]);
    size_t used;
    if (b == kEsc) {
      used = EscapeSequence(timed_out);
    } else if (b >= 0x80) {
      used = Utf8(timed_out);
    } else {
      Ordinary(b);
      used = 1;
    }
    if (used == 0) return;  // unfinished: wait for more bytes or the timeout
    pending_.erase(0, used);
  }
}

void KeyDecoder::Ordinary(uint8_t byte) {
  switch (byte) {
    case 0: Extended(3); break;                              // Ctrl+@ / Ctrl+Space
    case 127: keys_.push_back(std::string(1, '\b')); break;  // Backspace
    default: keys_.push_back(std::string(1, char(byte))); break;
  }
}

size_t KeyDecoder::EscapeSequence(bool timed_out) {
  if (pending_.size() < 2) {
    if (!timed_out) return 0;
    keys_.push_back(std::string(1, char(kEsc)));
    return 1;
  }
  uint8_t next = uint8_t(pending_[1]);
  if (next == '[' || next == 'O') {
    size_t used = Csi(1);
    if (used == 0 && timed_out && next == 'O' && pending_.size() == 2) {
      Extended(AltScan('O'));  // Alt+Shift+O, not the start of a sequence
      return 2;
    }
    if (used == 0 && (timed_out || pending_.size() > kLongestSequence)) {
      return pending_.size();  // unfinished and nothing more coming: drop it
    }
    return used;
  }
  int alt = AltScan(next);
  if (alt >= 0) {
    Extended(alt);
    return 2;
  }
  // ESC before anything else is the ESC key; the byte after it is decoded
  // on its own.
  keys_.push_back(std::string(1, char(kEsc)));
  return 1;
}

// pending_[start] is "[" or "O". Returns the sequence's whole length with
// its key queued (or nothing queued when unknown), or 0 when unfinished.
size_t KeyDecoder::Csi(size_t start) {
  bool ss3 = pending_[start] == 'O';
  size_t i = start + 1;
  // Linux console F1-F5: ESC [ [ A..E.
  if (!ss3 && i < pending_.size() && pending_[i] == '[') {
    if (i + 1 >= pending_.size()) return 0;
    char f = pending_[i + 1];
    if (f >= 'A' && f <= 'E') Extended(FunctionScan(f - 'A' + 1, kPlain));
    return i + 2;
  }
  size_t params_begin = i;
  while (i < pending_.size()) {
    uint8_t c = uint8_t(pending_[i]);
    if (c < 0x20 || c > 0x7E) return i;  // broken off: drop it, decode c afresh
    if (c >= 0x30 && c <= 0x3F) {        // parameter bytes
      ++i;
      continue;
    }
    if (c >= 0x20 && c <= 0x2F && c != '$') {  // intermediates: nothing we know
      ++i;
      continue;
    }
    break;  // final byte (rxvt's "$" included)
  }
  if (i >= pending_.size()) return 0;
  char final = pending_[i];
  size_t length = i + 1;
  std::string_view text(pending_.data() + params_begin, i - params_begin);
  std::vector<int> p;
  if (!ParseParams(text, p)) return length;
  // Modifier: xterm puts it second (ESC [ 1 ; 5 A); some SS3 forms give it
  // alone (ESC O 5 P).
  int mod_param = p.size() >= 2 ? p[1] : (ss3 && p.size() == 1 ? p[0] : 1);
  Mod m = ModOf(mod_param);
  int scan = -1;
  if (ss3) {
    switch (final) {
      case 'a': scan = kUp.ctrl; break;  // rxvt Ctrl+arrows
      case 'b': scan = kDown.ctrl; break;
      case 'c': scan = kRight.ctrl; break;
      case 'd': scan = kLeft.ctrl; break;
      case 'M': keys_.push_back("\r"); return length;  // keypad Enter
      default:
        if (final >= 'j' && final <= 'y') {  // application keypad
          static constexpr char kPad[] = "*+,-./0123456789";
          keys_.push_back(std::string(1, kPad[final - 'j']));
          return length;
        }
        scan = LetterKey(final, m);
    }
  } else {
    switch (final) {
      case '~': scan = p.empty() ? -1 : TildeKey(p[0], m); break;
      case '^': scan = p.empty() ? -1 : TildeKey(p[0], kCtrl); break;
      case '$': scan = p.empty() ? -1 : TildeKey(p[0], kShift); break;
      case '@': scan = p.empty() ? -1 : TildeKey(p[0], kCtrl); break;
      case 'Z': scan = 15; break;         // Shift+Tab
      case 'a': scan = kUp.plain; break;  // rxvt Shift+arrows
      case 'b': scan = kDown.plain; break;
      case 'c': scan = kRight.plain; break;
      case 'd': scan = kLeft.plain; break;
      default:
        // ESC [ A, xterm's ESC [ 1 ; 5 A, and the older ESC [ 5 A.
        if (p.empty()) {
          scan = LetterKey(final, kPlain);
        } else if (p.size() == 1) {
          scan = LetterKey(final, ModOf(p[0]));
        } else if (p[0] == 1) {
          scan = LetterKey(final, m);
        }
    }
  }
  if (scan >= 0) Extended(scan);
  return length;
}

size_t KeyDecoder::Utf8(bool timed_out) {
  uint8_t lead = uint8_t(pending_[0]);
  size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
             : lead >= 0xE0 && lead <= 0xEF ? 3
             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                            : 0;
  if (n == 0) return 1;  // not a lead byte: dropped
  uint32_t cp = lead & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if (k >= pending_.size()) return timed_out ? pending_.size() : 0;
    uint8_t c = uint8_t(pending_[k]);
    if ((c & 0xC0) != 0x80) return k;  // broken: drop what came, decode c afresh
    cp = (cp << 6) | (c & 0x3F);
  }
  int byte = Cp437ByteOf(cp);
  if (byte >= 0) keys_.push_back(std::string(1, char(byte)));
  return n;
}

}  // namespace vantra
