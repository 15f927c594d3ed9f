// PCBOARD.SYS: a 128-byte record, then any number of further bytes.
//
// The record is held whole in PcbRecord and as 32 text elements in
// DropFileLines (integers as decimal text); element 33 holds the bytes after
// the record. Writing back rebuilds the record from the elements, the
// caller's time and graphics mode, and replaces the whole file in one step:
// the record, then the bytes after it as they are on disk now, with element
// 33 put back at position 129 when it is not blank. Nothing after the
// record is ever cut off.
//
// A file shorter than a record is refused with a message: padding it would
// invent a caller (zero minutes, empty name) and write a record back that
// the BBS never wrote.
#include "session/dropfile_pcboard.h"

#include <array>
#include <cstdint>

#include "platform/system/file_system.h"
#include "session/door_state.h"
#include "session/dropfile_open.h"
#include "session/text.h"

namespace vantra {

namespace {

constexpr size_t kRecord = 128;

struct Field {
  uint8_t offset;
  uint8_t width;
  bool integer;
};

// Element k is kFields[k - 1].
constexpr Field kFields[32] = {
    {0, 2, false},   {2, 2, false},   {4, 2, false},   {6, 2, false},   {8, 1, false},
    {9, 2, false},   {11, 1, false},  {12, 1, false},  {13, 5, false},  {18, 5, false},
    {23, 2, true},   {25, 15, false}, {40, 12, false}, {52, 2, true},   {54, 2, true},
    {56, 5, false},  {61, 2, true},   {63, 2, true},   {65, 1, false},  {66, 5, false},
    {71, 5, false},  {76, 2, true},   {78, 2, true},   {80, 4, false},  {84, 25, false},
    {109, 2, true},  {111, 1, false}, {112, 5, false}, {117, 2, false}, {119, 2, false},
    {121, 4, false}, {125, 1, false},
};
constexpr int kGraphics = 7, kBaud = 9, kName = 25, kMinutes = 26, kNode = 27, kPort = 32;

int16_t ReadInt16(const std::array<uint8_t, 128>& r, size_t at) {
  return int16_t(uint16_t(r[at] | (uint16_t(r[at + 1]) << 8)));
}

void WriteInt16(std::array<uint8_t, 128>& r, size_t at, int16_t value) {
  uint16_t v = uint16_t(value);
  r[at] = uint8_t(v & 0xFF);
  r[at + 1] = uint8_t(v >> 8);
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

std::string ReadPcboard(const std::string& name) {
  Door.DropFileLines.assign(34, "");
  std::string data;
  std::string problem = ReadDropFileBytes(name, data);
  if (!problem.empty()) return problem;
  if (data.size() < kRecord)
    return name + " is " + DecimalText(int64_t(data.size())) + " bytes; a record needs 128";
  std::string record = data.substr(0, kRecord);
  std::string rest = data.substr(kRecord);

  for (size_t i = 0; i < kRecord; ++i) Door.PcbRecord[i] = uint8_t(record[i]);
  for (int k = 1; k <= 32; ++k) {
    const Field& f = kFields[k - 1];
    Door.DropFileLines[size_t(k)] = f.integer ? DecimalText(ReadInt16(Door.PcbRecord, f.offset))
                                              : record.substr(f.offset, f.width);
  }
  Door.DropFileLines[33] = rest;

  const auto& e = Door.DropFileLines;
  Door.GraphicsMode = (e[kGraphics] == "N" || e[kGraphics] == "7") ? kGraphicsPlain : kGraphicsAnsi;
  Door.BaudRate = TrimRight(e[kBaud]);
  Door.UserName = e[kName];
  Door.TimeLeft = ReadInt16(Door.PcbRecord, kFields[kMinutes - 1].offset);
  Door.NodeNumber = Round16(NumericValue(e[kNode]));
  Door.ComPort = Round16(NumericValue(e[kPort]));
  Door.SecurityLevel = 0;
  Door.UserLocation = "N/A";
  return "";
}

std::string WriteBackPcboard(const std::string& path) {
  if (Door.DropFileLines.size() < 34) Door.DropFileLines.resize(34);
  int16_t graphics =
      Door.WriteBackGraphicsMode >= 0 ? Door.WriteBackGraphicsMode : Door.GraphicsMode;
  Door.DropFileLines[kGraphics].assign(1, graphics == kGraphicsPlain ? 'N' : 'Y');
  std::array<uint8_t, 128> r = Door.PcbRecord;  // bytes 126 and 127 stay as read
  for (int k = 1; k <= 32; ++k) {
    const Field& f = kFields[k - 1];
    const std::string& element = Door.DropFileLines[size_t(k)];
    if (f.integer) {
      WriteInt16(r, f.offset, k == kMinutes ? Door.TimeLeft : Round16(NumericValue(element)));
    } else {
      for (size_t i = 0; i < f.width; ++i)
        r[f.offset + i] = i < element.size() ? uint8_t(element[i]) : ' ';
    }
  }
  Door.PcbRecord = r;

  // What follows the record comes from the disk as it is now, read through
  // the same checked descriptor that is replaced; a file that the BBS
  // removed meanwhile is written anew.
  auto make = [&](const std::string& disk) {
    std::string data(reinterpret_cast<const char*>(r.data()), kRecord);
    if (disk.size() > kRecord) data += disk.substr(kRecord);
    const std::string& tail = Door.DropFileLines[33];
    if (!TrimRight(tail).empty()) {
      if (data.size() < kRecord + tail.size()) data.resize(kRecord + tail.size());
      data.replace(kRecord, tail.size(), tail);
    }
    return data;
  };
  std::string error;
  if (!FsRewriteFile(path, &Door.DropFileId, kDropFileMaxBytes, make, error))
    return "cannot write back " + path + ": " + error;
  return "";
}

}  // namespace vantra
