// The kit's own settings: which line a port means. Environment variables
// VANTRA_COM1 .. VANTRA_COM<n> for one port, VANTRA_LINE for any port; a
// value is a device path, "stdio", "fd:N", "connect:HOST:PORT",
// "listen:PORT" or "listen:HOST:PORT".
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

struct LineSetting {
  enum class Kind { kDevice, kStdio, kFd, kConnect, kListen };
  Kind kind = Kind::kDevice;
  std::string path;  // kDevice
  int fd = -1;       // kFd
  std::string host;  // kConnect; kListen ("" = the loopback address)
  std::string port;  // kConnect, kListen: 1 to 65535 in decimal
};

// The caller's character set, VANTRA_CHARSET: "cp437", "utf8" or "auto"
// (the default, also when unset or empty), in any case and with hyphens
// ("UTF-8", "CP-437"); `charset` is given in the short form. False with
// `error` for any other value.
bool CharsetSetting(std::string& charset, std::string& error);

// Parses one value. False with `error` saying what is wrong.
bool ParseLineSetting(const std::string& text, LineSetting& setting, std::string& error);

// The value that chooses the line of `port`: VANTRA_COM<port>, else
// VANTRA_LINE, else "" (nothing set). `name` is the variable it came from.
std::string LineSettingFor(int16_t port, std::string& name);

}  // namespace vantra
