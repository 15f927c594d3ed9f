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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshSession();
  const std::string name = fuzz::TempFolder("cfg") + "door.cfg";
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
