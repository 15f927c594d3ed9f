// The sysop's side of the console socket: what vxsysop does.
//
// Listing connects to every node<N>.sock of the folder and asks each door
// for its status. Attaching takes this terminal the way a door takes its
// own (raw mode, the alternate screen), draws the door's screen with the
// console renderer, decodes the sysop's keys to PC keys and sends them; the
// detach key (Ctrl+], byte 29) is not sent but ends the attachment, and the
// door carries on. When the door asks for the shell, it runs here, as the
// sysop's own user on the sysop's terminal. The terminal is put back on
// every way out.
#pragma once

#include <string>

namespace vantra {

constexpr char kDetachKey = 0x1D;  // Ctrl+]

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
