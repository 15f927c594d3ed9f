// Where the console sockets live.
//
// One folder holds a socket per running node, named node<N>.sock. The
// folder is VANTRA_CONSOLE_DIR when set, else $XDG_RUNTIME_DIR/vantra, else
// /tmp/vantra-<uid>. The door makes its last component (mode 0700) when it
// is missing; both the door and vxsysop refuse a folder that is a symbolic
// link, not a folder, or writable by group or others, because whoever can
// write there could put a socket of their own in a node's place.
#pragma once

#include <string>
#include <string_view>

namespace vantra {

// The folder for these settings; "" for a variable that is unset.
std::string ChooseConsoleDir(const std::string& console_dir, const std::string& runtime_dir,
                             unsigned uid);
// The folder the environment of this process names.
std::string ConsoleDirFromEnvironment();

std::string NodeSocketName(int node);
// The node of a socket's file name ("node12.sock" -> 12), -1 for any other
// name.
int NodeOfSocketName(std::string_view name);

// Checks the folder as said above; `owner` is its owner. False with `error`.
bool CheckConsoleDir(const std::string& dir, unsigned& owner, std::string& error);
// Makes the folder when missing, then checks it and that it is ours.
bool PrepareConsoleDir(const std::string& dir, std::string& error);

}  // namespace vantra
