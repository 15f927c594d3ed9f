// vxsysop: the sysop's seat at a door that runs without a terminal.
//
// `vxsysop` lists the running nodes; `vxsysop N` shows node N's local
// screen on this terminal and makes this keyboard its local keyboard
// (F7 to F10, the Ctrl+arrows, the chat). Ctrl+] detaches and leaves the
// door running. The doors' sockets are looked for where the doors put them
// (VANTRA_CONSOLE_DIR, else $XDG_RUNTIME_DIR/vantra, else /tmp/vantra-<uid>),
// or in the folder given with -d.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console/console_socket_place.h"
#include "tools/vxsysop/console_socket_client.h"

namespace {

constexpr const char* kUsage =
    "usage: vxsysop [-d DIR] [NODE]\n"
    "Without NODE, lists the nodes whose doors offer their console: node,\n"
    "caller, time left, since when, process.\n"
    "With NODE, attaches this terminal to that node's local console: its\n"
    "screen with the status line, and this keyboard as the door's local\n"
    "keyboard (F7 exit, F8 shell here, F9 hang up, F10 chat, Ctrl+arrows).\n"
    "Ctrl+] detaches; the door carries on.\n"
    "  -d DIR  the doors' socket folder (default: $VANTRA_CONSOLE_DIR, else\n"
    "          $XDG_RUNTIME_DIR/vantra, else /tmp/vantra-<uid>)\n"
    "Exit status: 0 listed or detached or the node ended, 1 the node could\n"
    "not be attached, 2 bad arguments or no terminal.\n";

bool ParseNode(const char* text, int& node) {
  if (!*text || std::strlen(text) > 5) return false;
  node = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    node = node * 10 + (*p - '0');
  }
  return node <= 32767;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = vantra::ConsoleDirFromEnvironment();
  int node = -1;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "-d" && i + 1 < argc) {
      dir = argv[++i];
      while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    } else if (node < 0 && ParseNode(argv[i], node)) {
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  return node < 0 ? vantra::ListNodes(dir) : vantra::AttachToNode(dir, node);
}
