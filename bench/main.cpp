// vxbench: the benchmarks (Google Benchmark's command line). Standard input
// is put on /dev/null first, so the POSIX platform never takes this
// terminal for a sysop's console. The JSON written with --benchmark_out
// carries each benchmark's load: the machine's one-minute load average
// when it finished (counter load_avg_1m), as the machine is shared and a
// figure says little without the load it was measured under.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class LoadJsonReporter : public benchmark::JSONReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    double load[1] = {0};
    std::vector<Run> with_load = reports;
    if (getloadavg(load, 1) == 1) {
      for (Run& run : with_load) run.counters["load_avg_1m"] = benchmark::Counter(load[0]);
    }
    JSONReporter::ReportRuns(with_load);
  }
};

// The file reporter is ours only for JSON output to a file (the library
// refuses a file reporter without --benchmark_out).
bool JsonToFile(int argc, char** argv) {
  bool out = false, json = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--benchmark_out=", 0) == 0 && a.size() > std::strlen("--benchmark_out=")) out = true;
    if (a.rfind("--benchmark_out_format=", 0) == 0) json = a == "--benchmark_out_format=json";
  }
  return out && json;
}

}  // namespace

int main(int argc, char** argv) {
  if (isatty(STDIN_FILENO)) {
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    close(null_fd);
  }
  signal(SIGPIPE, SIG_IGN);
  const bool json_file = JsonToFile(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (json_file) {
    LoadJsonReporter file_reporter;
    benchmark::RunSpecifiedBenchmarks(nullptr, &file_reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
