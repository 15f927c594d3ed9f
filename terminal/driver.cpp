// The local ANSI/AVATAR interpreter: every byte the door sends is drawn here
// into text-mode video memory, as an ANSI terminal and an AVATAR terminal
// would show it (both at once, whatever the caller's emulation), so the
// sysop sees what the caller sees without any console driver.
//
// All state lives in the two records: the screen model (cursor, window,
// attribute, saved cursor) in Door, the parser in Driver. Nothing is reset
// between calls, so a sequence cut between two output calls or two chunks of
// a file reads as one piece.
//
// The parser's phase is derived from Driver's fields on every byte (one
// enum, one switch); each phase has its own handler, and every path that
// hands a byte back to "ordinary" goes through OrdinaryByte.
//
// Deliberate choices beyond the protocol itself:
// - Every cell write goes through the bounds-checked PutCell, and every loop
//   over cells is clipped to the 80x25 screen, so no coordinate a stream can
//   produce writes outside video memory.
// - A ^V^J/^V^K rectangle whose top lies below its bottom or whose left lies
//   right of its right (after the clamping) does nothing.
// - An ANSI music string is capped at kMaxMusic bytes; the rest of an
//   unterminated "tune" is dropped rather than held without bound.
#include "terminal/driver.h"

#include <algorithm>
#include <string>

#include "platform/music_player.h"
#include "platform/platform.h"
#include "platform/video.h"
#include "session/door_state.h"
#include "session/serial.h"
#include "session/text.h"

