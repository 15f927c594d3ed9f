// ExitDoor: the drop file back to the BBS, the serial port closed.
//
// A write-back that fails leaves the BBS its old drop file and puts one line
// on the local console; the session ends all the same, since there is no
// one left to ask.
#include "session/exit.h"

#include <cstdlib>

#include "platform/platform.h"
#include "session/door_state.h"
#include "session/dropfile.h"
#include "session/serial.h"

namespace vantra {

void ExitDoor() {
  std::string problem = WriteBackDropFile();
  if (!problem.empty()) CurrentPlatform().ConsolePrint(problem);
  if (Door.ComPort != 0) ComClose();
}

void ExitDoorAndEnd(ExitStatus status) {
  ExitDoor();
  CurrentPlatform().EndProgram(status);
  std::abort();  // a platform's EndProgram never returns
}

}  // namespace vantra
