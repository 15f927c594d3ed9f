// vxdemo: the demonstration door on the real machine.
#include <cstdio>
#include <exception>

#include "demo/demo.h"
#include "platform/system/posix.h"
#include "vantra/init.h"

int main(int argc, char** argv) {
  vantra::PosixPlatform platform;
  vantra::InstallPlatform(&platform);
  try {
    vantra::SetCommandLine(argc, argv);
    vantra::RunDemo();
  } catch (const std::exception& e) {
    platform.Shutdown();  // the terminal back before the message
    std::fprintf(stderr, "vxdemo: %s\n", e.what());
  } catch (...) {
    platform.Shutdown();
    std::fprintf(stderr, "vxdemo: stopped by an unexpected error\n");
  }
  return 1;
}