namespace vantra {

namespace {

constexpr uint8_t kBell = 7, kBackspace = 8, kTab = 9, kLineFeed = 10, kFormFeed = 12, kReturn = 13,
                  kMusicEnd = 14, kAvatarCommand = 22, kAvatarRepeat = 25, kEscape = 27;
constexpr int16_t kKindEscape = 1, kKindAvatar = 2;
constexpr std::size_t kMaxMusic = 65536;

// Where the parser stands, read off Driver's fields.
enum class Phase {
  kPattern,     // ^V^Y: pattern bytes, then the count byte
  kMusic,       // ESC[M ... ^N: music being collected
  kGround,      // normal
  kEscape,      // ESC seen, "[" awaited
  kRepeatArgs,  // ^Y seen: character and count
  kCommand,     // ^V seen: the command byte
  kCsi,         // ESC[ seen: parameters and the final byte
  kArguments,   // ^V command: its argument bytes
};

Phase CurrentPhase() {
  const DriverState& d = Driver;
  if (d.PatternBytesLeft > 0) return Phase::kPattern;
  if (d.MusicMode) return Phase::kMusic;
  if (d.SeqState == 0) return Phase::kGround;
  if (d.SeqState == 1) {
    if (d.RepeatArgsPending) return Phase::kRepeatArgs;
    return d.SeqKind == kKindAvatar ? Phase::kCommand : Phase::kEscape;
  }
  return d.SeqKind == kKindEscape ? Phase::kCsi : Phase::kArguments;
}

uint8_t Attr() {
  return uint8_t(Door.CurrentAttr);
}

bool RowInWindow(int row) {
  return row >= Door.WindowTop && row <= Door.WindowBottom;
}
bool ColInWindow(int col) {
  return col >= Door.WindowLeft && col <= Door.WindowRight;
}

void MoveCursor(int row, int col) {
  Door.CursorRow = int16_t(row);
  Door.CursorCol = int16_t(col);
  PlaceLocalCursor();
}

void ScrollWindowUp() {
  ScrollAreaUp(Door.WindowTop, Door.WindowLeft, Door.WindowBottom, Door.WindowRight, 1);
}

// The cell after a drawn character: wrap at the window's right edge, scroll
// at its bottom, so the cursor always ends inside the window.
void AdvanceCursor() {
  if (++Door.CursorCol > Door.WindowRight) {
    Door.CursorCol = Door.WindowLeft;
    ++Door.CursorRow;
  }
  if (Door.CursorRow > Door.WindowBottom) {
    Door.CursorRow = Door.WindowBottom;
    ScrollWindowUp();
  }
  PlaceLocalCursor();
}

// Overwrite the cell at the cursor and advance: the ordinary path of every
// printable byte, and of ^Y and pattern repeats (which never insert).
// A cell inside the screen with the next one still inside the window is
// written in place, the cursor moved and video memory marked changed once;
// the rest (wrap, scroll, a cursor off the screen) goes the general way.
void DrawChar(uint8_t ch) {
  const int row = Door.CursorRow, col = Door.CursorCol;
  if (col < Door.WindowRight && row <= Door.WindowBottom && row >= 1 && col >= 1 &&
      row <= VideoRam::kRows && col < VideoRam::kColumns) {
    VideoRam& v = Video();
    uint8_t* cell = &v.bytes[std::size_t(row - 1) * VideoRam::kRowBytes + std::size_t(col - 1) * 2];
    cell[0] = ch;
    cell[1] = Attr();
    Door.CursorCol = int16_t(col + 1);
    v.cursor_row = int16_t(row);
    v.cursor_col = int16_t(col + 1);
    ++v.generation;
    return;
  }
  PutCell(row, col, ch, Attr());
  AdvanceCursor();
}

// How many cells from the cursor on DrawChar would write in place, one
// after the other: inside the screen, each with the next still in the window.
int CellsInPlace() {
  const int row = Door.CursorRow, col = Door.CursorCol;
  if (row < 1 || col < 1 || row > Door.WindowBottom || row > VideoRam::kRows) return 0;
  return std::max(0, std::min<int>(Door.WindowRight, VideoRam::kColumns) - col);
}

// DrawChar for each of the characters (one character `count` times when
// `chars` is null), with the in-place stretches written in one go.
void DrawChars(const uint8_t* chars, uint8_t ch, int count) {
  while (count > 0) {
    const int k = std::min(count, CellsInPlace());
    if (k == 0) {
      DrawChar(chars ? *chars++ : ch);
      --count;
      continue;
    }
    VideoRam& v = Video();
    const int row = Door.CursorRow, col = Door.CursorCol;
    uint8_t* cell = &v.bytes[std::size_t(row - 1) * VideoRam::kRowBytes + std::size_t(col - 1) * 2];
    const uint8_t attr = Attr();
    for (int i = 0; i < k; ++i) {
      cell[2 * i] = chars ? chars[i] : ch;
      cell[2 * i + 1] = attr;
    }
    if (chars) chars += k;
    count -= k;
    Door.CursorCol = int16_t(col + k);
    v.cursor_row = int16_t(row);
    v.cursor_col = int16_t(col + k);
    v.generation += uint32_t(k);
  }
}

// Insert mode: columns CursorCol..79 of the cursor's row move one cell to the
// right (column 80's character is lost); moved characters take CurrentAttr.
void OpenCellAtCursor() {
  const int row = Door.CursorRow;
  const int first = std::max<int>(Door.CursorCol, 1);
  for (int c = VideoRam::kColumns - 1; c >= first; --c)
    PutCell(row, c + 1, CellChar(row, c), Attr());
}

// Spaces in CurrentAttr over rows r0..r1, columns c0..c1 (inclusive),
// clipped to the screen; nothing when the rectangle is empty.
void FillCells(int r0, int c0, int r1, int c1, uint8_t ch) {
  r0 = std::max(r0, 1);
  c0 = std::max(c0, 1);
  r1 = std::min(r1, int(VideoRam::kRows));
  c1 = std::min(c1, int(VideoRam::kColumns));
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) PutCell(r, c, ch, Attr());
}

void ClearToWindowRight() {
  FillCells(Door.CursorRow, Door.CursorCol, Door.CursorRow, Door.WindowRight, ' ');
}

void HomeAfterClear() {
  ClearLocalWindow();
  MoveCursor(Door.WindowTop, Door.WindowLeft);
}

void EndSequence() {
  Driver.SeqState = 0;
  Driver.SeqKind = 0;
}

// A parameter or argument byte goes into the next of the five slots; any
// beyond the fifth is read and thrown away.
void StoreParam() {
  DriverState& d = Driver;
  if (!d.ParamPending) return;
  if (d.ParamCount < int16_t(d.Params.size())) d.Params[std::size_t(d.ParamCount++)] = d.ParamValue;
  d.ParamValue = 0;
  d.ParamPending = false;
}

void TakeArgument(uint8_t byte) {
  Driver.ParamValue = byte;
  Driver.ParamPending = true;
  StoreParam();
}

int Param(int index, int fallback) {
  return Driver.ParamCount > index ? Driver.Params[std::size_t(index)] : fallback;
}

// ---------------------------------------------------------------- ordinary

void OrdinaryByte(uint8_t byte) {
  DriverState& d = Driver;
  switch (byte) {
    case kFormFeed:
      HomeAfterClear();
      d.InsertMode = false;
      return;
    case kEscape:
      d.SeqState = 1;
      d.SeqKind = kKindEscape;
      return;
    case kAvatarCommand:
      d.SeqState = 1;
      d.SeqKind = kKindAvatar;
      return;
    case kAvatarRepeat:
      d.SeqState = 1;
      d.RepeatArgsPending = true;
      d.ArgsExpected = 2;
      d.ParamCount = 0;
      return;
    case kReturn: MoveCursor(Door.CursorRow, Door.WindowLeft); return;
    case kLineFeed:
      if (++Door.CursorRow > Door.WindowBottom) {
        Door.CursorRow = Door.WindowBottom;
        ScrollWindowUp();
      }
      PlaceLocalCursor();
      return;
    case kBackspace:
      MoveCursor(Door.CursorRow, std::max(Door.CursorCol - 1, int(Door.WindowLeft)));
      return;
    case kTab:
      // The next multiple of 8 past the column, at most the screen's last
      // column whatever the window.
      MoveCursor(Door.CursorRow, std::min((Door.CursorCol / 8) * 8 + 8, int(VideoRam::kColumns)));
      return;
    case kBell: CurrentPlatform().Tone(3150, 1.3 * 1000 / 18.2); return;
    default:
      if (d.InsertMode) OpenCellAtCursor();
      DrawChar(byte);
      return;
  }
}

// -------------------------------------------------------------------- ANSI

void ApplyColorParam(int p) {
  int attr = Door.CurrentAttr;
  const bool mono = Door.MonoDisplay == -1;
  if (p == 0) {
    attr = 7;
  } else if (p == 1) {
    attr |= 0x08;
  } else if (p == 5) {
    attr |= 0x80;
  } else if (p >= 30 && p <= 37 && !mono) {
    attr = (attr & ~0x07) | (Door.AnsiColorMap[std::size_t(p - 30)] & 0x07);
  } else if (p >= 40 && p <= 47 && !mono) {
    attr = (attr & ~0x70) | ((Door.AnsiColorMap[std::size_t(p - 40)] & 0x07) << 4);
  }
  Door.CurrentAttr = int16_t(attr & 0xFF);
}

void SelectGraphicRendition() {
  StoreParam();
  if (Driver.ParamCount == 0) {
    ApplyColorParam(0);
    return;
  }
  for (int i = 0; i < Driver.ParamCount; ++i) ApplyColorParam(Driver.Params[std::size_t(i)]);
}

void EscapeByte(uint8_t byte) {
  if (byte != '[') {
    EndSequence();
    OrdinaryByte(byte);
    return;
  }
  Driver.SeqState = 2;
  Driver.ParamValue = 0;
  Driver.ParamCount = 0;
  Driver.ParamPending = false;
}

void CsiByte(uint8_t byte) {
  DriverState& d = Driver;
  d.InsertMode = false;
  if (byte >= '0' && byte <= '9') {
    if (d.ParamValue < 100) {
      d.ParamValue = int16_t(d.ParamValue * 10 + (byte - '0'));
      d.ParamPending = true;
    } else {
      EndSequence();  // a fourth significant digit ends the sequence and is drawn
      OrdinaryByte(byte);
    }
    return;
  }
  switch (byte) {
    case ';': StoreParam(); return;
    case 'H':
    case 'f': {
      StoreParam();
      const int row = Param(0, 1), col = Param(1, 1);
      if (RowInWindow(row) && ColInWindow(col)) MoveCursor(row, col);
      break;
    }
    case 'A':
    case 'B': {
      StoreParam();
      const int n = Param(0, 1);
      const int row = byte == 'A' ? Door.CursorRow - n : Door.CursorRow + n;
      if (RowInWindow(row)) MoveCursor(row, Door.CursorCol);
      break;
    }
    case 'C':
      StoreParam();
      MoveCursor(Door.CursorRow, std::min(Door.CursorCol + Param(0, 1), int(Door.WindowRight)));
      break;
    case 'D':
      StoreParam();
      MoveCursor(Door.CursorRow, std::max(Door.CursorCol - Param(0, 1), int(Door.WindowLeft)));
      break;
    case 'M':
      d.MusicMode = true;  // the sequence stays open until the tune's ^N
      return;
    case 's':
      Door.SavedCursorCol = Door.CursorCol;
      Door.SavedCursorRow = Door.CursorRow;
      break;
    case 'u': MoveCursor(Door.SavedCursorRow, Door.SavedCursorCol); break;
    case 'J': HomeAfterClear(); break;
    case 'K': ClearToWindowRight(); break;
    case 'm': SelectGraphicRendition(); break;
    case 'n': SendCursorReport(); break;
    case kEscape:
    case kAvatarCommand:
    case kAvatarRepeat: break;  // ends the sequence, discarded
    default:
      EndSequence();
      OrdinaryByte(byte);
      return;
  }
  EndSequence();
}

void MusicByte(uint8_t byte) {
  DriverState& d = Driver;
  if (byte != kMusicEnd) {
    if (d.MusicText.size() < kMaxMusic) d.MusicText.push_back(char(byte));
    return;
  }
  d.MusicMode = false;
  // The door's tunes open with "[MF" (music in the foreground); that letter,
  // or a B for the background, is no note.
  const std::string& text = d.MusicText;
  const bool mode_letter =
      !text.empty() && (text[0] == 'F' || text[0] == 'f' || text[0] == 'B' || text[0] == 'b');
  const std::string tune = text.substr(mode_letter ? 1 : 0);
  d.MusicText.clear();
  PlayMusicString(tune);
  EndSequence();
}

// ------------------------------------------------------------------ AVATAR


// After every ^V command and ^Y: insert mode ends, except for the two
// commands that start something (^V^I insert, ^V^Y pattern).
void EndCommand() {
  DriverState& d = Driver;
  if (d.AvatarCommand != 9 && d.AvatarCommand != 25) d.InsertMode = false;
  d.AvatarCommand = 0;
  d.ArgsExpected = 0;
  EndSequence();
}

// ^V^J / ^V^K: top and left raised to 1, bottom and right lowered to the
// window's; an inverted rectangle is a no-op.
void ScrollRectangle(bool up) {
  const int lines = Param(0, 0);
  const int top = std::max(Param(1, 0), 1), left = std::max(Param(2, 0), 1);
  const int bottom = std::min(Param(3, 0), int(Door.WindowBottom));
  const int right = std::min(Param(4, 0), int(Door.WindowRight));
  if (top > bottom || left > right) return;
  if (up)
    ScrollAreaUp(int16_t(top), int16_t(left), int16_t(bottom), int16_t(right), int16_t(lines));
  else
    ScrollAreaDown(int16_t(top), int16_t(left), int16_t(bottom), int16_t(right), int16_t(lines));
}

// ^V^L / ^V^M: from the cursor to (last row, last column), both lowered to
// the window's bottom and right.
void FillFromCursor(int last_row, int last_col, uint8_t ch) {
  FillCells(Door.CursorRow, Door.CursorCol, std::min(last_row, int(Door.WindowBottom)),
            std::min(last_col, int(Door.WindowRight)), ch);
}

void DeleteCharAtCursor() {
  const int row = Door.CursorRow;
  for (int c = std::max<int>(Door.CursorCol, 1); c < VideoRam::kColumns; ++c)
    PutCell(row, c, CellChar(row, c + 1), CellAttr(row, c + 1));
  PutCell(row, VideoRam::kColumns, ' ', Attr());
}

void RunCommand() {
  const int row = Door.CursorRow, col = Door.CursorCol;
  switch (Driver.AvatarCommand) {
    case 1: Door.CurrentAttr = int16_t(Param(0, 0) & 0x7F); break;
    case 2: Door.CurrentAttr = int16_t(Door.CurrentAttr | 0x80); break;
    case 3:
      if (RowInWindow(row - 1)) MoveCursor(row - 1, col);
      break;
    case 4:
      if (RowInWindow(row + 1)) MoveCursor(row + 1, col);
      break;
    case 5: MoveCursor(row, std::max(col - 1, int(Door.WindowLeft))); break;
    case 6: MoveCursor(row, std::min(col + 1, int(Door.WindowRight))); break;
    case 7: ClearToWindowRight(); break;
    case 8:
      if (RowInWindow(Param(0, 0)) && ColInWindow(Param(1, 0)))
        MoveCursor(Param(0, 0), Param(1, 0));
      break;
    case 9: Driver.InsertMode = true; break;
    case 10: ScrollRectangle(true); break;
    case 11: ScrollRectangle(false); break;
    case 12:
      Door.CurrentAttr = int16_t(Param(0, 0) & 0x7F);
      FillFromCursor(Param(1, 0), Param(2, 0), ' ');
      break;
    case 13:
      Door.CurrentAttr = int16_t(Param(0, 0) & 0xFF);
      FillFromCursor(Param(2, 0), Param(3, 0), uint8_t(Param(1, 0)));
      Door.CurrentAttr = int16_t(Door.CurrentAttr & 0x7F);
      break;
    case 14: DeleteCharAtCursor(); break;
    case 25:
      Driver.PatternText.clear();
      Driver.PatternCount = 0;
      Driver.PatternBytesLeft = int16_t(Param(0, 0) + 1);
      break;
    default: break;  // ^V with byte 0: nothing but the end of insert mode
  }
}

void CommandByte(uint8_t byte) {
  DriverState& d = Driver;
  if (byte > 14 && byte != 25) {  // no command: the ^V is dropped
    EndSequence();
    OrdinaryByte(byte);
    return;
  }
  d.AvatarCommand = byte;
  d.ArgsExpected = int16_t(AvatarArgumentCount(byte));
  if (d.ArgsExpected == 0) {
    RunCommand();
    EndCommand();
    return;
  }
  d.SeqState = 2;
  d.ParamValue = 0;
  d.ParamCount = 0;
  d.ParamPending = false;
}

void ArgumentByte(uint8_t byte) {
  TakeArgument(byte);
  if (--Driver.ArgsExpected > 0) return;
  RunCommand();
  EndCommand();
}

void RepeatArgumentByte(uint8_t byte) {
  TakeArgument(byte);
  if (--Driver.ArgsExpected > 0) return;
  const uint8_t ch = uint8_t(Param(0, 0));
  DrawChars(nullptr, ch, Param(1, 0));
  Driver.RepeatArgsPending = false;
  EndCommand();
}

void PatternByte(uint8_t byte) {
  DriverState& d = Driver;
  if (d.PatternBytesLeft > 1)
    d.PatternText.push_back(char(byte));
  else
    d.PatternCount = byte;
  if (--d.PatternBytesLeft > 0) return;
  const auto* text = reinterpret_cast<const uint8_t*>(d.PatternText.data());
  for (int i = 0; i < d.PatternCount; ++i) DrawChars(text, 0, int(d.PatternText.size()));
  d.PatternCount = 0;
  d.PatternText.clear();
}

}  // namespace

