// ResetProcessState: each floor's own state, reset from the top so that no
// floor needs to know the others.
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
  SetFileFault(0, std::string());
  SetFileReadFault(-1);
  SetReplaceHook({});
  ResetVideo();
  SetSessionEndHooks(nullptr, nullptr);
  SetIdleLimit(kDefaultIdleLimit);
  SetOutputWaitRound(nullptr);
  ResetLateReports();
}

}  // namespace vantra
