// The sysop's side of the console socket: what vxsysop does.
//
// Listing connects to every node<N>.sock of the folder and asks each door
// for its status. Attaching takes this terminal the way a door takes its
// own (raw mode, the alternate screen), draws the door's screen with the
// console renderer, decodes the sysop's keys to PC keys and sends them; the
// detach key (Ctrl+], byte 29) is not sent but ends the attachment, and the
// door carries on. When the door asks for the shell right after the sysop's
// F8, it runs here, as the sysop's own user on the sysop's terminal. The terminal is put back on
// every way out.
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

constexpr char kDetachKey = 0x1D;  // Ctrl+]

// What a door sends is untrusted: the socket may belong to any program of
// the folder owner's. The one frame that makes vxsysop act beyond drawing,
// the shell, is taken only in answer to an F8 this sysop has just sent, once
// per F8; any other shell frame is answered "shell ended" at once and runs
// nothing.
class ShellGate {
 public:
  static constexpr int64_t kAnswerMs = 10000;  // a busy door takes a while
  void KeySent(const std::string& key, int64_t now_ms);
  bool TakeShell(int64_t now_ms);

 private:
  int64_t f8_ms_ = -1;  // when the unanswered F8 went; -1 for none
};

// Connects to node `node` in `dir` after the folder's and the door's checks
// (console_socket_place.h, console_socket_peer.h). A connected descriptor,
// or -1 with `error`.
int ConnectToNode(const std::string& dir, int node, std::string& error);

// Prints the running nodes of `dir` on standard output. Exit status: 0, or
// 1 when the folder cannot be read.
int ListNodes(const std::string& dir);

// Attaches this terminal to node `node` until the sysop detaches or the door
// ends. Exit status: 0 after either, 1 when the node could not be attached
// (the reason on standard error), 2 without a terminal.
int AttachToNode(const std::string& dir, int node);

}  // namespace vantra
