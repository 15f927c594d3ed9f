// Guess the Number on the real machine. The BBS starts it as
//   guess <door configuration> [LOCAL] [--scores FILE]
// in the folder that holds its top-ten file (GUESS.TOP unless given).
#include "game.h"

int main(int argc, char** argv) {
  vantra::SetLogName("guess");
  return vantra::RunDoor(argc, argv, [](vantra::Door& door) {
    guess::Settings settings;
    std::string error;
    if (!guess::ParseSettings(door.Args(), settings, error)) {
      door.Log("{}", error);
      door.Print("|RThis door is not set up right; the sysop has been told.\r\n");
      return;
    }
    guess::Play(door, settings);
  });
}
