// vxbench_corpus DIR: writes the benchmark corpus into DIR (one .ANS or .AVT
// file per stream, and DISPLAY.ANS, the 1 MB file DisplayFile is timed on).
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/corpus.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vxbench_corpus DIR\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream out(dir + name, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s%s\n", dir.c_str(), name.c_str());
      return false;
    }
    std::printf("%s%s %zu bytes\n", dir.c_str(), name.c_str(), bytes.size());
    return true;
  };
  for (const auto& e : vantra::bench::MakeCorpus(512 * 1024))
    if (!write(e.name + "." + e.ext, e.bytes)) return 1;
  return write("DISPLAY.ANS", vantra::bench::MakeDisplayFile(1024 * 1024)) ? 0 : 1;
}