void AnsiAvatarDriver(uint8_t byte) {
  // The ordinary path first: a byte above every control code the ground
  // phase acts on, no sequence open, insert mode off.
  const DriverState& d = Driver;
  if (byte > kEscape && d.SeqState == 0 && d.PatternBytesLeft <= 0 && !d.MusicMode &&
      !d.InsertMode) {
    Driver.SeqKind = 0;
    DrawChar(byte);
    return;
  }
  switch (CurrentPhase()) {
    case Phase::kGround:
      Driver.SeqKind = 0;
      OrdinaryByte(byte);
      return;
    case Phase::kPattern: PatternByte(byte); return;
    case Phase::kMusic: MusicByte(byte); return;
    case Phase::kEscape: EscapeByte(byte); return;
    case Phase::kRepeatArgs: RepeatArgumentByte(byte); return;
    case Phase::kCommand: CommandByte(byte); return;
    case Phase::kCsi: CsiByte(byte); return;
    case Phase::kArguments: ArgumentByte(byte); return;
  }
}

std::size_t AnsiAvatarDriverBytes(const uint8_t* bytes, std::size_t count) {
  DriverState& d = Driver;
  std::size_t i = 0;
  while (i < count) {
    const uint8_t byte = bytes[i];
    if (d.PatternBytesLeft <= 0 && !d.MusicMode) {
      if (byte > kEscape && d.SeqState == 0 && !d.InsertMode) {
        // A run of text: what the ordinary path draws byte by byte.
        std::size_t end = i + 1;
        while (end < count && bytes[end] > kEscape) ++end;
        d.SeqKind = 0;
        DrawChars(bytes + i, 0, int(end - i));
        i = end;
        continue;
      }
      if (byte == kEscape && d.SeqState == 0 && !d.RepeatArgsPending && i + 1 < count &&
          bytes[i + 1] == '[') {
        // ESC [ as the ordinary path and EscapeByte take it.
        d.SeqState = 2;
        d.SeqKind = kKindEscape;
        d.ParamValue = 0;
        d.ParamCount = 0;
        d.ParamPending = false;
        i += 2;
        continue;
      }
      if (d.SeqState != 0 && d.SeqState != 1 && d.SeqKind == kKindEscape) {
        // Parameters of ESC[ and its final m as CsiByte takes them;
        // anything else (another final byte, a digit beyond 999) goes the
        // general way below.
        std::size_t at = i;
        for (; at < count; ++at) {
          const uint8_t b = bytes[at];
          if (b >= '0' && b <= '9' && d.ParamValue < 100) {
            d.ParamValue = int16_t(d.ParamValue * 10 + (b - '0'));
            d.ParamPending = true;
          } else if (b == ';') {
            StoreParam();
          } else {
            if (b == 'm') {
              SelectGraphicRendition();
              EndSequence();
              ++at;
            }
            break;
          }
        }
        if (at > i) {
          d.InsertMode = false;
          i = at;
          continue;
        }
      }
    }
    if (byte == kBell || byte == kMusicEnd || byte == 'n') {
      if (i > 0) return i;
      AnsiAvatarDriver(byte);
      return 1;
    }
    AnsiAvatarDriver(byte);
    ++i;
  }
  return count;
}

