// ResetProcessState: each floor's own state, reset from the top so that no
// floor needs to know the others.
//
// None of it goes through the installed platform: the test fixtures reset
// before they install theirs, and the platform keeps its own state (the
// scripted one has Reset). So the line a DOOR32.SYS named is put back where
// the POSIX line opener keeps it, not through Platform::SetDoor32Line,
// which is how a session hands the line to whichever platform it runs on.
#include "vantra/reset.h"

#include "input/input_round.h"
#include "input/minute_tick.h"
#include "platform/line/line_open.h"
#include "platform/system/file_system.h"
#include "platform/video.h"
#include "session/door_files.h"
#include "session/door_state.h"
#include "session/exit.h"
#include "terminal/output.h"
#include "vantra/init.h"

namespace vantra {

void ResetProcessState() {
  CloseAllFiles();
  ResetDoorState();
  SetCommandLine(std::string());
  SetDoor32Handle(0, -1);
  ResetFileLayer();
  ResetVideo();
  SetSessionEndHooks(nullptr, nullptr);
  SetIdleLimit(kDefaultIdleLimit);
  SetOutputWaitRound(nullptr);
  ResetLateReports();
}

}  // namespace vantra
