// The demonstration door's main procedure: start the library, refuse a
// caller without ANSI or AVATAR, then the title screen and the ten-entry
// menu until the caller leaves.
#include "demo/demo.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/demos.h"
#include "demo/geninfo.h"
#include "demo/widget_demos.h"
#include "platform/platform.h"
#include "platform/rounding.h"
#include "session/clock.h"
#include "session/door_state.h"
#include "session/exit.h"
#include "terminal/color.h"
#include "terminal/cursor.h"
#include "vantra/init.h"
#include "widgets/dialog.h"
#include "widgets/window.h"

namespace vantra {

namespace {

void DrawTitleScreen() {
  ChangeColor(0, 0);
  ClearScreen();
  MakeWindow(1, 2, 5, 79, "", "", 1, 9, 0, 1, 0);
  MakeWindow(21, 2, 23, 79, "", "", 1, 9, 0, 1, 0);
  PrintAt(2, 28, "VANTRA(TM) Demo v1.0", 7, 1);
  PrintAt(3, 23, "VANTRA door library for Linux BBSes", 7, 1);
  PrintAt(4, 31, "(c) The VANTRA team", 7, 1);
  PrintAt(22, 6, "[2]=Down, [8]=Up, [7]=Top, [1]=Bottom, [ENTER]=Select Item, [ESC]=Exit", 7, 1);
}

std::vector<std::string> MenuItems() {
  return {"",
          "1. General Info",
          "2. Dialog Box Demo",
          "3. Ansi/Avatar Demo",
          "4. Make Window Demo",
          "5. Input Demo",
          "6. Save/Restore Demo",
          "7. Color Code Demo",
          "8. Play ANSI Music",
          "9. ANSI/AVATAR Detect",
          "10. Exit VX Demo"};
}

[[noreturn]] void LeaveDemo() {
  ExitDoor();
  CurrentPlatform().ConsoleClear();
  CurrentPlatform().EndProgram(kExitNormal);
  std::abort();  // the compiler does not see the virtual call's [[noreturn]]
}

}  // namespace

void RunDemo() {
  InitDoor();
  if (Door.GraphicsMode == kGraphicsPlain) {
    // For the sysop only: the caller's emulation is set in the BBS.
    CurrentPlatform().ConsolePrint(
        "Sorry!  This DEMO requires ANSI or AVATAR to run!  Change the appropriate");
    CurrentPlatform().ConsolePrint("setting in the DOOR INFO file!");
    ExitDoorAndEnd(kExitNormal);
  }
  // Hundredths since midnight: two runs in the same second still differ.
  CurrentPlatform().SeedRandom(uint32_t(RoundHalfAway(double(ClockSeconds()) * 100.0)));

  for (;;) {
    DrawTitleScreen();
    int16_t choice = DialogBox(MenuItems(), 7, 28, 10, 21, "N", "N", "Y", 1, 9, 0, 1, 7);
    switch (choice) {
      case 1: GeneralInfo(); break;
      case 2: DialogBoxDemo(); break;
      case 3: AnsiAvatarDemo(); break;
      case 4: MakeWindowDemo(); break;
      case 5: InputDemo(); break;
      case 6: SaveRestoreDemo(); break;
      case 7: ColorCodeDemo(); break;
      case 8: MusicDemo(); break;
      case 9: DetectionDemo(); break;
      case 10:
      case -1: LeaveDemo();
      default: break;
    }
  }
}

}  // namespace vantra
