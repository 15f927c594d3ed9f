// The door configuration file: nine items, values separated by commas,
// blanks or line ends, and clear messages for a file that is not right.
#include <cerrno>
#include <cstring>
#include <fstream>

#include "fixture.h"
#include "session/config.h"

namespace vantra::test {
namespace {

class ConfigTest : public DoorTest {
 protected:
  std::string Read(const std::string& text) {
    std::string path = TempDir() + "door.cfg";
    std::ofstream(path, std::ios::binary) << text;
    int16_t f = OpenInputFile(path);
    EXPECT_GT(f, 0);
    std::string message = ReadConfigFile(f, "DOOR.CFG");
    int16_t again = OpenInputFile(path);  // the number was given back
    EXPECT_EQ(again, f);
    CloseFile(again);
    return message;
  }
};

TEST_F(ConfigTest, ReadsTheNineItems) {
  ASSERT_EQ(Read("  The Harbour BBS  \r\nMara Quill\r\nC:\\BBS\\NODE1\\\r\n2\r\n15,1\r\n9,0\r\n"
                 "14,0\r\n7,0\r\n1\r\nanything after the node is ignored\r\n"),
            "");
  EXPECT_EQ(Door.BbsName, "  The Harbour BBS  ");  // whole lines, blanks kept
  EXPECT_EQ(Door.SysopName, "Mara Quill");
  EXPECT_EQ(Door.DropFilePath, "C:\\BBS\\NODE1\\");
  EXPECT_EQ(Door.DropFileType, 2);
  EXPECT_EQ(Door.StatusColor, 0x1F);
  EXPECT_EQ(Door.ChatFrameColor, 0x09);
  EXPECT_EQ(Door.ChatTitleColor, 0x0E);
  EXPECT_EQ(Door.ChatTextColor, 0x07);
  EXPECT_EQ(Door.NodeNumber, 1);
}

TEST_F(ConfigTest, ValuesMayBeSplitByCommasBlanksOrLineEnds) {
  struct Case {
    const char* values;  // after the three head lines
    int16_t type, status, frame, node;
  } cases[] = {
      {"1\n15\n1\n9\n0\n14,0\n7,0\n12\n", 1, 0x1F, 0x09, 12},      // a pair on two lines
      {"  3   15 1  9 , 0\n14,0 7,0 5\n", 3, 0x1F, 0x09, 5},       // blanks and " , "
      {"4\n\n15,1\n\n9,0\n14,0\n7,0\n\n 7 \n", 4, 0x1F, 0x09, 7},  // empty lines skipped
      {"5,15,1,9,0,14,0,7,0,-1\n", 5, 0x1F, 0x09, -1},
      {"2\n15,1\n9,0\n14,0\n7,0\n2.5\n", 2, 0x1F, 0x09, 2},             // rounded, halves to even
      {"2\n15,1\n9,0\n14,0\n7,0\n3 (node three)\n", 2, 0x1F, 0x09, 3},  // text after it
      {"2\n15,1\n9,0\n14,0\n7,0\n8,9\n", 2, 0x1F, 0x09, 8},             // the node ends at a comma
      {"2\n2,4\n9,0\n14,0\n7,0\n1", 2, 0x42, 0x09, 1},                  // no line end at the end
  };
  for (const auto& c : cases) {
    ResetDoorState();
    ASSERT_EQ(Read(std::string("B\nS\nP\\\n") + c.values), "") << c.values;
    EXPECT_EQ(Door.DropFileType, c.type) << c.values;
    EXPECT_EQ(Door.StatusColor, c.status) << c.values;
    EXPECT_EQ(Door.ChatFrameColor, c.frame) << c.values;
    EXPECT_EQ(Door.NodeNumber, c.node) << c.values;
  }
}

TEST_F(ConfigTest, AFileThatIsNotRightGetsAMessageNamingTheLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "DOOR.CFG: the file is empty; expected the BBS name on line 1"},
      {"BBS\r\nSysop\r\n", "DOOR.CFG: ends after line 2: expected the drop-file path"},
      {"B\nS\nP\n", "DOOR.CFG: ends after line 3: expected the drop-file type as a number"},
      {"B\nS\nP\n2\n15,1\n9,0\n14,0\n7,0\n",
       "DOOR.CFG: ends after line 8: expected the node number"},
      {"B\nS\nP\n2\n15\n",
       "DOOR.CFG: ends after line 5: expected the status colours as two "
       "numbers"},
      {"B\nS\nP\nDOOR.SYS\n",
       "DOOR.CFG: line 4: expected the drop-file type as a number, found "
       "\"DOOR.SYS\""},
      {"B\nS\nP\n2\nabc\n",
       "DOOR.CFG: line 5: expected the status colours as two numbers, found "
       "\"abc\""},
      {"B\nS\nP\n2\n15,,1\n",
       "DOOR.CFG: line 5: expected the status colours as two numbers, "
       "found \"\""},
      {"B\nS\nP\n2\n15,1\n9,0\n14,0\n7x,0\n",
       "DOOR.CFG: line 8: expected the chat text colours "
       "as two numbers, found \"7x\""},
      {"B\nS\nP\n2\n15,1\n9,0\n14,0\n7,0\nnode one\n",
       "DOOR.CFG: line 9: expected the node number, found \"node one\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.text), c.message) << c.text;
}

// A read that fails partway is no end of the file: the door must not start
// on the first half of the drop-file path or on the colours read so far.
TEST_F(ConfigTest, AReadErrorPartwayIsReportedNotTakenForTheEnd) {
  const std::string text = "B\r\nS\r\nC:\\BBS\\NODE1\\\r\n2\r\n15,1\r\n9,0\r\n14,0\r\n7,0\r\n1\r\n";
  const int64_t path_cut = int64_t(text.find("NODE1"));
  for (int64_t after :
       {int64_t(0), int64_t(1), path_cut, int64_t(text.size()) - 1, int64_t(text.size())}) {
    ResetDoorState();
    SetFileReadFault(after);
    EXPECT_EQ(Read(text), "DOOR.CFG: " + std::string(std::strerror(EIO))) << after;
    SetFileReadFault(-1);
    EXPECT_EQ(Door.DropFilePath, "") << after;
  }
  EXPECT_EQ(Read(text), "");  // the fault is spent
  EXPECT_EQ(Door.DropFilePath, "C:\\BBS\\NODE1\\");
}

}  // namespace
}  // namespace vantra::test
