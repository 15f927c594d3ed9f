// Guess the Number: the door's screens, on vantra/door.h.
#pragma once

#include <string>
#include <vector>

#include "vantra/door.h"

namespace guess {

constexpr int kTries = 7;

struct Settings {
  std::string scores = "GUESS.TOP";  // the top-ten file, shared by the nodes
};

// The door's own arguments: "--scores PATH". False with `error` for
// anything else.
bool ParseSettings(const std::vector<std::string>& args, Settings& settings, std::string& error);

// The whole door: the menu, the games, the top ten; returns when the
// caller leaves.
void Play(vantra::Door& door, const Settings& settings);

}  // namespace guess
