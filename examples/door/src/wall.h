// The Wall: a door where each caller may leave one line for the next ones.
#pragma once

#include <string>

namespace wall {

struct WallSettings {
  std::string data_file;  // path on disk of the wall's data (the sysop's choice)
  std::string art_file;   // display file shown above the wall ("" for none)
};

// The door's main procedure, between InitDoor and ExitDoor: shows the wall,
// lets the caller write on it once, returns when the caller leaves.
void RunWall(const WallSettings& settings);

}  // namespace wall
