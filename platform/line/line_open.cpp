// Choosing and opening the line for a port. In this order: the descriptor
// that DOOR32.SYS names (comm type 1 or 2), the kit's setting for the port
// (VANTRA_COM<n>), the setting for any port (VANTRA_LINE), and with nothing
// set, standard input as the BBS left it: a socket is the caller's telnet
// connection, a pipe is standard I/O. Nothing else is taken for a line; in
// particular no serial port is opened unless it is named, since on a server
// /dev/ttyS0 may well be its own serial console.
// A handed-over descriptor is driven by what it is, not by what the drop
// file calls it: a socket speaks telnet, a terminal is a serial line. It
// must be one the door was started with, never one it opened itself (its
// console socket, say).
#include "platform/line/line_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/line/line_serial.h"
#include "platform/line/line_settings.h"
#include "platform/line/line_socket.h"
#include "platform/line/line_stdio.h"
#include "platform/line/line_stream.h"
#include "platform/line/line_telnet.h"
#include "platform/line/start_descriptors.h"

extern char** environ;

namespace vantra {

namespace {

int g_door32_type = 0;
int g_door32_handle = -1;

std::unique_ptr<LineKit> OpenOnFd(int fd, const SerialParams& params, std::string& error) {
  struct stat st {};
  if (fcntl(fd, F_GETFD) < 0 || fstat(fd, &st) != 0) {
    error = "descriptor " + std::to_string(fd) + " is not open";
    return nullptr;
  }
  if (!HandedOver(fd)) {
    error = "descriptor " + std::to_string(fd) +
            " was not handed to the door (it is one the door opened itself)";
    return nullptr;
  }
  // Ours alone from here: the sysop's shell does not get the caller's line.
  // (The flag belongs to this process's descriptor; the BBS's is untouched.)
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
  if (S_ISSOCK(st.st_mode)) return OpenTelnetLine(fd, false, error);
  if (isatty(fd)) return SerialLineOnFd(fd, params, error);
  error = "descriptor " + std::to_string(fd) + " is neither a socket nor a terminal";
  return nullptr;
}

std::unique_ptr<LineKit> OpenSetting(const LineSetting& s, const SerialParams& params,
                                     std::string& error) {
  switch (s.kind) {
    case LineSetting::Kind::kDevice: return OpenSerialDevice(s.path, params, error);
    case LineSetting::Kind::kStdio: return OpenStdioLine();
    case LineSetting::Kind::kFd: return OpenOnFd(s.fd, params, error);
    case LineSetting::Kind::kConnect: {
      int fd = ConnectTcp(s.host, s.port, error);
      return fd < 0 ? nullptr : OpenTelnetLine(fd, true, error);
    }
    case LineSetting::Kind::kListen: {
      int fd = AcceptOneTcp(s.host, s.port, error);
      return fd < 0 ? nullptr : OpenTelnetLine(fd, true, error);
    }
  }
  return nullptr;
}

// No setting: what standard input is says which line the BBS meant.
std::unique_ptr<LineKit> OpenFromStandardInput(const std::string& com, std::string& error) {
  struct stat st {};
  if (fstat(STDIN_FILENO, &st) == 0) {
    if (S_ISSOCK(st.st_mode)) return OpenTelnetLine(STDIN_FILENO, false, error);
    if (S_ISFIFO(st.st_mode)) return OpenStdioLine();
  }
  error = com + ": no line is set and standard input is neither a socket nor a pipe: set VANTRA_" +
          com + " or VANTRA_LINE to a device path (/dev/ttyS0), stdio, fd:N, connect:HOST:PORT, " +
          "listen:PORT or listen:HOST:PORT";
  return nullptr;
}

}  // namespace

void SetDoor32Handle(int comm_type, int handle) {
  g_door32_type = comm_type;
  g_door32_handle = handle;
}

bool LineSettingsUseStdio() {
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (!eq || std::strcmp(eq + 1, "stdio") != 0) continue;
    std::string name(*e, size_t(eq - *e));
    if (name == "VANTRA_LINE") return true;
    if (name.rfind("VANTRA_COM", 0) == 0 && name.size() > 10 &&
        name.find_first_not_of("0123456789", 10) == std::string::npos) {
      return true;
    }
  }
  return false;
}

std::unique_ptr<LineKit> OpenLine(int16_t port, int16_t data_bits, int16_t parity, int32_t baud,
                                  int16_t flow, std::string& error) {
  int stall_ms = 0;
  if (!StallLimitFromEnvironment(stall_ms, error)) return nullptr;
  SetLineStallLimitMs(stall_ms);
  SerialParams params{data_bits, parity, baud, flow};
  std::string com = "COM" + std::to_string(port);
  bool door32 = g_door32_type == 1 || g_door32_type == 2;
  if (door32 && g_door32_handle >= 0) {
    auto line = OpenOnFd(g_door32_handle, params, error);
    if (!line) error = "DOOR32.SYS handle: " + error;
    return line;
  }

  std::string name;
  std::string text = LineSettingFor(port, name);
  if (text.empty()) {
    if (door32) {
      error = "DOOR32.SYS names no descriptor (" + std::to_string(g_door32_handle) +
              "): set VANTRA_" + com + " or VANTRA_LINE";
      return nullptr;
    }
    return OpenFromStandardInput(com, error);
  }
  LineSetting setting;
  if (!ParseLineSetting(text, setting, error)) {
    error = name + ": " + error;
    return nullptr;
  }
  auto line = OpenSetting(setting, params, error);
  if (!line) error = com + ": " + error;
  return line;
}

}  // namespace vantra
