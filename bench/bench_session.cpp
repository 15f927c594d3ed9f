// A door's session as seen from outside: vxbench_probe (probe.cpp) or
// vxdemo run as child processes on the real POSIX platform, the caller on
// a 127.0.0.1 socket, the sysop's console on a pseudo-terminal.
//
//  Session/wait_cpu        CPU of a door waiting in GetKey; the caller's
//                          byte comes after VXBENCH_WAIT_SECONDS (10)
//  Session/key_latency/... from a caller's byte (line) or a key typed on
//                          the console (pty) to GetKey returning it
//  Session/startup         InitDoor to the first screen drawn, peak memory
//  Session/vxdemo          vxdemo as a local session: start to the menu
//                          on the console, its peak memory; ended by SIGHUP
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/loopback.h"

namespace vantra::bench {

namespace {

std::string ExeDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string path(buf, n > 0 ? std::size_t(n) : 0);
  return path.substr(0, path.rfind('/'));
}

int WaitSeconds() {
  const char* v = getenv("VXBENCH_WAIT_SECONDS");
  return v && atoi(v) > 0 ? atoi(v) : 10;
}

// The console: a pseudo-terminal of 80x25 whose output a thread keeps
// reading (a door blocks on a full terminal) and remembers, with the time
// a looked-for text first showed.
class Console {
 public:
  explicit Console(std::string look_for = "") : look_for_(std::move(look_for)) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master_);
    unlockpt(master_);
    slave_name_ = ptsname(master_);
    winsize ws{25, 80, 0, 0};
    ioctl(master_, TIOCSWINSZ, &ws);
    thread_ = std::thread([this] { Drain(); });
  }
  ~Console() {
    stop_ = true;
    thread_.join();
    close(master_);
  }
  const std::string& SlaveName() const { return slave_name_; }
  void Type(const std::string& keys) { (void)!::write(master_, keys.data(), keys.size()); }
  int64_t SeenAtNs() const { return seen_at_.load(); }

 private:
  void Drain() {
    std::string tail;
    char buf[65536];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) {
        usleep(10000);  // no slave open yet, or it closed
        continue;
      }
      if (!look_for_.empty() && seen_at_ == 0) {
        tail.append(buf, std::size_t(n));
        if (tail.find(look_for_) != std::string::npos) seen_at_ = MonotonicNs();
        if (tail.size() > look_for_.size()) tail.erase(0, tail.size() - look_for_.size());
      }
    }
  }
  int master_ = -1;
  std::string slave_name_;
  std::string look_for_;
  std::atomic<int64_t> seen_at_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Child {
  pid_t pid = -1;
  FILE* results = nullptr;  // what the probe writes on its descriptor 3
};

// Starts `argv` with stdin/stdout on the console's terminal (a new session
// whose controlling terminal it is) or on /dev/null, stderr on /dev/null,
// and a pipe on descriptor 3.
Child Spawn(const std::vector<std::string>& args, const Console* console, const std::string& cwd = "") {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int io = console ? open(console->SlaveName().c_str(), O_RDWR) : open("/dev/null", O_RDWR);
    if (console) ioctl(io, TIOCSCTTY, 0);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(io, 0);
    dup2(io, 1);
    dup2(null_fd, 2);
    dup2(pipe_fds[1], 3);
    for (int fd = 4; fd < 256; ++fd) close(fd);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  return {pid, fdopen(pipe_fds[0], "r")};
}

