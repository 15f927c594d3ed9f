// ResetProcessState: a case that leaves files open, a DOOR32.SYS line
// named, a file fault armed, a command line and a drawn screen leaves none
// of it to the next.
#include <string>

#include "file_helpers.h"
#include "fixture.h"
#include "platform/system/file_system.h"

namespace vantra::test {
namespace {

using ResetTest = DoorTest;

TEST_F(ResetTest, EveryPieceOfProcessStateGoesBack) {
  const std::string path = TempDir() + "A.TXT";
  Put(path, "one\r\n");
  const int16_t first = OpenInputFile(path);
  ASSERT_GE(first, 1);
  ASSERT_GE(OpenInputFile(path), 1);  // a second number stays taken
  SetCommandLine("CONFIG.CFG LOCAL");
  SetFileFault(5, "disk full");
  StartLocalScreen(kGraphicsAnsi);
  SendRaw("\x1b[1;33mleft over");
  Door.UserName = "Somebody";

  ResetProcessState();

  EXPECT_EQ(Door.UserName, "");
  EXPECT_EQ(Door.GraphicsMode, kGraphicsPlain);
  EXPECT_EQ(sp.RowTrim(1), "");
  // The files were closed: the first number is free again.
  EXPECT_EQ(OpenInputFile(path), first);
  // The fault is gone: a rewrite succeeds.
  std::string error;
  EXPECT_TRUE(FsReplaceFile(path, "two\r\n", error)) << error;
  EXPECT_EQ(Slurp(path), "two\r\n");
}

}  // namespace
}  // namespace vantra::test
