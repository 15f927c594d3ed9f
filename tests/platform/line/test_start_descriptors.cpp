// The descriptors a door starts with: closed standard ones filled with
// /dev/null, and only what the process was handed counts as handed over.
// Each case runs in a child process of its own, since the record is made
// once per process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/line/line_open.h"
#include "platform/line/start_descriptors.h"

namespace vantra {
namespace {

bool IsDevNull(int fd) {
  struct stat a {
  }, b{};
  return fstat(fd, &a) == 0 && stat("/dev/null", &b) == 0 && S_ISCHR(a.st_mode) &&
         a.st_rdev == b.st_rdev;
}

// In the child: 0 and 2 closed, a socket at 1 and one further up.
[[noreturn]] void ClosedStandardDescriptorsChild() {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) std::_Exit(10);
  int kept = fcntl(sv[1], F_DUPFD, 20);
  close(STDIN_FILENO);
  close(STDERR_FILENO);
  if (dup2(sv[0], STDOUT_FILENO) < 0) std::_Exit(11);
  close(sv[0]);
  close(sv[1]);

  TakeStartDescriptors();
  if (!IsDevNull(STDIN_FILENO) || !IsDevNull(STDERR_FILENO)) std::_Exit(12);
  if (IsDevNull(STDOUT_FILENO)) std::_Exit(13);  // an open one is left alone
  // The stand-ins are the door's own; what it was started with is not.
  if (HandedOver(STDIN_FILENO) || HandedOver(STDERR_FILENO)) std::_Exit(14);
  if (!HandedOver(STDOUT_FILENO) || !HandedOver(kept)) std::_Exit(15);
  int later = socket(AF_UNIX, SOCK_STREAM, 0);
  if (later <= STDERR_FILENO || HandedOver(later)) std::_Exit(16);
  std::_Exit(0);
}

TEST(StartDescriptorsTest, ClosedOnesAreFilledAndOnlyInheritedOnesCount) {
  EXPECT_EXIT(ClosedStandardDescriptorsChild(), ::testing::ExitedWithCode(0), "");
}

// In the child: a DOOR32.SYS handle that the door opened itself is refused
// as the caller's line; one it was started with is taken.
[[noreturn]] void Door32HandleChild() {
  int inherited[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, inherited) != 0) std::_Exit(10);
  TakeStartDescriptors();
  int own = socket(AF_UNIX, SOCK_STREAM, 0);  // as the console socket would be
  std::string error;
  SetDoor32Handle(2, own);
  if (OpenLine(1, 8, 0, 0, 3, error)) std::_Exit(11);
  if (error.find("descriptor " + std::to_string(own) + " was not handed to the door") ==
      std::string::npos)
    std::_Exit(12);
  SetDoor32Handle(2, inherited[1]);
  auto kit = OpenLine(1, 8, 0, 0, 3, error);
  if (!kit) std::_Exit(13);
  kit->Close();
  std::_Exit(0);
}

TEST(StartDescriptorsTest, ADoor32HandleMustBeOneTheDoorWasGiven) {
  EXPECT_EXIT(Door32HandleChild(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vantra