std::string ReadResult(Child& c) {
  char line[256];
  if (!c.results || !fgets(line, sizeof line, c.results)) return "";
  std::string s(line);
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

rusage Reap(Child& c, int kill_after_ms) {
  rusage u{};
  int status = 0;
  const int64_t end = MonotonicNs() + int64_t(kill_after_ms) * 1000000;
  while (wait4(c.pid, &status, WNOHANG, &u) == 0) {
    if (MonotonicNs() > end) {
      kill(c.pid, SIGKILL);
      wait4(c.pid, &status, 0, &u);
      break;
    }
    usleep(2000);
  }
  if (c.results) fclose(c.results);
  c.results = nullptr;
  return u;
}

void BM_WaitCpu(benchmark::State& state) {
  for (auto _ : state) {
    int port = 0;
    const int listener = ListenLoopback(port);
    Child c = Spawn({ExeDir() + "/vxbench_probe", "wait", std::to_string(port), "3"}, nullptr);
    const int caller = AcceptWithin(listener, 5000);
    if (caller < 0 || ReadResult(c) != "ready") {
      state.SkipWithError("the waiting door did not start");
      Reap(c, 0);
      return;
    }
    sleep(unsigned(WaitSeconds()));
    (void)!send(caller, "x", 1, MSG_NOSIGNAL);
    long long cpu_us = 0, wall_us = 0;
    std::sscanf(ReadResult(c).c_str(), "%lld %lld", &cpu_us, &wall_us);
    Reap(c, 3000);
    close(caller);
    close(listener);
    if (wall_us <= 0) {
      state.SkipWithError("no result from the waiting door");
      return;
    }
    state.SetIterationTime(double(wall_us) / 1e6);
    state.counters["cpu_ms"] = double(cpu_us) / 1000;
    state.counters["cpu_percent_of_core"] = 100.0 * double(cpu_us) / double(wall_us);
  }
}

void LatencyCounters(benchmark::State& state, std::vector<double> us) {
  std::sort(us.begin(), us.end());
  auto at = [&](double q) { return us[std::min(us.size() - 1, std::size_t(q * double(us.size())))]; };
  state.counters["p50_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = us.back();
  state.counters["samples"] = double(us.size());
}

constexpr int kKeys = 200;

void BM_LineKeyLatency(benchmark::State& state) {
  for (auto _ : state) {
    int port = 0;
    const int listener = ListenLoopback(port);
    Child c = Spawn({ExeDir() + "/vxbench_probe", "keys", std::to_string(port), "3",
                     std::to_string(kKeys)},
                    nullptr);
    const int caller = AcceptWithin(listener, 5000);
    if (caller < 0 || ReadResult(c) != "ready") {
      state.SkipWithError("the door did not start");
      Reap(c, 0);
      return;
    }
    std::vector<double> us;
    const int64_t start = MonotonicNs();
    for (int i = 0; i < kKeys; ++i) {
      usleep(useconds_t(1000 + (i * 7919) % 9000));  // lands anywhere in the idle wait
      const int64_t sent = MonotonicNs();
      (void)!send(caller, "k", 1, MSG_NOSIGNAL);
      long long got = 0;
      if (std::sscanf(ReadResult(c).c_str(), "t %lld", &got) != 1) break;
      us.push_back(double(got - sent) / 1000);
    }
    state.SetIterationTime(double(MonotonicNs() - start) / 1e9);
    Reap(c, 3000);
    close(caller);
    close(listener);
    if (us.size() != std::size_t(kKeys)) {
      state.SkipWithError("keys went missing");
      return;
    }
    LatencyCounters(state, us);
  }
}

void BM_LocalKeyLatency(benchmark::State& state) {
  for (auto _ : state) {
    Console console;
    Child c = Spawn({ExeDir() + "/vxbench_probe", "keys", "0", "3", std::to_string(kKeys)}, &console);
    if (ReadResult(c) != "ready") {
      state.SkipWithError("the door did not take the console");
      Reap(c, 0);
      return;
    }
    std::vector<double> us;
    const int64_t start = MonotonicNs();
    for (int i = 0; i < kKeys; ++i) {
      usleep(useconds_t(1000 + (i * 7919) % 9000));
      const int64_t sent = MonotonicNs();
      console.Type("k");
      long long got = 0;
      if (std::sscanf(ReadResult(c).c_str(), "t %lld", &got) != 1) break;
      us.push_back(double(got - sent) / 1000);
    }
    state.SetIterationTime(double(MonotonicNs() - start) / 1e9);
    Reap(c, 3000);
    if (us.size() != std::size_t(kKeys)) {
      state.SkipWithError("keys went missing");
      return;
    }
    LatencyCounters(state, us);
  }
}

void BM_Startup(benchmark::State& state) {
  const std::string config = std::string(VXBENCH_SOURCE_DIR) + "/examples/door.cfg";
  const std::string screen = std::string(VXBENCH_BINARY_DIR) + "/GENINFO.ANS";
  for (auto _ : state) {
    Console console;
    Child c = Spawn({ExeDir() + "/vxbench_probe", "startup", config, screen, "3"}, &console);
    long long init_us = 0, drawn_us = 0, rss_kb = 0;
    const int got = std::sscanf(ReadResult(c).c_str(), "%lld %lld %lld", &init_us, &drawn_us, &rss_kb);
    Reap(c, 3000);
    if (got != 3) {
      state.SkipWithError("the door did not start");
      return;
    }
    state.SetIterationTime(double(drawn_us) / 1e6);
    state.counters["init_door_ms"] = double(init_us) / 1000;
    state.counters["first_screen_ms"] = double(drawn_us) / 1000;
    state.counters["maxrss_KB"] = double(rss_kb);
  }
}

// The real program: from fork to its menu on the console, then ended by a
// hang-up signal (a session ending from outside); its peak memory (VmHWM)
// is read while the menu waits for a key.
void BM_Vxdemo(benchmark::State& state) {
  const std::string config = std::string(VXBENCH_SOURCE_DIR) + "/examples/door.cfg";
  for (auto _ : state) {
    Console console("Exit VX Demo");
    const int64_t start = MonotonicNs();
    Child c = Spawn({std::string(VXBENCH_BINARY_DIR) + "/vxdemo", config, "LOCAL"}, &console,
                    VXBENCH_BINARY_DIR);
    while (console.SeenAtNs() == 0 && MonotonicNs() - start < 10'000'000'000) usleep(1000);
    const int64_t seen = console.SeenAtNs();
    usleep(100000);  // the menu is up and waiting for a key
    const long peak_kb = PeakRssKb(c.pid);
    kill(c.pid, SIGHUP);
    Reap(c, 5000);
    if (seen == 0) {
      state.SkipWithError("vxdemo did not show its menu");
      return;
    }
    state.SetIterationTime(double(seen - start) / 1e9);
    state.counters["to_menu_ms"] = double(seen - start) / 1e6;
    state.counters["maxrss_KB"] = double(peak_kb);
  }
}

[[maybe_unused]] const bool registered = [] {
  benchmark::RegisterBenchmark("Session/wait_cpu", BM_WaitCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("Session/key_latency/line", BM_LineKeyLatency)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Session/key_latency/console", BM_LocalKeyLatency)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Session/startup", BM_Startup)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Session/vxdemo", BM_Vxdemo)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

}  // namespace vantra::bench
