// The soak: the demonstration door under the scripted platform for an hour
// (or more) of simulated time, with random keys from the caller and the
// sysop, ending cleanly through the menu's way out. Prints the heap in use
// (malloc's bytes in use) and the resident set at the start
// and every ten simulated minutes, and fails when the heap grew. Built
// without sanitizers (fuzz/build.sh), so the figures are the door's own.
//
//   soak [MINUTES [SEED]]      (defaults: 60 minutes, seed 1)
//
// Exit status 0 for a clean end with flat memory, 1 otherwise. fuzz/build.sh
// also builds soak_asan, the same under AddressSanitizer and
// UndefinedBehaviorSanitizer (its memory figures then include theirs).
#include <malloc.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_ASAN 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "demo/demo.h"
#include "input/keys.h"
#include "vantra/testing.h"

using namespace vantra;

namespace {

long RssKb() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes the program holds from malloc (all of C++'s new goes there); under
// AddressSanitizer its allocator's count.
size_t HeapBytes() {
#ifdef SOAK_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// The machine with a random caller and a random sysop at it. At each wait
// of a key loop with nothing queued, one of them may press something; on
// the menu the next entry is chosen at random (never Exit until the time
// is up); inside an entry keys are random, and after many of them the
// caller presses ESC and ENTER until the menu is back.
class SoakPlatform : public ScriptedPlatform {
 public:
  SoakPlatform(double minutes, uint32_t seed) : end_(int64_t(minutes * 6000)), rng_(seed) {}

  size_t heap_start = 0, heap_end = 0;
  long rss_start = 0, rss_end = 0;
  size_t heap_peak = 0;
  uint64_t keys = 0, sent = 0, tones = 0, entries = 0, console_lines = 0;

  // Not recorded as the scripted platform would (its records grow with
  // the session): the memory measured stays the door's.
  void Tone(int, double) override { ++tones; }
  void ComFlushInput() override {
    while (ComCharsWaiting() > 0) ComReadChar();
  }
  void ConsolePrint(const std::string&) override { ++console_lines; }

  double SimulatedMinutes() const { return double(waited_) / 6000; }

  WaitReport IdleWait(int max_ms) override {
    waited_ += max_ms / 10;  // hundredths this wait lets pass (at most)
    sent += TakeSent().size();
    const int64_t now = Elapsed();
    if (now >= next_sample_) Sample(now);
    if (max_ms >= kKeyWaitMs && CallerBytesQueued() == 0 && LocalKeysQueued() == 0) Act(now);
    return ScriptedPlatform::IdleWait(max_ms);
  }

 private:
  int64_t Elapsed() const { return waited_; }

  void Sample(int64_t now) {
    size_t heap = HeapBytes();
    long rss = RssKb();
    if (heap > heap_peak) heap_peak = heap;
    if (rss_start == 0 && now >= 6000) {  // after the first simulated minute
      heap_start = heap;
      rss_start = rss;
    }
    heap_end = heap;
    rss_end = rss;
    std::printf("soak: %3lld min  heap %8zu bytes  rss %6ld KiB  keys %llu  sent %llu  entries %llu\n",
                (long long)(now / 6000), heap, rss, (unsigned long long)keys,
                (unsigned long long)sent, (unsigned long long)entries);
    std::fflush(stdout);
    // Then at one minute, and every ten minutes after that.
    next_sample_ = now < 6000 ? 6000 : (now / 60000 + 1) * 60000;
  }

  bool MenuShown() const {
    return Row(2).find("VANTRA(TM) Demo v1.0") != std::string::npos &&
           Row(17).find("10. Exit VX Demo") != std::string::npos;
  }

  int Roll(int n) { return int(rng_() % uint32_t(n)); }

  void Caller(const std::string& s) {
    QueueCallerBytes(s);
    ++keys;
  }
  void Sysop(const std::string& s) {
    QueueLocalKey(s);
    ++keys;
  }

  void Act(int64_t now) {
    if (MenuShown() && pending_.empty()) {
      inside_ = 0;
      if (now >= end_) {
        Caller("\x1b");  // time is up: leave through the menu
        return;
      }
      ++entries;
      pending_ = "7" + std::string(size_t(Roll(9)), '2') + "\r";
    }
    if (!pending_.empty()) {
      Caller(pending_.substr(0, 1));
      pending_.erase(0, 1);
      return;
    }
    if (Roll(4) != 0) return;  // nobody pressed anything this time
    if (++inside_ > 60) {
      // Out of the entry: ESC and ENTER from the caller, ESC from the
      // sysop (the chat ends only at the sysop's ESC).
      switch (inside_ % 3) {
        case 0: Caller("\x1b"); break;
        case 1: Caller("\r"); break;
        default: Sysop("\x1b"); break;
      }
      return;
    }
    switch (Roll(10)) {
      case 0: Caller(std::string(1, char(Roll(256)))); break;  // any byte at all
      case 1: Caller("\x1b[" + std::string(1, "ABCDHK"[Roll(6)])); break;
      case 2: Caller(std::string(1, "2871\r\b "[Roll(7)])); break;
      case 3: Caller(std::string(1, char('a' + Roll(26)))); break;
      case 4: Sysop(std::string(1, char('A' + Roll(26)))); break;
      case 5: Sysop(std::string(1, "\r\b\x1b"[Roll(3)])); break;
      case 6: {
        // Ctrl-Up/Down/Right/Left, F8 (shell), F10 (chat); never F7 or F9.
        static const uint8_t kScans[] = {141, 145, 116, 115, 66, 68, 72, 80};
        Sysop(std::string(1, '\0') + char(kScans[Roll(8)]));
        break;
      }
      case 7: Caller(std::string(size_t(1 + Roll(30)), char('0' + Roll(10)))); break;
      default: Caller(std::string(1, "\r\x1b"[Roll(2)])); break;
    }
  }

  const int64_t end_;
  std::mt19937 rng_;
  std::string pending_;
  int inside_ = 0;
  int64_t waited_ = 0;
  int64_t next_sample_ = 0;
};

std::string TempDir() {
  char pattern[] = "/tmp/vantra-soak-XXXXXX";
  char* d = mkdtemp(pattern);
  return d ? std::string(d) + "/" : std::string("/tmp/");
}

}  // namespace

int main(int argc, char** argv) {
  const double minutes = argc > 1 ? std::atof(argv[1]) : 60;
  const uint32_t seed = argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : 1;
  const std::string dir = TempDir();
  std::ofstream(dir + "door.cfg", std::ios::binary)
      << "Soak BBS\r\nSoak Sysop\r\n" << dir << "\r\n1\r\n15,1\r\n9,0\r\n14,0\r\n7,0\r\n1\r\n";
  std::ofstream(dir + "DORINFO1.DEF", std::ios::binary)
      << "Soak BBS\r\nSOAK\r\nSYSOP\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJANE\r\nDOE\r\n"
      << "SOMEWHERE\r\n1\r\n50\r\n999\r\n-1\r\n";

  SoakPlatform machine(minutes, seed);
  machine.SetIdleBudget(1e7);
  InstallPlatform(&machine);
  SetCommandLine(dir + "door.cfg");
  int status = -1;
  try {
    RunDemo();
  } catch (const ProgramEnded& e) {
    status = e.status;
  } catch (const ScriptStalled& e) {
    std::printf("soak: stalled: %s\n", e.what());
  }
  const double simulated_min = machine.SimulatedMinutes();
  std::printf("soak: ended with status %d after %d idle waits, %llu keys, %llu bytes sent, "
              "%llu tones, %llu menu entries, %d shell runs\n",
              status, machine.IdleWaits(), (unsigned long long)machine.keys,
              (unsigned long long)machine.sent, (unsigned long long)machine.tones,
              (unsigned long long)machine.entries, machine.ShellRuns());
  std::printf("soak: %.1f simulated minutes\n", simulated_min);
  std::printf("soak: heap at start %zu bytes, at end %zu bytes (peak %zu); rss %ld -> %ld KiB\n",
              machine.heap_start, machine.heap_end, machine.heap_peak, machine.rss_start,
              machine.rss_end);
  std::string cleanup = "rm -rf '" + dir + "'";
  if (std::system(cleanup.c_str()) != 0) std::printf("soak: could not remove %s\n", dir.c_str());
  InstallPlatform(nullptr);
  // Flat: the heap at the end within 64 KiB of the heap after the first
  // minute (the door holds screens, buffers and the drop file, all bounded).
  const bool flat = machine.heap_end <= machine.heap_start + 65536;
  if (status != 0 || simulated_min < minutes || !flat) {
    std::printf("soak: FAILED (%s)\n", status != 0 ? "no clean end"
                                       : !flat     ? "the heap grew"
                                                   : "too short");
    return 1;
  }
  std::printf("soak: ok\n");
  return 0;
}
