// Display files: a file goes out byte for byte through SendRaw, in chunks of
// 32000 bytes, so files of any size can be shown with one chunk in memory.
// Nothing is converted: a byte 26 is sent like any other, and an escape
// sequence cut by a chunk boundary is completed by the interpreter, which
// keeps its state from one SendRaw to the next. A file that cannot be read
// to its end is shown up to the failed read and no further.
#include "terminal/file_display.h"

#include <cstdint>

#include "session/door_files.h"
#include "terminal/output.h"

namespace vantra {

namespace {

constexpr int64_t kChunk = 32000;

// The name with `extension` put on when it has no "." anywhere (a dot in a
// directory name counts: ART.V2\LOGO stays as it is).
std::string WithDefaultExtension(const std::string& name, const char* extension) {
  if (name.find('.') != std::string::npos) return name;
  return name + extension;
}

int16_t DisplayExisting(const std::string& name) {
  if (FileExists(name) != -1) return -1;
  DisplayFile(name);
  return 0;
}

}  // namespace

void DisplayFile(const std::string& name) {
  int16_t file = OpenBinaryFile(name);
  if (file == -1) return;
  int64_t length = FileLength(file);
  if (length < 0) length = 0;
  // Whole chunks, then the remainder, which goes out even when it is empty:
  // every display refreshes LastActivity at least once. A read that fails
  // ends the display with the bytes before it; nothing after the gap goes.
  int64_t position = 1;
  for (int64_t left = length;;) {
    const int64_t count = left < kChunk ? left : kChunk;
    SendRaw(ReadBytes(file, position, count));
    if (count < kChunk || !FileError(file).empty()) break;
    position += count;
    left -= count;
  }
  CloseFile(file);
}

int16_t DisplayAnsiFile(const std::string& name) {
  return DisplayExisting(WithDefaultExtension(name, ".ANS"));
}

int16_t DisplayAvatarFile(const std::string& name) {
  return DisplayExisting(WithDefaultExtension(name, ".AVT"));
}

int16_t DisplayAnyFile(const std::string& name) {
  return DisplayExisting(name);
}

}  // namespace vantra
