// Reading the kit's settings. Only the shapes listed in line_settings.h
// are accepted; anything else is an error that names the variable, so a
// typo never opens some other line.
#include "platform/line/line_settings.h"

#include <cstdlib>

namespace vantra {

namespace {

// At most nine digits, so the largest value, 999999999, fits an int and the atoi and strtol calls
// made after this check cannot overflow. A sign, a space or an empty string fails.
bool Digits(const std::string& s) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool ValidPort(const std::string& s) {
  if (!Digits(s)) return false;
  long n = std::strtol(s.c_str(), nullptr, 10);
  return n >= 1 && n <= 65535;
}

// "HOST:PORT", the host possibly in brackets ("[::1]:2323").
bool SplitHostPort(const std::string& text, std::string& host, std::string& port) {
  // The last colon divides, since an IPv6 host has colons of its own: "[::1]:2323" gives "[::1]"
  // and "2323", and the brackets then come off. Host and port are written even when the result is
  // false.
  size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  host = text.substr(0, colon);
  port = text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  return !host.empty() && ValidPort(port);
}

bool StartsWith(const std::string& s, const char* prefix, std::string& rest) {
  std::string p(prefix);
  if (s.compare(0, p.size(), p) != 0) return false;
  rest = s.substr(p.size());
  return true;
}

}  // namespace

bool ParseLineSetting(const std::string& text, LineSetting& setting, std::string& error) {
  // Clears what an earlier parse left. After a failure the setting may be half filled
  // ("connect:bbs:0" leaves host and port set), so only the return value tells whether it can be
  // used.
  setting = LineSetting{};
  std::string rest;
  if (text == "stdio") {
    setting.kind = LineSetting::Kind::kStdio;
    return true;
  }
  if (!text.empty() && text[0] == '/') {
    setting.kind = LineSetting::Kind::kDevice;
    setting.path = text;
    return true;
  }
  if (StartsWith(text, "fd:", rest) && Digits(rest)) {
    setting.kind = LineSetting::Kind::kFd;
    setting.fd = std::atoi(rest.c_str());
    return true;
  }
  if (StartsWith(text, "connect:", rest) && SplitHostPort(rest, setting.host, setting.port)) {
    setting.kind = LineSetting::Kind::kConnect;
    return true;
  }
  if (StartsWith(text, "listen:", rest)) {
    setting.kind = LineSetting::Kind::kListen;
    if (ValidPort(rest)) {
      setting.port = rest;
      return true;
    }
    if (SplitHostPort(rest, setting.host, setting.port)) return true;
  }
  error = "\"" + text +
          "\" is not a line (a device path, stdio, fd:N, connect:HOST:PORT, "
          "listen:PORT or listen:HOST:PORT)";
  return false;
}

// Any case, and with the hyphen of the usual spellings (UTF-8, CP-437).
bool CharsetSetting(std::string& charset, std::string& error) {
  const char* value = std::getenv("VANTRA_CHARSET");
  const std::string given = value && *value ? value : "auto";
  charset.clear();
  for (char c : given) {
    if (c != '-') charset.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
  }
  if (charset == "cp437" || charset == "utf8" || charset == "auto") return true;
  error = "VANTRA_CHARSET: \"" + given + "\" is not a character set (cp437, utf8 or auto)";
  charset = "cp437";
  return false;
}

std::string LineSettingFor(int16_t port, std::string& name) {
  name = "VANTRA_COM" + std::to_string(port);
  const char* value = std::getenv(name.c_str());
  // A variable that is set but empty counts as unset: with VANTRA_COM2 empty, port 2 still gets
  // VANTRA_LINE.
  if (value && *value) return value;
  name = "VANTRA_LINE";
  value = std::getenv(name.c_str());
  if (value && *value) return value;
  name.clear();
  return "";
}

}  // namespace vantra