// ---------------------------------------------------------- screen set-up

void InitLocalScreen() {
  SetTextWindow(1, 1, 80, 25);
  Door.CurrentAttr = 7;
  Door.SavedCursorCol = Door.WindowLeft;
  Door.SavedCursorRow = Door.WindowTop;
  Door.AnsiColorMap = {0, 4, 2, 6, 1, 5, 3, 7};
  const bool mono = Video().video_mode == 7;
  Door.VideoSegment = int16_t(mono ? 0xB000 : 0xB800);
  Door.MonoDisplay = int16_t(mono ? -1 : 0);
}

void SetTextWindow(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Door.WindowLeft = left;
  Door.WindowTop = top;
  Door.WindowRight = right;
  Door.WindowBottom = bottom;
  MoveCursor(top, left);
}

int16_t GetVideoSegment() {
  return Door.VideoSegment;
}

void PlaceLocalCursor() {
  VideoRam& v = Video();
  v.cursor_row = Door.CursorRow;
  v.cursor_col = Door.CursorCol;
  ++v.generation;
}

void ClearLocalWindow() {
  ScrollAreaUp(Door.WindowTop, Door.WindowLeft, Door.WindowBottom, Door.WindowRight, 0);
}

void ScrollAreaUp(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines) {
  BiosScrollUp(top - 1, left - 1, bottom - 1, right - 1, lines, Attr());
}

void ScrollAreaDown(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines) {
  BiosScrollDown(top - 1, left - 1, bottom - 1, right - 1, lines, Attr());
}

void SendCursorReport() {
  auto append_two_digits = [](std::string& s, int v) {
    if (v >= 0 && v < 10) s += '0';
    s += DecimalText(v);
  };
  std::string report = "\x1b[";
  append_two_digits(report, Door.CursorRow);
  report += ';';
  append_two_digits(report, Door.CursorCol);
  report += 'R';
  ComWriteString(report);
}

uint8_t LocalScreenChar(int16_t row, int16_t col) {
  return CellChar(row, col);
}

int AvatarArgumentCount(int command) {
  switch (command) {
    case 1: return 1;
    case 8: return 2;
    case 10:
    case 11: return 5;
    case 12: return 3;
    case 13: return 4;
    case 25: return 1;  // the length; the pattern and its count follow
    default: return 0;
  }
}

}  // namespace vantra
