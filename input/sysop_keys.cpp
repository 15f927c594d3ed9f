// The sysop's keys, checked on every round of every input loop: F7 ends the
// session, F8 shells out, F9 hangs up, F10 opens the chat, Ctrl with the
// arrow keys gives or takes a minute and raises or lowers the security
// level. The minute tick runs first, so the clock only moves while the door
// polls for input.
//
// The adjustment keys wrap inside 1..999 and step by one outside it, as a
// drop file may give any value; at the edge of the field's type they stop
// instead of overflowing, since a time left that wrapped to -32768 would end
// the session at the next tick.
#include "input/sysop_keys.h"

#include <cstdint>
#include <limits>

#include "input/chat.h"
#include "input/minute_tick.h"
#include "platform/platform.h"
#include "platform/scan_codes.h"
#include "session/clock.h"
#include "session/door_state.h"
#include "session/exit.h"
#include "session/serial.h"
#include "terminal/cursor.h"
#include "terminal/driver.h"
#include "terminal/output.h"
#include "terminal/screen_save.h"
#include "terminal/status_line.h"
#include "terminal/video_rect.h"

namespace vantra {

namespace {

// Cells 0 to 2000: room for the whole 80x25 screen.
constexpr std::size_t kScreenCells = 2001;

using scan::kCtrlDown, scan::kCtrlLeft, scan::kCtrlRight, scan::kCtrlUp, scan::kF10, scan::kF7,
    scan::kF8, scan::kF9;

void Chat() {
  int16_t row = Door.CursorRow, col = Door.CursorCol;
  CellBuffer screen(kScreenCells);
  GetANSIScreen(screen, 1, 1, 23, 80);
  SysopChat();
  PutANSIScreen(screen, 1, 1, 23, 80, "Y");
  PositionCursor(row, col);
}

[[noreturn]] void HangUp() {
  CurrentPlatform().ConsoleClear();
  if (Door.ComPort != 0) ComSetDTR(0);
  ExitDoorAndEnd(kExitSysopHangup);
}

void AddMinute() {
  if (Door.TimeLeft == 999 || Door.TimeLeft == std::numeric_limits<int16_t>::max()) return;
  ++Door.TimeLeft;
  Door.MinuteMark = ClockSecondsRounded();
}

void TakeMinute() {
  if (Door.TimeLeft == 1 || Door.TimeLeft == std::numeric_limits<int16_t>::min()) return;
  --Door.TimeLeft;
  Door.MinuteMark = ClockSecondsRounded();
}

void RaiseLevel() {
  if (Door.SecurityLevel == 999)
    Door.SecurityLevel = 1;
  else if (Door.SecurityLevel != std::numeric_limits<int32_t>::max())
    ++Door.SecurityLevel;
}

void LowerLevel() {
  if (Door.SecurityLevel == 1)
    Door.SecurityLevel = 999;
  else if (Door.SecurityLevel != std::numeric_limits<int32_t>::min())
    --Door.SecurityLevel;
}

bool IsSysopKey(const std::string& key) {
  if (key.size() != 2 || key[0] != '\0') return false;
  switch (uint8_t(key[1])) {
    case kF7:
    case kF8:
    case kF9:
    case kF10:
    case kCtrlUp:
    case kCtrlDown:
    case kCtrlRight:
    case kCtrlLeft: return true;
    default: return false;
  }
}

bool g_in_output_round = false;

}  // namespace

// A sysop key acts as in a key wait; a round inside the round (the chat or
// a restore after the shell writing to the same held line) only keeps the
// clock.
void OutputWaitSysopRound() {
  if (g_in_output_round) {
    MinuteTick();
    return;
  }
  struct Leave {
    ~Leave() { g_in_output_round = false; }
  } leave;
  g_in_output_round = true;
  Platform& platform = CurrentPlatform();
  std::string key;
  if (IsSysopKey(platform.PeekLocalKey())) key = platform.ReadLocalKey();
  SysopKeyCheck(key);
}

void SysopKeyCheck(std::string& key) {
  MinuteTick();
  if (key.size() != 2 || key[0] != '\0') return;
  switch (uint8_t(key[1])) {
    case kF7: ExitDoorAndEnd(kExitNormal);
    case kF8: DosShell(); break;
    case kF10: Chat(); break;
    case kF9: HangUp();
    case kCtrlUp:
      AddMinute();
      ShowStatusLine();
      break;
    case kCtrlDown:
      TakeMinute();
      ShowStatusLine();
      break;
    case kCtrlRight:
      RaiseLevel();
      ShowStatusLine();
      break;
    case kCtrlLeft:
      LowerLevel();
      ShowStatusLine();
      break;
    default: return;
  }
  key.clear();
}

void DosShell() {
  int16_t row = Door.CursorRow, col = Door.CursorCol;
  CellBuffer window(kScreenCells), whole(kScreenCells);
  GetANSIScreen(window, 1, 1, 23, 80);
  SaveVideoRect(whole, 1, 1, 25, 80, 0, 1);
  CurrentPlatform().ConsoleClear();
  CurrentPlatform().RunShell();
  CurrentPlatform().ConsoleClear();
  RestoreVideoRect(whole, 1, 1, 25, 80, 0, 1);
  PutANSIScreen(window, 1, 1, 23, 80, "Y");
  PositionCursor(row, col);
  // The shell left the hardware cursor wherever it pleased; in plain text
  // nothing above moves it back to the driver's cursor.
  PlaceLocalCursor();
}

void SysopChat() {
  RunChat(SysopKeyCheck);
}

}  // namespace vantra
