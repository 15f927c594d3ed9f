// InitDoor: command line, configuration, drop file, local screen, clock,
// serial port, in that order.
//
// The command line is upper-cased and searched for the letters LOCAL
// anywhere, also inside a path: what stands before them is the
// configuration file's name. Start-up failures are shown on the local
// console only (the caller sees nothing) and end the program with status 1.
// A line that cannot be opened is one of them too: a node with nobody on
// it would sit out the idle limit and then write the caller's minutes
// away. The kit says on the console why it failed.
#include "vantra/init.h"

#include <cstdlib>

#include "input/charset_probe.h"
#include "input/sysop_keys.h"
#include "platform/platform.h"
#include "input/minute_tick.h"
#include "platform/video.h"
#include "session/clock.h"
#include "session/config.h"
#include "session/door_files.h"
#include "session/door_state.h"
#include "session/dropfile.h"
#include "session/exit.h"
#include "session/serial.h"
#include "session/text.h"
#include "terminal/cursor.h"
#include "terminal/driver.h"
#include "terminal/output.h"

namespace vantra {

namespace {

std::string command_line;
// Set by SetDoorArguments: the configuration's path as given, and LOCAL.
bool have_arguments = false;
std::string argument_config;
bool argument_local = false;

[[noreturn]] void StartFailure(const std::string& message) {
  Platform& p = CurrentPlatform();
  p.ConsoleClear();
  p.ConsolePrint(message);
  p.EndProgram(kExitStartupFailure);
  std::abort();  // a platform's EndProgram never returns
}

std::string TrimBlanks(const std::string& s, bool left, bool right) {
  size_t b = 0, e = s.size();
  if (left)
    while (b < e && s[b] == ' ') ++b;
  if (right)
    while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

void SetCommandLine(const std::string& line) {
  command_line = line;
  have_arguments = false;
}

void SetDoorArguments(const std::string& config_path, bool local) {
  have_arguments = true;
  argument_config = config_path;
  argument_local = local;
}

void SetCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  command_line = line;
  have_arguments = false;
}

void InitDoor() {
  CurrentPlatform().IgnoreBreak();

  std::string line = UpperAscii(TrimBlanks(command_line, true, false));
  size_t local_at = line.find("LOCAL");
  bool local = local_at != std::string::npos;
  std::string config_name =
      local ? TrimBlanks(line.substr(0, local_at), false, true) : TrimBlanks(line, true, true);
  if (have_arguments) {
    local = argument_local;
    config_name = argument_config;
  }
  if (config_name.empty()) StartFailure("No config file specified...");

  int16_t config = OpenInputFile(config_name);
  if (config == -1) {
    // There but no regular file (a FIFO, a device): say what it is.
    StartFailure(FileExists(config_name) == -1 ? config_name + ": " + FsLastError()
                                               : config_name + " not found...");
  }
  std::string problem = ReadConfigFile(config, config_name);
  if (!problem.empty()) StartFailure(problem);

  if (local) {
    Door.SecurityLevel = 100;
    Door.TimeLeft = 999;
    Door.UserName = Door.SysopName;
    Door.BaudRate = "LOCAL";
    Door.ComPort = 0;
    Door.GraphicsMode = kGraphicsAnsi;
    Door.UserLocation = "N/A";
  } else {
    if (Door.DropFileType < kDropFileDorinfo || Door.DropFileType > kDropFileLast)
      StartFailure(config_name + ": drop-file type " + DecimalText(Door.DropFileType) +
                   " is not one of 1 to 6");
    problem = ReadDropFile();
    if (!problem.empty()) StartFailure(problem);
  }

  CurrentPlatform().SetNodeInfo(Door.NodeNumber, Door.UserName);
  // While output waits for a line that holds it, the sysop's keys and the
  // clock go on.
  SetOutputWaitRound(&OutputWaitSysopRound);
  InitLocalScreen();
  SetTextWindow(1, 1, 80, 23);
  Video().cursor_visible = true;
  Door.LastActivity = ClockSecondsRounded();
  Door.MinuteMark = ClockSecondsRounded();
  // A door that never seeds must still not draw the same numbers each run.
  CurrentPlatform().SeedRandomFresh();
  ClearScreen();

  if (local) {
    Door.DropFileType = kDropFileNone;
    return;
  }
  if (Door.ComPort != 0) {
    int16_t irq = 0;
    if (ComOpen(Door.ComPort, irq, 8, 0, Round32(NumericValue(Door.BaudRate)), 3, 0) != 0) {
      // The drop file stays as the BBS wrote it.
      CurrentPlatform().EndProgram(kExitStartupFailure);
      std::abort();  // a platform's EndProgram never returns
    }
  }
  // A caller who comes with no minutes left has none to spend here: the
  // session ends before it began, and the BBS gets 0 back.
  if (Door.TimeLeft <= 0) EndTimeUp();
  StartCallerCharset();
}

}  // namespace vantra
