// vxview: shows ANSI and AVATAR art as the door's own interpreter draws it.
//
// Each file goes through SendRaw, exactly as a door displays it, into a
// fresh 80x25 screen (the whole screen is the window: there is no status
// line here), and the resulting screen is printed: in colour on the
// terminal, or with --dump as plain text and an attribute grid for tests
// and diffs. The file is shown byte for byte as the caller would get it; a
// ^Z and any SAUCE record after it are drawn like everything else. As with
// the door's own display, the file is read and drawn a chunk at a time, so
// a file of any size costs one chunk of memory; only regular files are
// read (a FIFO or a device is refused, not waited on or read without end).
#include <chrono>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "platform/console/console_render.h"
#include "platform/cp437_glyphs.h"
#include "platform/null_platform.h"
#include "platform/platform.h"
#include "platform/system/file_system.h"
#include "platform/video.h"
#include "session/door_state.h"
#include "terminal/driver.h"
#include "terminal/output.h"

namespace {

constexpr const char* kUsage =
    "usage: vxview [--dump] FILE...\n"
    "Draws each ANSI/AVATAR file through the door's interpreter into a blank\n"
    "80x25 screen and prints that screen.\n"
    "  (default)  the screen in colour on this terminal (CP437 as UTF-8)\n"
    "  --dump     per file 50 lines: 25 rows of text (UTF-8 glyphs, trailing\n"
    "             blanks trimmed), then 25 rows of 80 attribute bytes as\n"
    "             two-digit upper-case hex separated by single spaces\n"
    "Exit status: 0 all shown, 1 a file could not be read, 2 bad arguments.\n";

// The machine for a viewer: no keyboard, no line and a silent speaker
// (the null platform), with the system clock, and a console that is video
// memory (the shared buffer of video.h) and messages on stderr.
class ViewerPlatform : public vantra::NullPlatform {
 public:
  void GetTime(int16_t& hours, int16_t& minutes, int16_t& seconds, int16_t& hundredths) override {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const std::tm* local = std::localtime(&t);
    const auto centis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
    hours = int16_t(local ? local->tm_hour : 0);
    minutes = int16_t(local ? local->tm_min : 0);
    seconds = int16_t(local ? local->tm_sec : 0);
    hundredths = int16_t(centis);
  }
  void ConsoleClear() override { vantra::ResetVideo(); }
  void ConsolePrint(const std::string& line) override { std::cerr << line << '\n'; }
};

void PrintScreen(std::ostream& out) {
  using vantra::VideoRam;
  for (int r = 1; r <= VideoRam::kRows; ++r) {
    int shown = -1;
    for (int c = 1; c <= VideoRam::kColumns; ++c) {
      const uint8_t attr = vantra::CellAttr(r, c);
      if (attr != shown) {
        out << vantra::ConsoleRenderer::Sgr(attr);
        shown = attr;
      }
      out << vantra::Cp437GlyphUtf8(vantra::CellChar(r, c));
    }
    out << "\x1b[0m\n";
  }
}

void DumpScreen(std::ostream& out) {
  using vantra::VideoRam;
  for (int r = 1; r <= VideoRam::kRows; ++r) {
    std::string row;
    std::size_t kept = 0;  // length up to the last non-blank glyph
    for (int c = 1; c <= VideoRam::kColumns; ++c) {
      const std::string_view glyph = vantra::Cp437GlyphUtf8(vantra::CellChar(r, c));
      row += glyph;
      if (glyph != " ") kept = row.size();
    }
    row.resize(kept);
    out << row << '\n';
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int r = 1; r <= VideoRam::kRows; ++r) {
    std::string row;
    for (int c = 1; c <= VideoRam::kColumns; ++c) {
      const uint8_t attr = vantra::CellAttr(r, c);
      if (c > 1) row += ' ';
      row += kHex[attr >> 4];
      row += kHex[attr & 0x0F];
    }
    out << row << '\n';
  }
}

constexpr int64_t kChunk = 32000;

// Opens `name`; -1 with a message on standard error when it cannot be read.
int OpenArt(const std::string& name) {
  int handle = vantra::FsOpen(name, vantra::FileMode::kRead);
  if (handle < 0) std::cerr << "vxview: cannot read " << name << ": " << vantra::FsLastError() << "\n";
  return handle;
}

// Sends the file through SendRaw chunk by chunk; false on a read error.
bool DrawArt(int handle) {
  std::string chunk(size_t(kChunk), '\0');
  for (;;) {
    bool failed;
    int64_t n = vantra::FsRead(handle, chunk.data(), kChunk, &failed);
    if (failed) return false;
    vantra::SendRaw(chunk.substr(0, size_t(n)));
    if (n < kChunk) return true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool dump = false;
  std::vector<std::string> files;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "--help" || arg == "-h")) {
      std::cout << kUsage;
      return 0;
    } else if (!options_done && arg == "--dump") {
      dump = true;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      std::cerr << "vxview: unknown option " << arg << "\n" << kUsage;
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::cerr << kUsage;
    return 2;
  }

  ViewerPlatform platform;
  vantra::InstallPlatform(&platform);
  int status = 0;
  for (const std::string& name : files) {
    const int handle = OpenArt(name);
    if (handle < 0) {
      status = 1;
      continue;
    }
    vantra::ResetDoorState();
    vantra::ResetVideo();
    vantra::InitLocalScreen();
    const bool whole = DrawArt(handle);
    vantra::FsClose(handle);
    if (!whole) {
      std::cerr << "vxview: cannot read " << name << ": " << vantra::FsLastError() << "\n";
      status = 1;
      continue;
    }
    if (dump)
      DumpScreen(std::cout);
    else
      PrintScreen(std::cout);
  }
  std::cout.flush();
  vantra::InstallPlatform(nullptr);
  return status;
}
