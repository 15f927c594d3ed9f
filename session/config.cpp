// The door configuration file.
//
// Lines 1 to 3 are taken whole: BBS name, sysop name, drop-file path. Then
// come six values read one after the other the way BASIC's INPUT # reads
// them: blanks and line ends before a value are skipped, a number ends at a
// comma, a blank or the line end, the last value (the node) is text up to a
// comma or the line end, converted to its numeric value. So "15,1", "15 1"
// and "15" / "1" on two lines are the same pair. Lines end in CR LF or LF.
//
// A file that stops early or has something other than a number where a
// number belongs is refused with a message that names the file, the line
// and what was expected, instead of starting the door with colour 0 on 0.
// A configuration is a few short lines: a file over 64 KB or a line over
// 4 KB is refused before it can cost memory. A read error is no end of the
// file: it is reported, never read as a configuration that stops early.
#include "session/config.h"

#include <vector>

#include "session/door_files.h"
#include "session/door_state.h"
#include "session/text.h"

namespace vantra {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The value lines (4 onwards) as one stream of characters with line numbers.
struct ValueReader {
  std::vector<std::string> lines;  // lines[0] is file line 4
  size_t line = 0;
  size_t col = 0;

  int LineNumber() const { return int(line) + 4; }

  // Skip blanks and line ends; false at the end of the file.
  bool SkipToValue() {
    for (;;) {
      if (line >= lines.size()) return false;
      const std::string& s = lines[line];
      while (col < s.size() && IsBlank(s[col])) ++col;
      if (col < s.size()) return true;
      ++line;
      col = 0;
    }
  }

  // Text from here to a stop character or the end of the line; a comma
  // after the value (behind blanks) is taken with it.
  std::string Take(bool stop_at_blank) {
    const std::string& s = lines[line];
    size_t start = col;
    while (col < s.size() && s[col] != ',' && !(stop_at_blank && IsBlank(s[col]))) ++col;
    std::string value = s.substr(start, col - start);
    size_t after = col;
    while (after < s.size() && IsBlank(s[after])) ++after;
    if (after < s.size() && s[after] == ',') col = after + 1;
    return value;
  }
};

// A whole token that is a number: sign, digits, optional fraction.
bool IsNumber(const std::string& t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  bool digits = false;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, digits = true;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, digits = true;
  }
  return digits && i == t.size();
}

bool BeginsWithNumber(const std::string& t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (i < t.size() && t[i] == '.') ++i;
  return i < t.size() && t[i] >= '0' && t[i] <= '9';
}

std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

struct Item {
  const char* what;
  int numbers;  // 1 or 2; 0 for the node, read as text
};

constexpr Item kItems[] = {
    {"the drop-file type as a number", 1},        {"the status colours as two numbers", 2},
    {"the chat frame colours as two numbers", 2}, {"the chat title colours as two numbers", 2},
    {"the chat text colours as two numbers", 2},  {"the node number", 0},
};

int16_t Attribute(double foreground, double background) {
  return Round16(double(Round16(background)) * 16 + Round16(foreground));
}

}  // namespace

std::string ReadConfigFile(int16_t file, const std::string& name) {
  static const char* const kHeads[] = {"the BBS name", "the sysop's name", "the drop-file path"};
  constexpr int64_t kMaxBytes = 65536;
  constexpr size_t kMaxLine = 4096;
  if (FileLength(file) > kMaxBytes) {
    CloseFile(file);
    return name + " is larger than " + std::to_string(kMaxBytes) +
           " bytes; a configuration is a few lines";
  }
  int line_number = 0;
  bool cut = false;
  auto next_line = [&] {
    ++line_number;
    return ReadLineBounded(file, kMaxLine, cut);
  };
  auto too_long = [&] {
    CloseFile(file);
    return name + ": line " + std::to_string(line_number) + " is longer than " +
           std::to_string(kMaxLine) + " bytes";
  };
  // A read that fails ends the lines early: an error, not the file's end,
  // or the door would start on half a drop-file path.
  auto unreadable = [&] {
    std::string message = name + ": " + FileError(file);
    CloseFile(file);
    return message;
  };
  std::string head[3];
  for (int i = 0; i < 3; ++i) {
    if (FileAtEnd(file)) {
      if (!FileError(file).empty()) return unreadable();
      CloseFile(file);
      if (i == 0) return name + ": the file is empty; expected the BBS name on line 1";
      return name + ": ends after line " + std::to_string(i) + ": expected " + kHeads[i];
    }
    head[i] = next_line();
    if (cut) return too_long();
  }
  ValueReader in;
  while (!FileAtEnd(file)) {
    in.lines.push_back(next_line());
    if (cut) return too_long();
  }
  if (!FileError(file).empty()) return unreadable();
  CloseFile(file);

  double values[6][2] = {};
  std::string node_text;
  for (int item = 0; item < 6; ++item) {
    const Item& it = kItems[item];
    int wanted = it.numbers == 0 ? 1 : it.numbers;
    for (int k = 0; k < wanted; ++k) {
      if (!in.SkipToValue())
        return name + ": ends after line " + std::to_string(in.lines.size() + 3) + ": expected " +
               it.what;
      std::string prefix =
          name + ": line " + std::to_string(in.LineNumber()) + ": expected " + it.what;
      std::string token = in.Take(it.numbers != 0);
      if (it.numbers == 0) {
        if (!BeginsWithNumber(token)) return prefix + ", found " + Quoted(token);
        node_text = token;
      } else {
        if (!IsNumber(token)) return prefix + ", found " + Quoted(token);
        values[item][k] = NumericValue(token);
      }
    }
  }

  Door.BbsName = head[0];
  Door.SysopName = head[1];
  Door.DropFilePath = head[2];
  Door.DropFileType = Round16(values[0][0]);
  Door.StatusColor = Attribute(values[1][0], values[1][1]);
  Door.ChatFrameColor = Attribute(values[2][0], values[2][1]);
  Door.ChatTitleColor = Attribute(values[3][0], values[3][1]);
  Door.ChatTextColor = Attribute(values[4][0], values[4][1]);
  Door.NodeNumber = Round16(NumericValue(node_text));
  return "";
}

}  // namespace vantra
