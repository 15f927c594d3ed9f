// wall: the door on the real machine. The BBS starts it as
//   wall <door configuration> [LOCAL] [--data FILE] [--art NAME]
// in the folder that holds its data file (WALL.DAT unless given).
#include "platform/system/file_system.h"
#include "wall.h"

#ifndef WALL_DATA_FILE
#define WALL_DATA_FILE "WALL.DAT"
#endif
#ifndef WALL_ART_DIR
#define WALL_ART_DIR ""
#endif

namespace {

// WALL (the art, WALL.ANS) where the door runs, else beside the program,
// else where it was installed; "" when there is none.
std::string FindArt() {
  for (std::string dir : {std::string(), vantra::ProgramDirectory(), std::string(WALL_ART_DIR)}) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    if (!vantra::ResolveExistingFile(dir + "WALL.ANS").empty()) return dir + "WALL";
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  vantra::SetLogName("wall");
  return vantra::RunDoor(argc, argv, [](vantra::Door& door) {
    wall::WallSettings settings{WALL_DATA_FILE, FindArt()};
    std::string error;
    if (!wall::ParseSettings(door.Args(), settings, error)) {
      door.Log("{}", error);
      door.Print("|RThis door is not set up right; the sysop has been told.\r\n");
      return;
    }
    wall::RunWall(door, settings);
  });
}
