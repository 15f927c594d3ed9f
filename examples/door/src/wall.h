// The Wall: a door where each caller may leave one line for the next ones.
#pragma once

#include <string>

#include "vantra/door.h"

namespace wall {

struct WallSettings {
  std::string data_file;  // path on disk of the wall's data (the sysop's choice)
  std::string art_file;   // ANSI art shown above the wall, without ".ANS" ("" for none)
};

// The door's own arguments: "--data FILE" and "--art NAME" (art without
// its extension). False with `error` for anything else.
bool ParseSettings(const std::vector<std::string>& args, WallSettings& settings,
                   std::string& error);

// The whole door: shows the wall, lets the caller write on it once,
// returns when the caller leaves.
void RunWall(vantra::Door& door, const WallSettings& settings);

}  // namespace wall
