// vxdemo: the demonstration door on the real machine.
//
// -h/--help and --version as the first argument are answered before the
// door starts (nothing of the terminal is taken); any other command line is
// the door's own, read as InitDoor reads it (LOCAL anywhere in it).
#include <cstdio>
#include <cstring>
#include <exception>

#include "demo/demo.h"
#include "platform/system/posix.h"
#include "vantra/init.h"

#ifndef VXDEMO_VERSION
#define VXDEMO_VERSION "unknown"
#endif
#ifndef VXDEMO_DOC_DIR
#define VXDEMO_DOC_DIR "docs"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: vxdemo CONFIG [LOCAL]\n"
    "       vxdemo -h | --help | --version\n"
    "\n"
    "The VANTRA demonstration door. A BBS starts it for one caller with the\n"
    "door configuration file CONFIG, which names the drop file of the call.\n"
    "LOCAL, anywhere on the command line, is a session at the sysop's own\n"
    "keyboard: no drop file, no line.\n"
    "\n"
    "  -h, --help   show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "The line to the caller: VANTRA_COM1 .. VANTRA_COM4 or VANTRA_LINE, set to\n"
    "a device path, stdio, fd:N, connect:HOST:PORT, listen:PORT or\n"
    "listen:HOST:PORT; with none set, standard input when it is a socket\n"
    "(telnet) or a pipe (standard I/O).\n"
    "\n"
    "Exit status: 0 ended normally (also F7), 1 could not start, 2 carrier lost\n"
    "or SIGHUP/SIGTERM, 3 time up, 4 idle, 5 the sysop hung up (F9).\n"
    "\n"
    "Setting a door up under a BBS: " VXDEMO_DOC_DIR "/bbs-setup.md\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("vxdemo (VANTRA) " VXDEMO_VERSION);
    return 0;
  }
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
