// Inputs the fuzz targets found, kept as tests of what they broke.
#include "file_helpers.h"
#include "fixture.h"
#include "session/dropfile.h"

namespace vantra::test {
namespace {

class FuzzRegressionTest : public DoorTest {};

// An LF-only drop file whose last line ends in CR CR: the line read is a
// lone CR. Written back with LF ends, that CR and the LF after it read as
// one CR LF line end, and the line came back empty.
TEST_F(FuzzRegressionTest, ALastLineEndingInCrSurvivesTheWriteBack) {
  Door.DropFilePath = TempDir();
  Door.DropFileType = 6;  // DOOR32.SYS: a local caller from line 1
  Put(TempDir() + "DOOR32.SYS", "0\n[\xff\n\xff\n\r\r");
  ASSERT_EQ(ReadDropFile(), "");
  ASSERT_EQ(Door.DropFileLines.size(), 5u);
  EXPECT_EQ(Door.DropFileLines[4], "\r");
  ASSERT_EQ(WriteBackDropFile(), "");

  ResetDoorState();
  Door.DropFilePath = TempDir();
  Door.DropFileType = 6;
  ASSERT_EQ(ReadDropFile(), "") << Slurp(TempDir() + "DOOR32.SYS");
  ASSERT_GE(Door.DropFileLines.size(), 5u);
  EXPECT_EQ(Door.DropFileLines[2], "[\xff");
  EXPECT_EQ(Door.DropFileLines[3], "\xff");
  EXPECT_EQ(Door.DropFileLines[4], "\r");
}

}  // namespace
}  // namespace vantra::test
