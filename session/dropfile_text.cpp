// The text drop files, line by line: DORINFOn.DEF, DOOR.SYS, CALLINFO.BBS,
// CHAIN.TXT and DOOR32.SYS.
//
// Each format is one table of its lines: the line, the DoorState field it
// feeds, how it is read and how it is written back. The read walks the
// table in its order, the write-back walks the same table, so a line's
// number is stated once. Lines the table does not name are the BBS's and
// go back as they came.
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

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/platform.h"
#include "session/door_state.h"
#include "session/text.h"

namespace vantra {

namespace {

enum class Field : uint8_t {
  kComPort,
  kBaudRate,
  kUserName,
  kUserLocation,
  kGraphicsMode,
  kSecurityLevel,
  kTimeLeft,
  kNodeNumber,
};

// How a line is read into its field.
enum class Read : uint8_t {
  kNone,         // written back only
  kText,         // the whole line
  kFirstWord,    // the text before the first blank (the whole line without one)
  kJoined,       // a blank and the line after what the field holds
  kNumber,       // the numeric value, rounded into the field
  kSeconds,      // a count of seconds: whole minutes into the field
  kGrNg,         // "GR" is ANSI, anything else plain
  kColorMono,    // "COLOR" is ANSI, anything else plain
  kEmulation,    // a number; 3 (RIP) and 4 (full graphics) count as ANSI
  kComDigit,     // "COMn:": the digit after "COM"
  kLastDigit,    // the value of the line's last character ("COM2" gives 2)
  kLocalIfLOCAL, // "LOCAL": a local caller, whatever the port line says
  kLocalIfZero,  // "0": a local caller, whatever the port line says
  kPortName,     // "COM2" or "2"; 0 for a local caller
  kCommType,     // DOOR32.SYS: 0 local, 1 serial, 2 telnet; anything else refused
  kHandle,       // DOOR32.SYS: the line's handle for the comm type
  kNodeIfNumber, // the numeric value, when the line begins with a number
};

// How the field is written back into its line.
enum class Write : uint8_t {
  kNone,       // read only
  kNumber,     // decimal
  kSeconds,    // minutes times 60, decimal
  kGrNg,       // "NG" for plain, "GR" for any other emulation
  kColorMono,  // "MONO" for plain, "COLOR" for any other emulation
};

struct Item {
  uint8_t line;
  Field field;
  Read read;
  Write write = Write::kNone;
};

constexpr Item kDorinfo[] = {
    {4, Field::kComPort, Read::kLastDigit},
    {5, Field::kBaudRate, Read::kFirstWord},
    {7, Field::kUserName, Read::kText},
    {8, Field::kUserName, Read::kJoined},
    {9, Field::kUserLocation, Read::kText},
    {10, Field::kGraphicsMode, Read::kNumber, Write::kNumber},
    {11, Field::kSecurityLevel, Read::kNumber, Write::kNumber},
    {12, Field::kTimeLeft, Read::kNumber, Write::kNumber},
};

constexpr Item kDoorSys[] = {
    {1, Field::kComPort, Read::kComDigit},
    {5, Field::kBaudRate, Read::kText},
    {10, Field::kUserName, Read::kText},
    {11, Field::kUserLocation, Read::kText},
    {15, Field::kSecurityLevel, Read::kNumber, Write::kNumber},
    // Seconds left beside the minutes: a BBS that reads line 18 must not
    // get the time from before the door back.
    {18, Field::kTimeLeft, Read::kNone, Write::kSeconds},
    {19, Field::kTimeLeft, Read::kNumber, Write::kNumber},
    {20, Field::kGraphicsMode, Read::kGrNg, Write::kGrNg},
};

constexpr Item kCallinfo[] = {
    {1, Field::kUserName, Read::kText},
    {2, Field::kBaudRate, Read::kText},
    {3, Field::kUserLocation, Read::kText},
    {4, Field::kSecurityLevel, Read::kNumber, Write::kNumber},
    {5, Field::kTimeLeft, Read::kNumber, Write::kNumber},
    {6, Field::kGraphicsMode, Read::kColorMono, Write::kColorMono},
    {28, Field::kComPort, Read::kLocalIfLOCAL},
    {29, Field::kComPort, Read::kPortName},
};

constexpr Item kChain[] = {
    {3, Field::kUserName, Read::kText},
    {11, Field::kSecurityLevel, Read::kNumber, Write::kNumber},
    {14, Field::kGraphicsMode, Read::kNumber, Write::kNumber},
    {15, Field::kComPort, Read::kLocalIfZero},
    {16, Field::kTimeLeft, Read::kSeconds, Write::kSeconds},
    {20, Field::kBaudRate, Read::kText},
    {21, Field::kComPort, Read::kPortName},
};

constexpr Item kDoor32[] = {
    {1, Field::kComPort, Read::kCommType},
    {2, Field::kComPort, Read::kHandle},
    {3, Field::kBaudRate, Read::kText},
    {6, Field::kUserName, Read::kText},
    {8, Field::kSecurityLevel, Read::kNumber, Write::kNumber},
    {9, Field::kTimeLeft, Read::kNumber, Write::kNumber},
    {10, Field::kGraphicsMode, Read::kEmulation, Write::kNumber},
    {11, Field::kNodeNumber, Read::kNodeIfNumber},
};

std::span<const Item> ItemsOf(int16_t type) {
  switch (type) {
    case kDropFileDorinfo: return kDorinfo;
    case kDropFileDoorSys: return kDoorSys;
    case kDropFileCallinfo: return kCallinfo;
    case kDropFileChain: return kChain;
    case kDropFileDoor32: return kDoor32;
    default: return {};
  }
}

const std::string& Line(size_t k) {
  static const std::string empty;
  return k < Door.DropFileLines.size() ? Door.DropFileLines[k] : empty;
}

void SetLine(size_t k, const std::string& text) {
  if (Door.DropFileLines.size() <= k) Door.DropFileLines.resize(k + 1);
  Door.DropFileLines[k] = text;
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

std::string& TextField(Field field) {
  switch (field) {
    case Field::kBaudRate: return Door.BaudRate;
    case Field::kUserName: return Door.UserName;
    default: return Door.UserLocation;
  }
}

// The numeric value into the field: the level holds 32 bits, the others 16.
void SetNumber(Field field, double value) {
  switch (field) {
    case Field::kComPort: Door.ComPort = Round16(value); break;
    case Field::kGraphicsMode: Door.GraphicsMode = Round16(value); break;
    case Field::kSecurityLevel: Door.SecurityLevel = Round32(value); break;
    case Field::kTimeLeft: Door.TimeLeft = Round16(value); break;
    case Field::kNodeNumber: Door.NodeNumber = Round16(value); break;
    default: break;
  }
}

// What is written back for the field: the emulation the door means to
// leave the caller in.
int32_t NumberOf(Field field) {
  switch (field) {
    case Field::kGraphicsMode:
      return Door.WriteBackGraphicsMode >= 0 ? Door.WriteBackGraphicsMode : Door.GraphicsMode;
    case Field::kSecurityLevel: return Door.SecurityLevel;
    case Field::kTimeLeft: return Door.TimeLeft;
    default: return 0;
  }
}

// What the read has learnt from earlier lines that later lines depend on.
struct Reading {
  const std::string& name;  // the file, for messages
  bool local = false;       // a local caller: the port line does not count
  int32_t comm = 0;         // DOOR32.SYS comm type
};

// Reads one line into its field; "" or a message about the file.
std::string ReadItem(const Item& item, Reading& r) {
  const std::string& text = Line(item.line);
  switch (item.read) {
    case Read::kNone: break;
    case Read::kText: TextField(item.field) = text; break;
    case Read::kFirstWord: TextField(item.field) = text.substr(0, text.find(' ')); break;
    case Read::kJoined: TextField(item.field) += " " + text; break;
    case Read::kNumber: SetNumber(item.field, NumericValue(text)); break;
    case Read::kSeconds: SetNumber(item.field, double(Round32(NumericValue(text)) / 60)); break;
    case Read::kGrNg: SetNumber(item.field, text == "GR" ? kGraphicsAnsi : kGraphicsPlain); break;
    case Read::kColorMono:
      SetNumber(item.field, text == "COLOR" ? kGraphicsAnsi : kGraphicsPlain);
      break;
    case Read::kEmulation: {
      int16_t emulation = Round16(NumericValue(text));
      SetNumber(item.field, (emulation == 3 || emulation == 4) ? kGraphicsAnsi : emulation);
      break;
    }
    case Read::kComDigit:
      SetNumber(item.field, text.size() >= 4 ? NumericValue(text.substr(3, 1)) : 0);
      break;
    case Read::kLastDigit:
      SetNumber(item.field, text.empty() ? 0 : NumericValue(text.substr(text.size() - 1)));
      break;
    case Read::kLocalIfLOCAL: r.local = r.local || text == "LOCAL"; break;
    case Read::kLocalIfZero: r.local = r.local || text == "0"; break;
    case Read::kPortName: SetNumber(item.field, r.local ? 0 : PortNumber(text)); break;
    case Read::kCommType:
      r.comm = Round32(NumericValue(text));
      if (r.comm < 0 || r.comm > 2)
        return r.name + ": line " + DecimalText(item.line) + ": comm type " + Quoted(text) +
               " is not 0 (local), 1 (serial) or 2 (telnet)";
      break;
    case Read::kHandle: {
      if (r.comm == 0) {
        SetNumber(item.field, 0);
        break;
      }
      // Serial may leave the handle out (the kit's settings then name the
      // line); telnet cannot.
      int handle = HandleNumber(text);
      std::string where = r.name + ": line " + DecimalText(item.line) + ": comm type ";
      if (r.comm == 2 && handle < 0)
        return where + "2 (telnet) needs the socket handle, found " + Quoted(text);
      if (handle == -2)
        return where + "1 (serial) takes the line's handle in digits, found " + Quoted(text);
      CurrentPlatform().SetDoor32Line(int(r.comm), handle);
      SetNumber(item.field, 1);
      break;
    }
    case Read::kNodeIfNumber:
      if (BeginsWithNumber(text)) SetNumber(item.field, NumericValue(text));
      break;
  }
  return "";
}

std::string WriteText(const Item& item) {
  int32_t value = NumberOf(item.field);
  switch (item.write) {
    case Write::kNumber: return DecimalText(value);
    case Write::kSeconds: return DecimalText(int64_t(value) * 60);
    case Write::kGrNg: return value == kGraphicsPlain ? "NG" : "GR";
    case Write::kColorMono: return value == kGraphicsPlain ? "MONO" : "COLOR";
    case Write::kNone: break;
  }
  return "";
}

}  // namespace

std::string TakeTextFields(int16_t type, const std::string& name) {
  std::span<const Item> items = ItemsOf(type);
  if (items.empty()) return name + ": not a text drop file";
  Reading r{name};
  for (const Item& item : items) {
    std::string problem = ReadItem(item, r);
    if (!problem.empty()) return problem;
  }
  // A format without the caller's location says so.
  if (std::none_of(items.begin(), items.end(),
                   [](const Item& item) { return item.field == Field::kUserLocation; }))
    Door.UserLocation = "N/A";
  return "";
}

void PutWriteBackValues(int16_t type) {
  for (const Item& item : ItemsOf(type))
    if (item.write != Write::kNone) SetLine(item.line, WriteText(item));
}

}  // namespace vantra
