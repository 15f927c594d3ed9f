// vxbench_probe: a door process that the session benchmarks start and
// watch from outside, on the real POSIX platform. It writes what it measured
// as text lines to the descriptor it is given.
//
//   vxbench_probe wait PORT FD          connects to the caller on 127.0.0.1:PORT,
//                                       says "ready", waits in GetKey for one
//                                       byte; "cpu_us wall_us"
//   vxbench_probe keys PORT FD N        N times: GetKey, then "t NS" (the
//                                       monotonic clock on return); PORT 0 is a
//                                       local session (keys on the terminal)
//   vxbench_probe startup CONFIG SCREEN FD
//                                       InitDoor on CONFIG as a local session,
//                                       then SCREEN shown and drawn on the
//                                       console; "init_us drawn_us peak_rss_kb"
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/loopback.h"
#include "input/keys.h"
#include "platform/platform.h"
#include "platform/system/posix.h"
#include "platform/video.h"
#include "session/clock.h"
#include "session/door_state.h"
#include "session/serial.h"
#include "terminal/driver.h"
#include "terminal/file_display.h"
#include "vantra/init.h"

using namespace vantra;
using vantra::bench::MonotonicNs;

namespace {

FILE* g_out = nullptr;

int64_t CpuUs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (int64_t(u.ru_utime.tv_sec) + int64_t(u.ru_stime.tv_sec)) * 1000000 + u.ru_utime.tv_usec +
         u.ru_stime.tv_usec;
}

void Say(const std::string& line) {
  std::fprintf(g_out, "%s\n", line.c_str());
  std::fflush(g_out);
}

PosixPlatform& Start(int port) {
  if (port > 0) setenv("VANTRA_COM1", ("connect:127.0.0.1:" + std::to_string(port)).c_str(), 1);
  static PosixPlatform platform;
  InstallPlatform(&platform);
  ResetDoorState();
  ResetVideo();
  InitLocalScreen();
  SetTextWindow(1, 1, 80, 23);
  Door.TimeLeft = 999;
  Door.LastActivity = Door.MinuteMark = ClockSecondsRounded();
  if (port > 0) {
    Door.ComPort = 1;
    int16_t irq = 0;
    if (ComOpen(1, irq, 8, 0, 38400, 3, 0) != 0) {
      Say("error the line did not open");
      std::exit(1);
    }
  }
  return platform;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "wait" && argc == 4) {
    g_out = fdopen(atoi(argv[3]), "w");
    PosixPlatform& platform = Start(atoi(argv[2]));
    Say("ready");
    const int64_t cpu0 = CpuUs(), wall0 = MonotonicNs();
    int16_t source = 0;
    GetKey(source);
    const int64_t cpu1 = CpuUs(), wall1 = MonotonicNs();
    Say(std::to_string(cpu1 - cpu0) + " " + std::to_string((wall1 - wall0) / 1000));
    platform.Shutdown();
    return 0;
  }
  if (mode == "keys" && argc == 5) {
    g_out = fdopen(atoi(argv[3]), "w");
    PosixPlatform& platform = Start(atoi(argv[2]));
    if (atoi(argv[2]) == 0 && !platform.HasConsole()) {
      Say("error no console");
      return 1;
    }
    Say("ready");
    for (int i = atoi(argv[4]); i > 0; --i) {
      int16_t source = 0;
      GetKey(source);
      Say("t " + std::to_string(MonotonicNs()));
    }
    platform.Shutdown();
    return 0;
  }
  if (mode == "startup" && argc == 5) {
    g_out = fdopen(atoi(argv[4]), "w");
    const int64_t t0 = MonotonicNs();
    static PosixPlatform platform;
    InstallPlatform(&platform);
    SetCommandLine(std::string(argv[2]) + " LOCAL");
    InitDoor();
    const int64_t t1 = MonotonicNs();
    DisplayFile(argv[3]);
    platform.IdleWait(0);  // draws the console now, whatever the frame rate
    const int64_t t2 = MonotonicNs();
    Say(std::to_string((t1 - t0) / 1000) + " " + std::to_string((t2 - t0) / 1000) + " " +
        std::to_string(vantra::bench::PeakRssKb(getpid())));
    platform.Shutdown();
    return 0;
  }
  std::fprintf(stderr, "usage: vxbench_probe wait PORT FD | keys PORT FD N | startup CONFIG SCREEN FD\n");
  return 2;
}
