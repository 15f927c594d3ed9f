// The console sockets' folder: choice, creation and the checks on it.
#include "platform/console/console_socket_place.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace vantra {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable reads as an empty one, and a string is never built from a null pointer.
  return value ? value : "";
}

// The last character is always kept, so "/" stays "/", while "/run//" becomes "/run".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string ChooseConsoleDir(const std::string& console_dir, const std::string& runtime_dir,
                             unsigned uid) {
  // A relative folder is passed on here as given; CheckConsoleDir is what refuses it.
  if (!console_dir.empty()) return WithoutTrailingSlashes(console_dir);
  // A relative runtime folder is not one (the folder must not depend on
  // where a program was started).
  if (!runtime_dir.empty() && runtime_dir[0] == '/')
    return WithoutTrailingSlashes(runtime_dir) + "/vantra";
  return "/tmp/vantra-" + std::to_string(uid);
}

std::string ConsoleDirFromEnvironment() {
  return ChooseConsoleDir(Env("VANTRA_CONSOLE_DIR"), Env("XDG_RUNTIME_DIR"), ::geteuid());
}

std::string NodeSocketName(int node) {
  return "node" + std::to_string(node) + ".sock";
}

int NodeOfSocketName(std::string_view name) {
  constexpr std::string_view kHead = "node", kTail = ".sock";
  // The size test demands at least one character between head and tail, so "node.sock" is refused,
  // and it keeps the subtractions below from wrapping.
  if (name.size() <= kHead.size() + kTail.size() || name.substr(0, kHead.size()) != kHead ||
      name.substr(name.size() - kTail.size()) != kTail)
    return -1;
  std::string_view digits = name.substr(kHead.size(), name.size() - kHead.size() - kTail.size());
  // Five digits cannot overflow the int below. Refusing a leading zero gives each node one name:
  // node7.sock counts, node07.sock does not.
  if (digits.size() > 5 || (digits.size() > 1 && digits[0] == '0')) return -1;
  int node = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    node = node * 10 + (c - '0');
  }
  return node <= 32767 ? node : -1;
}

bool CheckConsoleDir(const std::string& dir, unsigned& owner, std::string& error) {
  if (dir.empty() || dir[0] != '/') {
    error = "console folder " + dir + ": not an absolute path";
    return false;
  }
  struct stat st;
  // lstat looks at the link itself; stat would follow it, and the link test below could never
  // hold.
  if (::lstat(dir.c_str(), &st) != 0) {
    error = "console folder " + dir + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    error = "console folder " + dir + ": is a symbolic link";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = "console folder " + dir + ": not a folder";
    return false;
  }
  // Only write permission counts: 0755 passes, 0775 is refused.
  if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    error = "console folder " + dir + ": writable by others";
    return false;
  }
  owner = unsigned(st.st_uid);
  return true;
}

bool PrepareConsoleDir(const std::string& dir, std::string& error) {
  // A name that already exists is no failure here, since the checks below decide whether it is a
  // usable folder. mkdir creates only the last part of the path, so a missing parent is an error.
  // Empty and relative paths skip it and get their message from CheckConsoleDir.
  if (!dir.empty() && dir[0] == '/' && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "console folder " + dir + ": " + std::strerror(errno);
    return false;
  }
  unsigned owner = 0;
  if (!CheckConsoleDir(dir, owner, error)) return false;
  if (owner != unsigned(::geteuid())) {
    error = "console folder " + dir + ": belongs to another user";
    return false;
  }
  return true;
}

}  // namespace vantra
