// The PC keyboard's scan codes of the extended keys: a local key that is no
// character reaches the door as two bytes, 0 and one of these.
#pragma once

#include <cstdint>
#include <string>

namespace vantra::scan {

// F1 to F10 are 59 to 68, F11 and F12 133 and 134.
constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66,
                  kF9 = 67, kF10 = 68, kF11 = 133, kF12 = 134;
// The cursor block, plain (shift gives the same codes).
constexpr uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                  kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83;
// The cursor block with Ctrl.
constexpr uint8_t kCtrlHome = 119, kCtrlUp = 141, kCtrlPageUp = 132, kCtrlLeft = 115,
                  kCtrlRight = 116, kCtrlEnd = 117, kCtrlDown = 145, kCtrlPageDown = 118,
                  kCtrlInsert = 146, kCtrlDelete = 147;
// The cursor block with Alt.
constexpr uint8_t kAltHome = 151, kAltUp = 152, kAltPageUp = 153, kAltLeft = 155, kAltRight = 157,
                  kAltEnd = 159, kAltDown = 160, kAltPageDown = 161, kAltInsert = 162,
                  kAltDelete = 163;
// The first code of F1 (F11 for the second table) with shift, ctrl, alt.
constexpr uint8_t kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
constexpr uint8_t kShiftF11 = 135, kCtrlF11 = 137, kAltF11 = 139;

// The key as the door's key strings carry it: a zero byte and the code.
inline std::string Extended(uint8_t code) {
  return std::string{'\0', char(code)};
}

}  // namespace vantra::scan
