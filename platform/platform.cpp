// The process-wide current platform.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace vantra {

namespace {
Platform* g_platform = nullptr;
}

Platform& CurrentPlatform() {
  if (g_platform == nullptr) {
    std::fputs("vantra: no platform installed before the first library call\n", stderr);
    std::abort();
  }
  return *g_platform;
}

// Keeps the bare pointer without taking ownership: nothing here deletes it, so the installed
// object must outlive every later CurrentPlatform call.
void InstallPlatform(Platform* platform) { g_platform = platform; }

}  // namespace vantra
