// vxbench_screens DIR: every corpus stream (and the DisplayFile benchmark's
// file, as "display") through SendRaw from a fresh local
// session (as the interpreter benchmark runs it), and the screen it leaves
// written to DIR/STREAM.screen: the video memory, then the cursor row and
// column and the attribute. Each stream goes through twice, in the 32000-byte
// pieces DisplayFile sends and in 977-byte pieces that cut sequences
// anywhere; the second screen goes to STREAM.cut.screen. bench/same_screens.sh
// compares these files between two versions of the interpreter.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/corpus.h"
#include "platform/null_platform.h"
#include "platform/video.h"
#include "session/door_state.h"
#include "terminal/driver.h"
#include "terminal/output.h"

namespace {

std::string ScreenAfter(const std::string& stream, std::size_t piece) {
  static vantra::NullPlatform platform;
  vantra::InstallPlatform(&platform);
  vantra::ResetDoorState();
  vantra::ResetVideo();
  vantra::InitLocalScreen();
  vantra::SetTextWindow(1, 1, 80, 23);
  vantra::Door.ComPort = 0;
  for (std::size_t at = 0; at < stream.size(); at += piece) vantra::SendRaw(stream.substr(at, piece));
  const vantra::VideoRam& v = vantra::Video();
  std::string screen(reinterpret_cast<const char*>(v.bytes), sizeof v.bytes);
  for (int16_t value : {vantra::Door.CursorRow, vantra::Door.CursorCol, vantra::Door.CurrentAttr,
                        v.cursor_row, v.cursor_col}) {
    screen += char(value & 0xFF);
    screen += char(value >> 8);
  }
  return screen;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vxbench_screens DIR\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  auto streams = vantra::bench::MakeCorpus(512 * 1024);
  streams.push_back({"display", "ANS", vantra::bench::MakeDisplayFile(1024 * 1024)});
  for (const auto& e : streams) {
    for (const auto& [suffix, piece] : {std::pair{".screen", 32000}, std::pair{".cut.screen", 977}}) {
      const std::string path = dir + e.name + suffix;
      const std::string screen = ScreenAfter(e.bytes, std::size_t(piece));
      std::ofstream out(path, std::ios::binary);
      out.write(screen.data(), std::streamsize(screen.size()));
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
    }
  }
  return 0;
}
