// The interpreter's parser; see parser.h.
//
// The phases and their bytes follow the two protocols; where a stored phase
// (DriverState::Phase) changes, the protocol's own numbered fields (SeqState,
// SeqKind, RepeatArgsPending, ...) change with it, so both always say the
// same. Every path that hands a byte back to "ordinary" goes through
// OrdinaryByte.
//
// Deliberate choices beyond the protocol itself:
// - A ^V^J/^V^K rectangle whose top lies below its bottom or whose left lies
//   right of its right (after the clamping) does nothing.
// - An ANSI music string is capped at kMaxMusic bytes; the rest of an
//   unterminated "tune" is dropped rather than held without bound.
#include "terminal/interpreter/parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "session/door_state.h"
#include "terminal/interpreter/replies.h"
#include "terminal/interpreter/screen.h"
#include "terminal/music_player.h"

namespace vantra {

namespace {

using Phase = DriverPhase;

constexpr uint8_t kBell = 7, kBackspace = 8, kTab = 9, kLineFeed = 10, kFormFeed = 12, kReturn = 13,
                  kMusicEnd = 14, kAvatarCommand = 22, kAvatarRepeat = 25, kEscape = 27;
constexpr int16_t kKindEscape = 1, kKindAvatar = 2;
constexpr std::size_t kMaxMusic = 65536;

// The bytes the ground phase acts on; every other byte is drawn.
constexpr std::array<bool, 256> kGroundActs = [] {
  std::array<bool, 256> acts{};
  for (uint8_t b : {kBell, kBackspace, kTab, kLineFeed, kFormFeed, kReturn, kAvatarCommand,
                    kAvatarRepeat, kEscape})
    acts[b] = true;
  return acts;
}();

// Where the text run from `at` ends: the first byte the ground phase acts
// on, or `count`. Every such byte is below 0x20, so eight bytes at a time
// are tested for one below 0x20 (the lowest flagged byte of a word is
// exact), and only those are looked up.
std::size_t TextRunEnd(const uint8_t* bytes, std::size_t at, std::size_t count) {
  // Art changes colour every character or few: the first two bytes singly.
  for (int k = 0; k < 2 && at < count; ++k, ++at)
    if (kGroundActs[bytes[at]]) return at;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    while (count - at >= 8) {
      uint64_t word;
      std::memcpy(&word, bytes + at, 8);
      uint64_t low = (word - kOnes * 0x20) & ~word & kHighs;
      if (low == 0) {
        at += 8;
        continue;
      }
      const std::size_t first = at + std::size_t(std::countr_zero(low) / 8);
      if (kGroundActs[bytes[first]]) return first;
      at = first + 1;  // a control byte drawn as a glyph
    }
  }
  while (at < count && !kGroundActs[bytes[at]]) ++at;
  return at;
}

bool RowInWindow(int row) { return row >= Door.WindowTop && row <= Door.WindowBottom; }
bool ColInWindow(int col) { return col >= Door.WindowLeft && col <= Door.WindowRight; }

void EndSequence() {
  Driver.SeqState = 0;
  Driver.SeqKind = 0;
  Driver.Phase = Phase::kGround;
}

// A parameter or argument goes into the next of the five slots (`count`
// of them taken); any beyond the fifth is read and thrown away: false.
bool KeepParam(int& count, int value) {
  if (count >= int(Driver.Params.size())) return false;
  Driver.Params[std::size_t(count++)] = int16_t(value);
  return true;
}

void StoreParam() {
  DriverState& d = Driver;
  if (!d.ParamPending) return;
  int count = d.ParamCount;
  KeepParam(count, d.ParamValue);
  d.ParamCount = int16_t(count);
  d.ParamValue = 0;
  d.ParamPending = false;
}

void TakeArgument(uint8_t byte) {
  Driver.ParamValue = byte;
  Driver.ParamPending = true;
  StoreParam();
}

void StartCollecting() {
  Driver.SeqState = 2;
  Driver.ParamValue = 0;
  Driver.ParamCount = 0;
  Driver.ParamPending = false;
}

// ESC [ read: the parameters are collected from here.
void OpenCsi() {
  Driver.SeqKind = kKindEscape;
  StartCollecting();
  Driver.Phase = Phase::kCsi;
}

int Param(int index, int fallback) {
  return Driver.ParamCount > index ? Driver.Params[std::size_t(index)] : fallback;
}

// ^V read: the command byte comes next.
void OpenAvatarCommand() {
  Driver.SeqState = 1;
  Driver.SeqKind = kKindAvatar;
  Driver.Phase = Phase::kCommand;
}

// ---------------------------------------------------------------- ordinary

void OrdinaryByte(uint8_t byte) {
  DriverState& d = Driver;
  switch (byte) {
    case kFormFeed:
      ScreenClearAndHome();
      d.InsertMode = false;
      d.PastRightEdge = false;  // FF homes on every terminal that takes it
      return;
    case kEscape:
      d.SeqState = 1;
      d.SeqKind = kKindEscape;
      d.Phase = Phase::kEscape;
      return;
    case kAvatarCommand: OpenAvatarCommand(); return;
    case kAvatarRepeat:
      d.SeqState = 1;
      d.RepeatArgsPending = true;
      d.ArgsExpected = 2;
      d.ParamCount = 0;
      d.Phase = Phase::kRepeatArgs;
      return;
    case kReturn: ScreenMoveCursor(Door.CursorRow, Door.WindowLeft); return;
    case kLineFeed: ScreenLineFeed(); return;
    case kBackspace:
      ScreenMoveCursor(Door.CursorRow, std::max(Door.CursorCol - 1, int(Door.WindowLeft)));
      return;
    case kTab:
      // The next multiple of 8 past the column, at most the screen's last
      // column whatever the window.
      ScreenMoveCursor(Door.CursorRow, std::min((Door.CursorCol / 8) * 8 + 8, 80));
      return;
    case kBell:
      ScreenSettle();  // the platform may show the screen while it sounds
      CurrentPlatform().Tone(3150, 1.3 * 1000 / 18.2);
      return;
    default:
      if (d.InsertMode) ScreenOpenCell();
      ScreenDraw(&byte, 1);
      return;
  }
}

// -------------------------------------------------------------------- ANSI

// What one SGR parameter does to CurrentAttr: attr & keep | set, and for a
// colour the mapped colour number shifted into its bits. A table rather
// than a chain of tests, since a stream's parameters come in any order.
struct SgrEffect {
  uint8_t keep, set;
  uint8_t colour_mask;  // 0x07 foreground, 0x70 background, 0 no colour
  uint8_t map_index;    // into AnsiColorMap
};

constexpr int kSgrParams = 48;  // 0..47; any larger parameter is ignored
using SgrTable = std::array<SgrEffect, kSgrParams + 1>;  // the last: ignored

constexpr SgrTable MakeSgrTable(bool mono) {
  SgrTable t{};
  for (auto& e : t) e = {0xFF, 0, 0, 0};  // ignored
  t[0] = {0x00, 0x07, 0, 0};              // light grey on black, no blink
  t[1] = {0xFF, 0x08, 0, 0};              // bright foreground
  t[5] = {0xFF, 0x80, 0, 0};              // blink
  if (!mono) {  // a monochrome adapter knows no colours
    for (int c = 0; c < 8; ++c) {
      t[std::size_t(30 + c)] = {uint8_t(~0x07), 0, 0x07, uint8_t(c)};
      t[std::size_t(40 + c)] = {uint8_t(~0x70), 0, 0x70, uint8_t(c)};
    }
  }
  return t;
}
constexpr SgrTable kSgrColour = MakeSgrTable(false);
constexpr SgrTable kSgrMono = MakeSgrTable(true);

// The table resolved through the colour map in force, so that a parameter
// is attr & keep | set; made again when the map or the adapter changes.
struct ResolvedSgr {
  std::array<uint8_t, kSgrParams + 1> keep, set;
};

const ResolvedSgr& CurrentSgr() {
  static ResolvedSgr resolved;
  static uint32_t resolved_for = 0;  // what it was made for; 0: not yet
  const bool mono = Door.MonoDisplay == -1;
  uint32_t key = 1u << 31 | (mono ? 1u << 30 : 0);
  for (std::size_t c = 0; c < 8; ++c) key |= uint32_t(Door.AnsiColorMap[c] & 0x07) << (3 * c);
  if (key != resolved_for) {
    const SgrTable& table = mono ? kSgrMono : kSgrColour;
    for (std::size_t p = 0; p < table.size(); ++p) {
      const SgrEffect& e = table[p];
      const int colour = Door.AnsiColorMap[e.map_index] & 0x07;
      resolved.keep[p] = e.keep;
      resolved.set[p] = uint8_t(e.set | ((colour | colour << 4) & e.colour_mask));
    }
    resolved_for = key;
  }
  return resolved;
}

// One SGR parameter applied to an attribute.
int ApplySgr(int attr, int param, const ResolvedSgr& sgr) {
  const std::size_t p = std::min(unsigned(param), unsigned(kSgrParams));
  return (attr & sgr.keep[p]) | sgr.set[p];
}

void EscapeByte(uint8_t byte) {
  if (byte != '[') {
    EndSequence();
    OrdinaryByte(byte);
    return;
  }
  OpenCsi();
}

// A byte of ESC[ that CsiBytes does not take itself (parameter digits and
// ";", and the finals "m" and "s", it does): another final byte, or a
// fourth significant digit.
void CsiFinal(uint8_t byte) {
  DriverState& d = Driver;
  d.InsertMode = false;
  switch (byte) {
    case 'H':
    case 'f': {
      StoreParam();
      const int row = Param(0, 1), col = Param(1, 1);
      if (RowInWindow(row) && ColInWindow(col)) {
        ScreenMoveCursor(row, col);
        d.PastRightEdge = false;
      }
      break;
    }
    case 'A':
    case 'B': {
      StoreParam();
      const int n = Param(0, 1);
      const int row = byte == 'A' ? Door.CursorRow - n : Door.CursorRow + n;
      if (RowInWindow(row)) ScreenMoveCursor(row, Door.CursorCol);
      break;
    }
    case 'C':
      StoreParam();
      ScreenMoveCursor(Door.CursorRow, std::min(Door.CursorCol + Param(0, 1), int(Door.WindowRight)));
      break;
    case 'D':
      StoreParam();
      ScreenMoveCursor(Door.CursorRow, std::max(Door.CursorCol - Param(0, 1), int(Door.WindowLeft)));
      break;
    case 'M':
      d.MusicMode = true;  // the sequence stays open until the tune's ^N
      d.Phase = Phase::kMusic;
      return;
    case 'u': ScreenMoveCursor(Door.SavedCursorRow, Door.SavedCursorCol); break;
    case 'J': ScreenClearAndHome(); break;
    case 'K': ScreenClearToWindowRight(); break;
    case 'n': QueueDriverReply(CursorReport()); break;
    case kEscape:
    case kAvatarCommand:
    case kAvatarRepeat: break;  // ends the sequence, discarded
    default:
      // Any other byte, a digit past three significant ones included, ends
      // the sequence and is an ordinary byte.
      EndSequence();
      OrdinaryByte(byte);
      return;
  }
  EndSequence();
}

// The end of a tune: the text collected is played, less a leading mode
// letter (the door's tunes open with "[MF", music in the foreground; a B
// for the background is no note either).
void EndMusic() {
  DriverState& d = Driver;
  d.MusicMode = false;
  const std::string& text = d.MusicText;
  const bool mode_letter =
      !text.empty() && (text[0] == 'F' || text[0] == 'f' || text[0] == 'B' || text[0] == 'b');
  const std::string tune = text.substr(mode_letter ? 1 : 0);
  d.MusicText.clear();
  ScreenSettle();  // as for a bell
  PlayMusicString(tune);
  EndSequence();
}

// ------------------------------------------------------------------ AVATAR

void CommandNothing() {}  // ^V with byte 0: nothing but the end of insert mode
void SetAttribute() { Door.CurrentAttr = int16_t(Param(0, 0) & 0x7F); }
void BlinkOn() { Door.CurrentAttr = int16_t(Door.CurrentAttr | 0x80); }
void CursorUp() {
  if (RowInWindow(Door.CursorRow - 1)) ScreenMoveCursor(Door.CursorRow - 1, Door.CursorCol);
}
void CursorDown() {
  if (RowInWindow(Door.CursorRow + 1)) ScreenMoveCursor(Door.CursorRow + 1, Door.CursorCol);
}
void CursorLeft() {
  ScreenMoveCursor(Door.CursorRow, std::max(Door.CursorCol - 1, int(Door.WindowLeft)));
}
void CursorRight() {
  ScreenMoveCursor(Door.CursorRow, std::min(Door.CursorCol + 1, int(Door.WindowRight)));
}
void ClearToEndOfLine() { ScreenClearToWindowRight(); }
void PositionCursor() {
  if (RowInWindow(Param(0, 0)) && ColInWindow(Param(1, 0))) {
    ScreenMoveCursor(Param(0, 0), Param(1, 0));
    Driver.PastRightEdge = false;
  }
}
void InsertModeOn() { Driver.InsertMode = true; }

// ^V^J / ^V^K: top and left raised to 1, bottom and right lowered to the
// window's; an inverted rectangle is a no-op.
void ScrollRectangle(bool up) {
  const int lines = Param(0, 0);
  const int top = std::max(Param(1, 0), 1), left = std::max(Param(2, 0), 1);
  const int bottom = std::min(Param(3, 0), int(Door.WindowBottom));
  const int right = std::min(Param(4, 0), int(Door.WindowRight));
  if (top > bottom || left > right) return;
  if (up)
    ScreenScrollUp(top, left, bottom, right, lines);
  else
    ScreenScrollDown(top, left, bottom, right, lines);
}
void ScrollUp() { ScrollRectangle(true); }
void ScrollDown() { ScrollRectangle(false); }

// ^V^L / ^V^M: from the cursor to (last row, last column), both lowered to
// the window's bottom and right.
void FillFromCursor(int last_row, int last_col, uint8_t ch) {
  ScreenFill(Door.CursorRow, Door.CursorCol, std::min(last_row, int(Door.WindowBottom)),
             std::min(last_col, int(Door.WindowRight)), ch);
}
void ClearArea() {
  Door.CurrentAttr = int16_t(Param(0, 0) & 0x7F);
  FillFromCursor(Param(1, 0), Param(2, 0), ' ');
}
void FillArea() {
  Door.CurrentAttr = int16_t(Param(0, 0) & 0xFF);
  FillFromCursor(Param(2, 0), Param(3, 0), uint8_t(Param(1, 0)));
  Door.CurrentAttr = int16_t(Door.CurrentAttr & 0x7F);
}
void DeleteChar() { ScreenDeleteCell(); }
// The length; the pattern bytes and the count byte follow.
void StartPattern() {
  Driver.PatternText.clear();
  Driver.PatternCount = 0;
  Driver.PatternBytesLeft = int16_t(Param(0, 0) + 1);
}

// The AVATAR commands that follow ^V: code, argument bytes, what it does,
// and whether insert mode outlives it (only for the two that start
// something). A byte that is no code here is no command.
struct AvatarCommandEntry {
  uint8_t code;
  uint8_t arguments;
  void (*run)();
  bool keeps_insert_mode;
};

constexpr AvatarCommandEntry kAvatarCommands[] = {
    {0, 0, CommandNothing, false},  {1, 1, SetAttribute, false},     {2, 0, BlinkOn, false},
    {3, 0, CursorUp, false},        {4, 0, CursorDown, false},       {5, 0, CursorLeft, false},
    {6, 0, CursorRight, false},     {7, 0, ClearToEndOfLine, false}, {8, 2, PositionCursor, false},
    {9, 0, InsertModeOn, true},     {10, 5, ScrollUp, false},        {11, 5, ScrollDown, false},
    {12, 3, ClearArea, false},      {13, 4, FillArea, false},        {14, 0, DeleteChar, false},
    {25, 1, StartPattern, true},
};

const AvatarCommandEntry* FindAvatarCommand(int code) {
  static constexpr std::array<int8_t, 256> kIndex = [] {
    std::array<int8_t, 256> index{};
    index.fill(-1);
    for (std::size_t i = 0; i < std::size(kAvatarCommands); ++i)
      index[kAvatarCommands[i].code] = int8_t(i);
    return index;
  }();
  if (code < 0 || code > 255 || kIndex[std::size_t(code)] < 0) return nullptr;
  return &kAvatarCommands[std::size_t(kIndex[std::size_t(code)])];
}

// After every ^V command and ^Y: insert mode ends unless the command keeps
// it; a pattern repeat goes on to collect its bytes.
void EndCommand(bool keeps_insert_mode) {
  DriverState& d = Driver;
  if (!keeps_insert_mode) d.InsertMode = false;
  d.AvatarCommand = 0;
  d.ArgsExpected = 0;
  EndSequence();
  if (d.PatternBytesLeft > 0) d.Phase = Phase::kPattern;
}

// A command with all its arguments: it runs, and the sequence ends.
void RunCommand(const AvatarCommandEntry& command) {
  command.run();
  EndCommand(command.keeps_insert_mode);
}

void CommandByte(uint8_t byte) {
  DriverState& d = Driver;
  const AvatarCommandEntry* command = FindAvatarCommand(byte);
  if (!command) {  // no command: the ^V is dropped
    EndSequence();
    OrdinaryByte(byte);
    return;
  }
  d.AvatarCommand = byte;
  d.ArgsExpected = command->arguments;
  if (d.ArgsExpected == 0) {
    RunCommand(*command);
    return;
  }
  StartCollecting();
  d.Phase = Phase::kArguments;
}

void ArgumentByte(uint8_t byte) {
  TakeArgument(byte);
  if (--Driver.ArgsExpected > 0) return;
  RunCommand(*FindAvatarCommand(Driver.AvatarCommand));
}

// A command with arguments whose bytes all follow its code at bytes[at]:
// run at once, as the argument phase would run it after the last of them,
// without a round of ParseBytes for each byte; the index after the last.
std::size_t RunWholeCommand(const AvatarCommandEntry& command, const uint8_t* bytes, std::size_t at) {
  Driver.AvatarCommand = bytes[at++];
  StartCollecting();
  for (int k = 0; k < command.arguments; ++k) TakeArgument(bytes[at++]);
  Driver.ArgsExpected = 0;
  RunCommand(command);
  return at;
}

// ^Y's character and count: the run is drawn and the sequence ends.
void Repeat(uint8_t character, std::size_t times) {
  ScreenRepeat(character, times);
  Driver.RepeatArgsPending = false;
  EndCommand(false);
}

void RepeatArgumentByte(uint8_t byte) {
  TakeArgument(byte);
  if (--Driver.ArgsExpected > 0) return;
  Repeat(uint8_t(Param(0, 0)), std::size_t(Param(1, 0)));
}

// Pattern bytes (as many of them as there are) and then the count byte;
// the pattern is drawn when the count has come.
std::size_t PatternBytes(const uint8_t* bytes, std::size_t count) {
  DriverState& d = Driver;
  std::size_t taken = 0;
  if (d.PatternBytesLeft > 1) {
    taken = std::min(count, std::size_t(d.PatternBytesLeft - 1));
    d.PatternText.append(reinterpret_cast<const char*>(bytes), taken);
    d.PatternBytesLeft = int16_t(d.PatternBytesLeft - taken);
  }
  if (taken == count) return taken;
  d.PatternCount = bytes[taken++];
  d.PatternBytesLeft = 0;
  // Drawn as runs of whole copies of the pattern, one after the other as
  // the copies would be drawn singly.
  const std::string& pattern = d.PatternText;
  if (!pattern.empty()) {
    std::array<uint8_t, 1024> copies;
    const std::size_t per_run =  // a pattern is at most 256 bytes
        std::min(copies.size() / pattern.size(), std::size_t(d.PatternCount));
    for (std::size_t k = 0; k < per_run; ++k)
      std::memcpy(copies.data() + k * pattern.size(), pattern.data(), pattern.size());
    for (std::size_t left = std::size_t(d.PatternCount); left > 0;) {
      const std::size_t n = std::min(left, per_run);
      ScreenDraw(copies.data(), n * pattern.size());
      left -= n;
    }
  }
  d.PatternCount = 0;
  d.PatternText.clear();
  d.Phase = Phase::kGround;
  return taken;
}

// Music text up to the ^N that ends it (kept up to kMaxMusic bytes).
std::size_t MusicBytes(const uint8_t* bytes, std::size_t count) {
  const void* end = std::memchr(bytes, kMusicEnd, count);
  const std::size_t taken = end ? std::size_t(static_cast<const uint8_t*>(end) - bytes) : count;
  std::string& text = Driver.MusicText;
  text.append(reinterpret_cast<const char*>(bytes), std::min(taken, kMaxMusic - text.size()));
  return taken;
}

// Where a step of the parser leaves it: the next byte, and whether
// ParseBytes returns there.
struct CsiStep {
  std::size_t next;
  bool stop;
};

// The parameters and final byte of ESC[ from bytes[i] on. Digits and ";"
// are taken as StoreParam and the digit rule of CsiFinal take them, kept in
// registers, and each complete parameter is applied to an attribute as an
// SGR would apply it, so a final "m" only stores the result. `fresh`: the
// ESC[ was just read from ground and its opening not stored; the state is
// stored only if the sequence stays open or ends in another final.
[[gnu::always_inline]] inline CsiStep CsiBytes(const uint8_t* bytes, std::size_t i, std::size_t count,
                                               bool fresh, const ResolvedSgr*& sgr) {
  DriverState& d = Driver;
  if (!sgr) sgr = &CurrentSgr();
  int value = 0, stored = 0;
  bool pending = false;
  int attr = Door.CurrentAttr;
  if (!fresh) {
    value = d.ParamValue;
    stored = d.ParamCount;
    pending = d.ParamPending;
    for (int k = 0; k < stored; ++k) attr = ApplySgr(attr, d.Params[std::size_t(k)], *sgr);
  }
  auto store = [&] {
    if (KeepParam(stored, value)) attr = ApplySgr(attr, value, *sgr);
    value = 0;
    pending = false;
  };
  std::size_t at = i;
  // Fields of one or two digits (every SGR of art) a field at a time, the
  // byte after each telling whether another follows; the byte loop below
  // takes whatever is left (a longer field, an empty one, the final).
  if (!pending) {
    while (count - at >= 3) {
      const unsigned d0 = unsigned(bytes[at]) - '0', d1 = unsigned(bytes[at + 1]) - '0';
      if (d0 > 9) break;
      const bool two = d1 <= 9;
      const uint8_t after = bytes[at + (two ? 2 : 1)];
      value = two ? int(d0 * 10 + d1) : int(d0);
      pending = true;
      at += two ? 2 : 1;
      if (after != ';') break;
      store();
      ++at;
    }
  }
  for (; at < count; ++at) {
    const uint8_t b = bytes[at];
    const unsigned digit = unsigned(b) - '0';
    if (digit <= 9) {
      if (value >= 100) break;  // a fourth significant digit: CsiFinal's
      value = value * 10 + int(digit);
      pending = true;
    } else if (b == ';') {
      if (pending) store();
    } else {
      break;
    }
  }
  if (at > i) d.InsertMode = false;
  // The two commonest finals are taken here, the parameters in registers:
  // SGR (ESC[m is ESC[0m), and the cursor saved (ANSImation saves it
  // before every run).
  if (at < count && (bytes[at] == 'm' || bytes[at] == 's')) {
    if (pending) store();
    if (bytes[at] == 'm') {
      Door.CurrentAttr = stored == 0 ? int16_t(7) : int16_t(attr & 0xFF);
    } else {
      Door.SavedCursorCol = Door.CursorCol;
      Door.SavedCursorRow = Door.CursorRow;
    }
    d.ParamValue = 0;
    d.ParamPending = false;
    d.ParamCount = int16_t(stored);
    d.InsertMode = false;
    if (!fresh) EndSequence();
    return {at + 1, false};
  }
  if (fresh) OpenCsi();
  d.ParamValue = int16_t(value);
  d.ParamCount = int16_t(stored);
  d.ParamPending = pending;
  if (at == count) return {at, true};
  // A byte that reaches beyond the screen ends the stretch before it,
  // unless it is the stretch's first.
  const uint8_t byte = bytes[at];
  const bool out = byte == 'n' || byte == kBell;
  if (out && at > 0) return {at, true};
  CsiFinal(byte);
  return {at + 1, out};
}

// ParseBytes without the screen's settling at its end.
std::size_t ParseStretch(const uint8_t* bytes, std::size_t count) {
  DriverState& d = Driver;
  std::size_t i = 0;
  const ResolvedSgr* sgr = nullptr;  // looked up at the first sequence
  // A byte that reaches beyond the screen: taken alone when it comes first,
  // otherwise left for the next call.
  auto reaches_out = [&i]() { return i > 0; };
  while (i < count) {
    switch (d.Phase) {
      case Phase::kGround: {
      ground:
        // A run of text, then the control byte that ends it. ESC "[" goes
        // straight on into the sequence, the common opening of one.
        if (!d.InsertMode) {
          const std::size_t end = TextRunEnd(bytes, i, count);
          if (end > i) {
            ScreenDraw(bytes + i, end - i);
            i = end;
            if (i == count) return i;
          }
        }
        const uint8_t byte = bytes[i];
        if (byte == kEscape) {
          if (count - i > 1 && bytes[i + 1] == '[') {
            const CsiStep step = CsiBytes(bytes, i + 2, count, true, sgr);
            i = step.next;
            if (step.stop) return i;
            if (d.Phase == Phase::kGround && i < count) goto ground;
            continue;
          }
          ++i;
          OrdinaryByte(byte);
          continue;
        }
        if (byte == kAvatarCommand) {  // straight on to the command byte
          ++i;
          OpenAvatarCommand();
          if (i == count) return i;
          goto avatar_command;
        }
        if (byte == kBell && reaches_out()) return i;
        ++i;
        OrdinaryByte(byte);
        if (byte == kBell) return i;
        continue;
      }
      case Phase::kCsi: {
        const CsiStep step = CsiBytes(bytes, i, count, false, sgr);
        i = step.next;
        if (step.stop) return i;
        continue;
      }
      case Phase::kEscape: {
        const uint8_t byte = bytes[i];
        if (byte == kBell && reaches_out()) return i;
        ++i;
        EscapeByte(byte);
        if (byte == kBell) return i;
        continue;
      }
      case Phase::kMusic: {
        i += MusicBytes(bytes + i, count - i);
        if (i == count) return i;
        if (reaches_out()) return i;
        ++i;
        EndMusic();
        return i;
      }
      case Phase::kPattern: i += PatternBytes(bytes + i, count - i); continue;
      case Phase::kCommand: {
      avatar_command:
        // A command whose arguments are all here runs at once.
        const AvatarCommandEntry* command = FindAvatarCommand(bytes[i]);
        if (command && command->arguments > 0 && count - i > command->arguments)
          i = RunWholeCommand(*command, bytes, i);
        else
          CommandByte(bytes[i++]);
        if (d.Phase == Phase::kGround && i < count) goto ground;
        continue;
      }
      case Phase::kArguments: ArgumentByte(bytes[i++]); continue;
      case Phase::kRepeatArgs: {
        if (d.ArgsExpected == 2 && count - i >= 2) {  // character and count both here
          TakeArgument(bytes[i]);
          TakeArgument(bytes[i + 1]);
          i += 2;
          d.ArgsExpected = 0;
          Repeat(bytes[i - 2], bytes[i - 1]);
          continue;
        }
        RepeatArgumentByte(bytes[i++]);
        continue;
      }
    }
  }
  return count;
}

}  // namespace

std::size_t ParseBytes(const uint8_t* bytes, std::size_t count) {
  const std::size_t taken = ParseStretch(bytes, count);
  ScreenSettle();  // video memory as it lies again, for whoever reads it next
  return taken;
}

int AvatarCommandArguments(int command) {
  const AvatarCommandEntry* entry = FindAvatarCommand(command);
  return entry ? entry->arguments : 0;
}

}  // namespace vantra
