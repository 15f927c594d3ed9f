// What the fuzz targets share: one scripted machine for the process, a fresh
// session per input, and checks that abort with a message when an invariant
// breaks (libFuzzer then keeps the input as a crash).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "vantra/testing.h"

namespace vantra::fuzz {

inline ScriptedPlatform& Machine() {
  static ScriptedPlatform* machine = new ScriptedPlatform;
  return *machine;
}

// A folder of this process for the target's files ("/tmp/vantra-fuzz-
// <tag>-XXXXXX/"), made once and removed at exit. One tag per target.
inline std::string TempFolder(const char* tag) {
  static std::string dir = [tag] {
    static char made[64];  // outlives the string at exit
    std::snprintf(made, sizeof made, "/tmp/vantra-fuzz-%s-XXXXXX", tag);
    if (!mkdtemp(made)) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made, ec);
    });
    return std::string(made) + "/";
  }();
  return dir;
}

// Everything back to a blank machine and empty session records.
inline void FreshSession() {
  ResetProcessState();
  Machine().Reset();
  InstallPlatform(&Machine());
}

[[noreturn]] inline void Violation(const char* what, const char* file, int line) {
  std::fprintf(stderr, "\n*** invariant violated at %s:%d: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(cond) \
  ((cond) ? (void)0 : ::vantra::fuzz::Violation(#cond, __FILE__, __LINE__))

// Reads the input from the front: bytes for choices, the rest as data.
struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  std::string Rest() {
    std::string s(reinterpret_cast<const char*>(data), size);
    data += size;
    size = 0;
    return s;
  }
  std::string Take(size_t n) {
    n = n < size ? n : size;
    std::string s(reinterpret_cast<const char*>(data), n);
    data += n;
    size -= n;
    return s;
  }
};

// A copy of video memory, to show what a run did not touch.
struct VideoCopy {
  std::vector<uint8_t> bytes;
  VideoCopy() : bytes(Video().bytes, Video().bytes + VideoRam::kSize) {}
  // Pages 1 to 7 as they were.
  bool OtherPagesSame() const {
    return std::memcmp(bytes.data() + VideoRam::kPageBytes, Video().bytes + VideoRam::kPageBytes,
                       VideoRam::kSize - VideoRam::kPageBytes) == 0;
  }
  // Page 0 rows first..last (1-based) as they were.
  bool RowsSame(int first, int last) const {
    for (int r = first; r <= last; ++r) {
      size_t o = size_t(r - 1) * VideoRam::kRowBytes;
      if (std::memcmp(bytes.data() + o, Video().bytes + o, VideoRam::kRowBytes) != 0) return false;
    }
    return true;
  }
};

}  // namespace vantra::fuzz
