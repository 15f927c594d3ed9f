// Closed standard descriptors filled with /dev/null, and the record of
// what the process was handed. The record is read from /proc/self/fd; where
// that cannot be read, the first 1024 descriptors are asked one by one.
#include "platform/line/start_descriptors.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

namespace vantra {

namespace {

bool g_recorded = false;
std::set<int> g_handed_over;

bool IsOpen(int fd) {
  return ::fcntl(fd, F_GETFD) >= 0 || errno != EBADF;
}

void RecordOpenDescriptors(const std::set<int>& stand_ins) {
  g_handed_over.clear();
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    int own = ::dirfd(dir);
    while (struct dirent* entry = ::readdir(dir)) {
      char* end = nullptr;
      long fd = std::strtol(entry->d_name, &end, 10);
      if (end == entry->d_name || *end != '\0' || fd == own) continue;
      if (!stand_ins.count(int(fd))) g_handed_over.insert(int(fd));
    }
    ::closedir(dir);
  } else {
    for (int fd = 0; fd < 1024; ++fd)
      if (IsOpen(fd) && !stand_ins.count(fd)) g_handed_over.insert(fd);
  }
  g_recorded = true;
}

}  // namespace

void TakeStartDescriptors() {
  std::set<int> stand_ins;
  // In order from 0: open() gives the lowest free number, so each opens at
  // the number that was missing.
  for (int fd = 0; fd <= 2; ++fd) {
    if (IsOpen(fd)) continue;
    int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd < 0) continue;  // nothing better to put there
    if (null_fd != fd) {
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
    stand_ins.insert(fd);
  }
  // What the BBS handed over is what was there the first time; a second
  // platform in the same process has opened descriptors of its own since.
  if (!g_recorded) RecordOpenDescriptors(stand_ins);
}

bool HandedOver(int fd) {
  return !g_recorded || g_handed_over.count(fd) != 0;
}

}  // namespace vantra
