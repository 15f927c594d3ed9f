// Interpreter throughput: each corpus stream through SendRaw in a local
// session on the do-nothing platform, in the 32000-byte pieces DisplayFile
// sends; and, when the VT emulator library is there, the same screens fed
// to it (translated once, before timing; see vterm_input.h). Both count the
// bytes of the door's stream, so MB/s are about the same screens.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "bench/vterm_input.h"
#include "platform/null_platform.h"
#include "platform/video.h"
#include "session/door_state.h"
#include "terminal/driver.h"
#include "terminal/output.h"

#ifdef VXBENCH_HAVE_VTERM
#include <vterm.h>
#endif

namespace vantra::bench {

namespace {

constexpr std::size_t kCorpusSize = 512 * 1024;
constexpr std::size_t kPiece = 32000;

const std::vector<CorpusEntry>& Corpus() {
  static const std::vector<CorpusEntry> corpus = MakeCorpus(kCorpusSize);
  return corpus;
}

std::vector<std::string> Pieces(const std::string& bytes) {
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) pieces.push_back(bytes.substr(at, kPiece));
  return pieces;
}

// A local session's screen as InitDoor leaves it: 80x23 window above the
// status line, attribute 7, cursor home.
void StartLocalSession() {
  static NullPlatform platform;
  InstallPlatform(&platform);
  ResetDoorState();
  ResetVideo();
  InitLocalScreen();
  SetTextWindow(1, 1, 80, 23);
  Door.ComPort = 0;
}

// FNV-1a of the screen and the cursor after one pass of a stream from a
// fresh session: the same for every version of the interpreter that draws
// the same screens.
double ScreenHash(const std::vector<std::string>& pieces) {
  StartLocalSession();
  for (const std::string& piece : pieces) SendRaw(piece);
  uint32_t h = 2166136261u;
  auto mix = [&h](uint8_t b) { h = (h ^ b) * 16777619u; };
  for (uint8_t b : Video().bytes) mix(b);
  mix(uint8_t(Door.CursorRow));
  mix(uint8_t(Door.CursorCol));
  mix(uint8_t(Door.CurrentAttr));
  return double(h);
}

void BM_Interpreter(benchmark::State& state, const CorpusEntry* entry) {
  const std::vector<std::string> pieces = Pieces(entry->bytes);
  const double hash = ScreenHash(pieces);
  StartLocalSession();
  for (auto _ : state) {
    for (const std::string& piece : pieces) SendRaw(piece);
    benchmark::DoNotOptimize(Video().bytes[0]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(entry->bytes.size()));
  state.counters["screen_hash"] = hash;
}

#ifdef VXBENCH_HAVE_VTERM
void BM_Vterm(benchmark::State& state, const CorpusEntry* entry) {
  const std::string fed = ToVtermInput(entry->bytes);
  const std::vector<std::string> pieces = Pieces(fed);
  VTerm* vt = vterm_new(23, 80);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  for (auto _ : state) {
    for (const std::string& piece : pieces) vterm_input_write(vt, piece.data(), piece.size());
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{0, 0}, &cell);
    benchmark::DoNotOptimize(cell.chars[0]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(entry->bytes.size()));
  state.counters["fed_bytes"] = double(fed.size());
  vterm_free(vt);
}
#endif

// The interpreter's ordinary path alone: one printable byte at a time
// straight into AnsiAvatarDriver, without SendRaw around it.
void BM_DriverPrintable(benchmark::State& state) {
  StartLocalSession();
  const std::string& text = Corpus()[0].bytes;
  std::string printable;
  for (char c : text)
    if (uint8_t(c) >= 0x20) printable += c;
  for (auto _ : state) {
    for (char c : printable) AnsiAvatarDriver(uint8_t(c));
    benchmark::DoNotOptimize(Video().bytes[0]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(printable.size()));
}

[[maybe_unused]] const bool registered = [] {
  for (const CorpusEntry& e : Corpus()) {
    benchmark::RegisterBenchmark(("Interpreter/" + e.name).c_str(), BM_Interpreter, &e)
        ->Unit(benchmark::kMillisecond);
#ifdef VXBENCH_HAVE_VTERM
    benchmark::RegisterBenchmark(("Vterm/" + e.name).c_str(), BM_Vterm, &e)
        ->Unit(benchmark::kMillisecond);
#endif
  }
  benchmark::RegisterBenchmark("DriverPrintable", BM_DriverPrintable)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

}  // namespace vantra::bench
