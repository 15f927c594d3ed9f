// The general-information screen: the demo's own art file, looked for next
// to where the door runs, then next to the program, then where it was
// installed. A file found nowhere leaves the caller the prompt alone and
// the sysop one line in the door's log naming the file.
#include "demo/geninfo.h"

#include "demo/style.h"
#include "platform/platform.h"
#include "platform/system/file_system.h"
#include "session/door_files.h"
#include "session/door_state.h"
#include "session/text.h"
#include "terminal/file_display.h"

#ifndef VXDEMO_ART_DIR
#define VXDEMO_ART_DIR ""
#endif

namespace vantra {

std::string GenInfoPrefix() {
  if (FileExists("GENINFO.*") == -1) return "";
  std::string program_dir = ProgramDirectory();
  if (!program_dir.empty() && FileExists(program_dir + "GENINFO.*") == -1) return program_dir;
  std::string art_dir = VXDEMO_ART_DIR;
  if (!art_dir.empty() && art_dir.back() != '/') art_dir += '/';
  return art_dir;
}

void ShowGeneralInfo(const std::string& prefix) {
  // The display routines put the extension on only when the name has no
  // "." at all, so a directory such as build.v2/ needs it spelt out.
  bool dotted = prefix.find('.') != std::string::npos;
  std::string missing;
  if (Door.GraphicsMode == kGraphicsAnsi) {
    if (DisplayAnsiFile(prefix + (dotted ? "GENINFO.ANS" : "GENINFO")) == -1)
      missing = "GENINFO.ANS";
  } else if (Door.GraphicsMode == kGraphicsAvatar) {
    if (DisplayAvatarFile(prefix + (dotted ? "GENINFO.AVT" : "GENINFO")) == -1)
      missing = "GENINFO.AVT";
  }
  if (!missing.empty()) {
    std::string where = prefix.empty() ? missing + " in the current folder" : prefix + missing;
    CurrentPlatform().SystemLog("vxdemo", "node " + DecimalText(Door.NodeNumber) + ": " + where +
                                              " not found: General Info shows no art");
  }
  StandardPrompt();
}

void GeneralInfo() {
  ShowGeneralInfo(GenInfoPrefix());
}

}  // namespace vantra
