// The sysop's status line: two rows of 80 cells below the text window,
// written straight into video memory and never sent to the caller.
//
// Row 24 keeps its labels at fixed columns (TL:[ at 32, SL:[ at 43, NN:[ at
// 54, BR:[ at 64) as long as the values before them fit their slots. A value
// wider than its slot is never cut, because a sysop reading a shortened
// number would read a wrong one: the labels after it move right only as far
// as needed and fall back to their columns as soon as the slack allows, and
// the finished row is cut to 80 cells, so an over-long BaudRate is what
// loses its end.
#include "terminal/status_line.h"

#include <cstddef>

#include "session/door_state.h"
#include "session/text.h"
#include "terminal/video_rect.h"

namespace vantra {

namespace {

constexpr std::size_t kRowLength = 80;
constexpr std::size_t kFieldLength = 30;

// Blanks until the row is `length` characters long; a row already that long
// or longer is left alone.
void PadTo(std::string& row, std::size_t length) {
  if (row.size() < length) row.append(length - row.size(), ' ');
}

// The first 30 characters of `text`, padded with blanks to 30.
std::string Field(const std::string& text) {
  std::string field = text.substr(0, kFieldLength);
  PadTo(field, kFieldLength);
  return field;
}

std::string Finish(std::string row) {
  PadTo(row, kRowLength);
  row.resize(kRowLength);
  return row;
}

}  // namespace

std::string StatusRow24() {
  std::string row = Field(Door.UserName);
  row += " TL:[" + DecimalText(Door.TimeLeft) + "]";
  PadTo(row, 42);
  row += "SL:[" + DecimalText(Door.SecurityLevel) + "]";
  PadTo(row, 53);
  row += "NN:[" + DecimalText(Door.NodeNumber) + "]";
  PadTo(row, 63);
  row += "BR:[" + Door.BaudRate + "]";
  return Finish(row);
}

std::string StatusRow25() {
  return Finish(Field(Door.UserLocation) + " [F7-Exit]   [F8-Dos]   [F9-Hangup]   [F10-Chat]");
}

void ShowStatusLine() {
  WriteVideoString(StatusRow24(), 24, 1, Door.StatusColor, 0, 1);
  WriteVideoString(StatusRow25(), 25, 1, Door.StatusColor, 0, 1);
}

}  // namespace vantra
