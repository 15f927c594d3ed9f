// wall: the door on the real machine. The BBS starts it as
//   wall <door configuration> [LOCAL]
// in the folder that holds its data file.
#include <cstdio>
#include <exception>

#include "platform/system/file_system.h"
#include "platform/system/posix.h"
#include "vantra/vantra.h"
#include "wall.h"

#ifndef WALL_DATA_FILE
#define WALL_DATA_FILE "WALL.DAT"
#endif
#ifndef WALL_ART_DIR
#define WALL_ART_DIR ""
#endif

namespace {

// WALL.ANS where the door runs, else beside the program, else where it
// was installed; "" when there is none.
std::string FindArt() {
  for (std::string dir : {std::string(), vantra::ProgramDirectory(), std::string(WALL_ART_DIR)}) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    if (vantra::FileExists(dir + "WALL.ANS") == -1) return dir + "WALL.ANS";
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  vantra::PosixPlatform platform;
  vantra::InstallPlatform(&platform);
  try {
    vantra::SetCommandLine(argc, argv);
    vantra::InitDoor();  // ends the program itself when it cannot start
    wall::RunWall({WALL_DATA_FILE, FindArt()});
    vantra::ExitDoor();  // the caller's time back into the drop file
    platform.EndProgram(vantra::kExitNormal);
  } catch (const std::exception& e) {
    platform.Shutdown();  // the terminal back before the message
    std::fprintf(stderr, "wall: %s\n", e.what());
  }
  return 1;
}
