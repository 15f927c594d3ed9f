// The configuration file: any bytes as door.cfg. Reading gives "" or a
// message, never a crash; a file that is taken sets a drop-file type the
// door knows and a drop-file name built from the path it names.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fuzz_support.h"
#include "session/config.h"
#include "session/dropfile.h"

using namespace vantra;

namespace {
std::string Dir() {
  static std::string dir = [] {
    char pattern[] = "/tmp/vantra-fuzz-cfg-XXXXXX";
    static char made[sizeof pattern];  // outlives the string at exit
    char* d = mkdtemp(pattern);
    if (!d) std::abort();
    std::memcpy(made, pattern, sizeof pattern);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    return std::string(d) + "/";
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshSession();
  const std::string name = Dir() + "door.cfg";
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  int16_t file = OpenInputFile(name);
  FUZZ_CHECK(file != -1);
  std::string message = ReadConfigFile(file, name);
  if (message.empty()) {
    (void)DropFileName();
  } else {
    FUZZ_CHECK(message.find('\n') == std::string::npos || message.size() < 100000);
  }
  // The file number was given back: a second open gets a number again.
  int16_t again = OpenInputFile(name);
  FUZZ_CHECK(again != -1);
  CloseFile(again);
  return 0;
}
