// DisplayFile of a 1 MB ANSI file on the real POSIX platform (console
// off): to a telnet client on 127.0.0.1 through the kit's telnet line (to
// a CP437 terminal, and translated for a UTF-8 one), as a plain copy of the
// same file on a loopback TCP connection of its own, and to the
// interpreter alone (a local session). A pass to the line is timed until
// the kit has handed the whole file to the kernel (nothing waits, gathered
// or on the line's writer thread): the rate at which the door hands a file
// over for its caller.
// Every write(2)/send(2) the code makes is counted (syscall_count.h): per
// SendRaw and per kilobyte.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/corpus.h"
#include "bench/loopback.h"
#include "bench/syscall_count.h"
#include "platform/platform.h"
#include "platform/system/posix.h"
#include "platform/utf8_codec.h"
#include "platform/video.h"
#include "session/door_state.h"
#include "session/serial.h"
#include "terminal/driver.h"
#include "terminal/file_display.h"

namespace vantra::bench {

namespace {

constexpr std::size_t kFileSize = 1024 * 1024;
constexpr int64_t kChunk = 32000;  // DisplayFile's piece: one SendRaw each
constexpr int64_t kWatchAwakeNs = 100 * 1000;  // the end watched awake this long, then asleep

struct LineSetup {
  std::string path;
  int64_t size = 0;
  int64_t utf8_size = 0;  // what the file becomes for a UTF-8 terminal
  LoopbackSink telnet_client;
  std::unique_ptr<PosixPlatform> platform;
  bool line_open = false;
};

LineSetup& Setup() {
  static LineSetup* s = [] {
    auto* setup = new LineSetup;
    char dir[] = "/tmp/vxbench-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    setup->path = std::string(dir) + "/DISPLAY.ANS";
    const std::string bytes = MakeDisplayFile(kFileSize);
    std::ofstream(setup->path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    setup->size = int64_t(bytes.size());
    std::string translated;
    Utf8Encoder encoder;
    encoder.Append(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), translated);
    setup->utf8_size = int64_t(translated.size());
    setenv("VANTRA_COM1", ("connect:127.0.0.1:" + std::to_string(setup->telnet_client.Port())).c_str(),
           1);
    setup->platform = std::make_unique<PosixPlatform>();
    InstallPlatform(setup->platform.get());
    ResetDoorState();
    ResetVideo();
    InitLocalScreen();
    SetTextWindow(1, 1, 80, 23);
    Door.TimeLeft = 999;
    int16_t irq = 0;
    setup->line_open = ComOpen(1, irq, 8, 0, 38400, 3, 0) == 0;
    std::atexit([] {
      std::remove(Setup().path.c_str());
      std::remove(Setup().path.substr(0, Setup().path.rfind('/')).c_str());
    });
    return setup;
  }();
  InstallPlatform(s->platform.get());
  return *s;
}

int64_t SendRawsPerDisplay(int64_t size) { return size / kChunk + 1; }

// Until the kit has handed everything the door wrote to the kernel: what
// it gathers and what the line's writer thread still holds. The gathered
// rest is handed over first, then the end watched awake for a while (the
// last piece's send takes about 20 us here): a thread asleep until the
// writer's word would add its own wake-up, 20-30 us, to a moment the
// caller does not wait for. After that it waits asleep, so that on a busy
// machine the watcher does not hold a core the writer needs.
void DrainLine(Platform& platform) {
  platform.ComFlushOutput();
  // (A lost line has nothing waiting.)
  const int64_t awake_until = MonotonicNs() + kWatchAwakeNs;
  while (platform.ComOutputWaiting() > 0) {
    if (MonotonicNs() < awake_until) {
      std::this_thread::yield();  // the writer may be waiting for this very core
      continue;
    }
    if (platform.ComCarrierLost()) break;
    platform.ComOutputWait(100);
  }
}

void Report(benchmark::State& state, const WriteCalls& before, int64_t size, int64_t sendraws) {
  const WriteCalls after = CountedWrites();
  const double calls = double(after.calls - before.calls);
  const double bytes = double(int64_t(state.iterations()) * size);
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["writes_per_KB"] = calls / (bytes / 1024);
  if (sendraws > 0) state.counters["writes_per_SendRaw"] = calls / double(sendraws);
}

void BM_DisplayFileTelnet(benchmark::State& state) {
  LineSetup& s = Setup();
  if (!s.line_open) {
    state.SkipWithError("the telnet line did not open");
    return;
  }
  Door.ComPort = 1;
  const int64_t start = s.telnet_client.Received();
  const WriteCalls before = CountedWrites();
  Platform& platform = CurrentPlatform();
  DrainLine(platform);
  for (auto _ : state) {
    DisplayFile(s.path);
    DrainLine(platform);  // handed over when the kernel has it all
  }
  Report(state, before, s.size, int64_t(state.iterations()) * SendRawsPerDisplay(s.size));
  // Everything must have reached the client (the file has no byte 255 to
  // double), or the figure would be of a line that drops data.
  const int64_t expected = start + int64_t(state.iterations()) * s.size;
  if (!s.telnet_client.WaitFor(expected, 5000)) state.SkipWithError("the client did not get every byte");
  Door.ComPort = 0;
}

void BM_DisplayFileLocal(benchmark::State& state) {
  LineSetup& s = Setup();
  Door.ComPort = 0;
  const WriteCalls before = CountedWrites();
  for (auto _ : state) DisplayFile(s.path);
  Report(state, before, s.size, int64_t(state.iterations()) * SendRawsPerDisplay(s.size));
}

// Telnet and interpreter alone in turn, each pass timed on its own (which
// goes first alternates): the ratio of the two medians does not follow the
// machine's load from one benchmark to the next as two separate runs do.
// A telnet pass ends when the kit has handed the whole file to the kernel,
// so nothing of it runs during the next pass.
void BM_DisplayFileSideBySide(benchmark::State& state) {
  LineSetup& s = Setup();
  if (!s.line_open) {
    state.SkipWithError("the telnet line did not open");
    return;
  }
  const int64_t start = s.telnet_client.Received();
  Platform& platform = CurrentPlatform();
  std::vector<double> telnet_ns, local_ns, tail_ns;
  bool telnet_first = true;
  DrainLine(platform);
  for (auto _ : state) {
    double spent = 0;
    for (int pass = 0; pass < 2; ++pass) {
      const bool telnet = (pass == 0) == telnet_first;
      Door.ComPort = telnet ? 1 : 0;
      const int64_t t0 = MonotonicNs();
      DisplayFile(s.path);
      if (telnet) {
        const int64_t returned = MonotonicNs();
        DrainLine(platform);
        tail_ns.push_back(double(MonotonicNs() - returned));
      }
      const double ns = double(MonotonicNs() - t0);
      (telnet ? telnet_ns : local_ns).push_back(ns);
      spent += ns;
    }
    telnet_first = !telnet_first;
    state.SetIterationTime(spent / 1e9);
  }
  Door.ComPort = 0;
  const int64_t expected = start + int64_t(state.iterations()) * s.size;
  if (!s.telnet_client.WaitFor(expected, 5000)) state.SkipWithError("the client did not get every byte");
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double t = median(telnet_ns), l = median(local_ns);
  state.counters["telnet_MBps"] = t > 0 ? double(s.size) / t * 1e3 : 0;
  state.counters["interpreter_MBps"] = l > 0 ? double(s.size) / l * 1e3 : 0;
  state.counters["telnet_over_interpreter"] = t > 0 ? l / t : 0;
  // From DisplayFile's return to the kit holding nothing more (its last
  // send to the kernel returned).
  state.counters["telnet_tail_us"] = median(tail_ns) / 1e3;
}

// The same telnet line to a CP437 terminal and to a UTF-8 one in turn
// (the kit translating on the way out), each pass timed on its own until
// the kit has handed all of it to the kernel, which goes first
// alternating: the UTF-8 rate as a share of the CP437 rate, both counted
// in bytes of the file.
void BM_DisplayFileUtf8SideBySide(benchmark::State& state) {
  LineSetup& s = Setup();
  if (!s.line_open) {
    state.SkipWithError("the telnet line did not open");
    return;
  }
  Platform& platform = CurrentPlatform();
  Door.ComPort = 1;
  const int64_t start = s.telnet_client.Received();
  std::vector<double> cp437_ns, utf8_ns;
  bool utf8_first = false;
  DrainLine(platform);
  for (auto _ : state) {
    double spent = 0;
    for (int pass = 0; pass < 2; ++pass) {
      const bool utf8 = (pass == 0) == utf8_first;
      Door.CallerCharset = utf8 ? kCharsetUtf8 : kCharsetCp437;  // the output path tells the kit
      const int64_t t0 = MonotonicNs();
      DisplayFile(s.path);
      DrainLine(platform);
      const double ns = double(MonotonicNs() - t0);
      (utf8 ? utf8_ns : cp437_ns).push_back(ns);
      spent += ns;
    }
    utf8_first = !utf8_first;
    state.SetIterationTime(spent / 1e9);
  }
  Door.CallerCharset = kCharsetCp437;
  platform.ComSetUtf8(false);
  Door.ComPort = 0;
  const int64_t expected = start + int64_t(state.iterations()) * (s.size + s.utf8_size);
  if (!s.telnet_client.WaitFor(expected, 5000)) state.SkipWithError("the client did not get every byte");
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double c = median(cp437_ns), u = median(utf8_ns);
  state.counters["cp437_MBps"] = c > 0 ? double(s.size) / c * 1e3 : 0;
  state.counters["utf8_MBps"] = u > 0 ? double(s.size) / u * 1e3 : 0;
  state.counters["utf8_over_cp437"] = u > 0 ? c / u : 0;
}

// The UTF-8 translation alone over the same file, in the pieces the line's
// writer thread takes it in: its rate in bytes of the file.
void BM_Utf8Encoder(benchmark::State& state) {
  LineSetup& s = Setup();
  std::string file(std::size_t(s.size), '\0');
  const int fd = open(s.path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool read_all = fd >= 0 && pread(fd, file.data(), file.size(), 0) == ssize_t(file.size());
  if (fd >= 0) close(fd);
  if (!read_all) {
    state.SkipWithError("cannot read the file");
    return;
  }
  Utf8Encoder encoder;
  std::string out;
  for (auto _ : state) {
    for (std::size_t at = 0; at < file.size(); at += std::size_t(kChunk)) {
      out.clear();
      const std::size_t n = std::min(file.size() - at, std::size_t(kChunk));
      encoder.Append(reinterpret_cast<const uint8_t*>(file.data() + at), n, out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s.size);
}

// The same file read in the same pieces and sent on a loopback TCP
// connection of its own (a new one, to a reader like the telnet client's,
// not the telnet line's socket), with nothing in between: what the
// machine's loopback can do. A pass ends when the last send returns, when
// the kernel has it all, as a pass to the line does.
void BM_PlainCopySocket(benchmark::State& state) {
  LineSetup& s = Setup();
  LoopbackSink sink;
  const int fd = ConnectLoopback(sink.Port());
  const int file = open(s.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || file < 0) {
    state.SkipWithError("no socket or file");
    return;
  }
  std::string buf(std::size_t(kChunk), '\0');
  const WriteCalls before = CountedWrites();
  for (auto _ : state) {
    for (off_t at = 0; at < s.size; at += kChunk) {
      const ssize_t n = pread(file, buf.data(), std::size_t(kChunk), at);
      for (ssize_t sent = 0; sent < n;) {
        const ssize_t w = send(fd, buf.data() + sent, std::size_t(n - sent), MSG_NOSIGNAL);
        if (w <= 0) break;
        sent += w;
      }
    }
  }
  Report(state, before, s.size, 0);
  if (!sink.WaitFor(int64_t(state.iterations()) * s.size, 5000)) state.SkipWithError("bytes lost");
  close(file);
  close(fd);
}

[[maybe_unused]] const bool registered = [] {
  benchmark::RegisterBenchmark("DisplayFile/telnet", BM_DisplayFileTelnet)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("DisplayFile/plain_copy", BM_PlainCopySocket)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("DisplayFile/interpreter_only", BM_DisplayFileLocal)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("DisplayFile/utf8_encoder", BM_Utf8Encoder)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DisplayFile/side_by_side", BM_DisplayFileSideBySide)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(0.5)
      ->UseManualTime();
  benchmark::RegisterBenchmark("DisplayFile/utf8_side_by_side", BM_DisplayFileUtf8SideBySide)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(0.5)
      ->UseManualTime();
  return true;
}();

}  // namespace

}  // namespace vantra::bench
