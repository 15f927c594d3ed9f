// ExitDoor: the caller's last screen handed to the line, the drop file back
// to the BBS, the serial port closed (which waits, bounded, for the screen
// to leave). The screen goes first so that it is on its way while the
// write-back syncs the file to the disk.
//
// A write-back that fails leaves the BBS its old drop file and puts one line
// on the local console; the session ends all the same, since there is no
// one left to ask.
#include "session/exit.h"

#include <cstdlib>
#include <utility>

#include "platform/platform.h"
#include "session/door_state.h"
#include "session/dropfile.h"
#include "session/serial.h"

namespace vantra {

void ExitDoor() {
  if (Door.ComPort != 0) CurrentPlatform().ComFlushOutput();
  std::string problem = WriteBackDropFile();
  if (!problem.empty()) CurrentPlatform().ConsolePrint(problem);
  if (Door.ComPort != 0) ComClose();
}

namespace {

std::function<void(ExitStatus)> before_end, instead_of_end;

}  // namespace

void SetSessionEndHooks(std::function<void(ExitStatus)> before,
                        std::function<void(ExitStatus)> instead) {
  before_end = std::move(before);
  instead_of_end = std::move(instead);
}

void ExitDoorAndEnd(ExitStatus status) {
  // Once only: nothing the hook does can end the session a second time.
  if (auto before = std::exchange(before_end, nullptr)) before(status);
  ExitDoor();
  if (instead_of_end) instead_of_end(status);
  CurrentPlatform().EndProgram(status);
  std::abort();  // a platform's EndProgram never returns
}

}  // namespace vantra
