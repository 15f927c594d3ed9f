// Session core: line ends of drop files that are a single line long.
#include <fstream>

#include "fixture.h"
#include "session/dropfile.h"

namespace vantra::test {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReviewSessionTest : public DoorTest {};

// A file of one line shows its line end only in its last byte; the
// write-back (which grows it to the lines the door owns) keeps that end.
TEST_F(ReviewSessionTest, AOneLineDropFileKeepsItsLineEnd) {
  struct Case {
    const char* content;
    const char* end;  // of every line written back
  } cases[] = {
      {"COM1\n", "\n"},
      {"COM1\r\n", "\r\n"},
      {"COM1", "\r\n"},  // no line end at all: the DOS default
      {"", "\r\n"},
  };
  for (const auto& c : cases) {
    std::string path = TempDir() + "DORINFO1.DEF";
    std::ofstream(path, std::ios::binary) << c.content;
    Door.DropFilePath = TempDir();
    Door.DropFileType = 1;
    Door.NodeNumber = 1;
    ASSERT_EQ(ReadDropFile(), "") << c.content;
    Door.TimeLeft = 7;
    ASSERT_EQ(WriteBackDropFile(), "") << c.content;
    std::string e = c.end, first = std::string(c.content).empty() ? "" : "COM1";
    std::string want = first + e;
    for (int k = 2; k <= 9; ++k) want += e;
    want += "0" + e + "0" + e + "7" + e;
    EXPECT_EQ(Slurp(path), want) << c.content;
  }
}

}  // namespace
}  // namespace vantra::test
