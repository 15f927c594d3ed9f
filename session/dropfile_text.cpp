// The text drop files, line by line: DORINFOn.DEF (1), DOOR.SYS (2),
// CALLINFO.BBS (3), CHAIN.TXT (4) and DOOR32.SYS (6).
//
// A line the file does not have reads as empty (numeric value 0), so a
// short file from an old writer still starts the door. Numbers that do not
// fit their field saturate (a minutes line of 99999 gives 32767).
//
// DOOR.SYS gets its seconds left (line 18) back together with the minutes
// (line 19), so a BBS that reads either learns the same time.
//
// Port lines: where a numeric port is expected (CALLINFO.BBS line 29,
// CHAIN.TXT line 21) writers of today also put "COM2"; that reads as 2,
// where the bare numeric value would give 0 and silence a remote caller.
#include "session/dropfile_text.h"

#include "platform/platform.h"
#include "session/door_state.h"
#include "session/text.h"

namespace vantra {

namespace {

const std::string& Line(size_t k) {
  static const std::string empty;
  return k < Door.DropFileLines.size() ? Door.DropFileLines[k] : empty;
}

void SetLine(size_t k, const std::string& text) {
  if (Door.DropFileLines.size() <= k) Door.DropFileLines.resize(k + 1);
  Door.DropFileLines[k] = text;
}

double Number(size_t k) {
  return NumericValue(Line(k));
}

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

int16_t PortNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (text.size() >= i + 3 && UpperAscii(text.substr(i, 3)) == "COM")
    return Round16(NumericValue(text.substr(i + 3)));
  return Round16(NumericValue(text));
}

bool BeginsWithNumber(const std::string& t) {
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (i < t.size() && t[i] == '.') ++i;
  return i < t.size() && t[i] >= '0' && t[i] <= '9';
}

// A DOOR32.SYS handle: digits only, blanks around them allowed; -1 for a
// blank line, -2 for anything else ("3abc" is no handle 3).
int HandleNumber(const std::string& text) {
  size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return -1;
  std::string digits = text.substr(b, e - b + 1);
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return -2;
  return std::stoi(digits);
}

void TakeDorinfo() {
  const std::string& port = Line(4);
  Door.ComPort = port.empty() ? 0 : Round16(NumericValue(port.substr(port.size() - 1)));
  const std::string& baud = Line(5);
  Door.BaudRate = baud.substr(0, baud.find(' '));  // no blank: the whole line
  Door.UserName = Line(7) + " " + Line(8);
  Door.UserLocation = Line(9);
  Door.GraphicsMode = Round16(Number(10));
  Door.SecurityLevel = Round32(Number(11));
  Door.TimeLeft = Round16(Number(12));
}

void TakeDoorSys() {
  const std::string& port = Line(1);
  Door.ComPort = port.size() >= 4 ? Round16(NumericValue(port.substr(3, 1))) : 0;
  Door.BaudRate = Line(5);
  Door.UserName = Line(10);
  Door.UserLocation = Line(11);
  Door.SecurityLevel = Round32(Number(15));
  Door.TimeLeft = Round16(Number(19));
  Door.GraphicsMode = Line(20) == "GR" ? kGraphicsAnsi : kGraphicsPlain;
}

void TakeCallinfo() {
  Door.UserName = Line(1);
  Door.BaudRate = Line(2);
  Door.UserLocation = Line(3);
  Door.SecurityLevel = Round32(Number(4));
  Door.TimeLeft = Round16(Number(5));
  Door.GraphicsMode = Line(6) == "COLOR" ? kGraphicsAnsi : kGraphicsPlain;
  Door.ComPort = Line(28) == "LOCAL" ? 0 : PortNumber(Line(29));
}

void TakeChain() {
  Door.UserName = Line(3);
  Door.SecurityLevel = Round32(Number(11));
  Door.GraphicsMode = Round16(Number(14));
  Door.ComPort = Line(15) == "0" ? 0 : PortNumber(Line(21));
  Door.TimeLeft = Round16(double(Round32(Number(16)) / 60));
  Door.BaudRate = Line(20);
  Door.UserLocation = "N/A";
}

std::string TakeDoor32(const std::string& name) {
  int32_t comm = Round32(Number(1));
  if (comm < 0 || comm > 2)
    return name + ": line 1: comm type " + Quoted(Line(1)) +
           " is not 0 (local), 1 (serial) or 2 (telnet)";
  if (comm == 0) {
    Door.ComPort = 0;
  } else {
    // Serial may leave the handle out (the kit's settings then name the
    // line); telnet cannot.
    int handle = HandleNumber(Line(2));
    if (comm == 2 && handle < 0)
      return name + ": line 2: comm type 2 (telnet) needs the socket handle, found " +
             Quoted(Line(2));
    if (handle == -2)
      return name + ": line 2: comm type 1 (serial) takes the line's handle in digits, found " +
             Quoted(Line(2));
    CurrentPlatform().SetDoor32Line(int(comm), handle);
    Door.ComPort = 1;
  }
  Door.BaudRate = Line(3);
  Door.UserName = Line(6);
  Door.SecurityLevel = Round32(Number(8));
  Door.TimeLeft = Round16(Number(9));
  int16_t emulation = Round16(Number(10));
  Door.GraphicsMode = (emulation == 3 || emulation == 4) ? kGraphicsAnsi : emulation;  // RIP, full: ANSI
  if (BeginsWithNumber(Line(11))) Door.NodeNumber = Round16(Number(11));
  Door.UserLocation = "N/A";
  return "";
}

}  // namespace

std::string TakeTextFields(int16_t type, const std::string& name) {
  switch (type) {
    case 1: TakeDorinfo(); return "";
    case 2: TakeDoorSys(); return "";
    case 3: TakeCallinfo(); return "";
    case 4: TakeChain(); return "";
    case 6: return TakeDoor32(name);
    default: return name + ": not a text drop file";
  }
}

void PutWriteBackValues(int16_t type) {
  std::string level = DecimalText(Door.SecurityLevel);
  std::string minutes = DecimalText(Door.TimeLeft);
  int16_t graphics =
      Door.WriteBackGraphicsMode >= 0 ? Door.WriteBackGraphicsMode : Door.GraphicsMode;
  std::string mode = DecimalText(graphics);
  switch (type) {
    case 1:
      SetLine(10, mode);
      SetLine(11, level);
      SetLine(12, minutes);
      break;
    case 2:
      SetLine(15, level);
      // Seconds left beside the minutes: a BBS that reads line 18 must not
      // get the time from before the door back.
      SetLine(18, DecimalText(int32_t(Door.TimeLeft) * 60));
      SetLine(19, minutes);
      SetLine(20, graphics == kGraphicsPlain ? "NG" : "GR");
      break;
    case 3:
      SetLine(4, level);
      SetLine(5, minutes);
      SetLine(6, graphics == kGraphicsPlain ? "MONO" : "COLOR");
      break;
    case 4:
      SetLine(11, level);
      SetLine(14, mode);
      SetLine(16, DecimalText(int32_t(Door.TimeLeft) * 60));
      break;
    case 6:
      SetLine(8, level);
      SetLine(9, minutes);
      SetLine(10, mode);
      break;
    default: break;
  }
}

}  // namespace vantra
