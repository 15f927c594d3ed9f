// Every drop-file reader, then its write-back, then a second read.
//
// Input: one byte for the type (1 to 6), then the file's bytes. When the
// first read takes the file, the write-back must succeed, the second read
// must take what was written, the session fields must come back the same,
// and every line the door does not write back must come back unchanged.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "fuzz_support.h"
#include "session/dropfile.h"

using namespace vantra;

namespace {


// The lines each text type writes back.
std::set<size_t> OwnedLines(int type) {
  switch (type) {
    case 1: return {10, 11, 12};
    case 2: return {15, 18, 19, 20};  // 18: seconds left, written with 19
    case 3: return {4, 5, 6};
    case 4: return {11, 14, 16};
    case 6: return {8, 9, 10};
    default: return {};
  }
}

struct Fields {
  std::string name, location, baud;
  int16_t port, mode, minutes, node;
  int32_t level;
  bool operator==(const Fields&) const = default;
};

Fields Now() {
  return {Door.UserName,     Door.UserLocation, Door.BaudRate,   Door.ComPort,
          Door.GraphicsMode, Door.TimeLeft,     Door.NodeNumber, Door.SecurityLevel};
}

void StartSession(int type) {
  ResetDoorState();
  Door.DropFilePath = fuzz::TempFolder("drop");
  Door.DropFileType = int16_t(type);
  Door.NodeNumber = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshSession();
  fuzz::Input in{data, size};
  const int type = 1 + in.Byte() % 6;
  const std::string bytes = in.Rest();
  StartSession(type);
  const std::string disk = DropFileName();
  for (const char* old : {"DORINFO1.DEF", "DOOR.SYS", "CALLINFO.BBS", "CHAIN.TXT", "PCBOARD.SYS",
                          "DOOR32.SYS"})
    unlink((fuzz::TempFolder("drop") + old).c_str());
  std::ofstream(disk, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));

  if (!ReadDropFile().empty()) return 0;  // refused with a message: fine
  const Fields first = Now();
  const std::vector<std::string> lines_read = Door.DropFileLines;

  std::string wrote = WriteBackDropFile();
  FUZZ_CHECK(wrote.empty());
  const std::vector<std::string> lines_written = Door.DropFileLines;
  const auto record = Door.PcbRecord;  // as rebuilt for the write-back

  StartSession(type);
  FUZZ_CHECK(ReadDropFile().empty());
  const Fields second = Now();
  FUZZ_CHECK(first == second);
  if (type == 5) {
    FUZZ_CHECK(Door.PcbRecord == record);
    FUZZ_CHECK(Door.DropFileLines == lines_written);
  } else {
    FUZZ_CHECK(Door.DropFileLines == lines_written);
    const std::set<size_t> owned = OwnedLines(type);
    for (size_t k = 1; k < lines_read.size(); ++k) {
      if (owned.count(k)) continue;
      FUZZ_CHECK(k < Door.DropFileLines.size() && Door.DropFileLines[k] == lines_read[k]);
    }
  }
  return 0;
}
