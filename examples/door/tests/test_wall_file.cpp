// The wall's data file: what a caller's text may become on disk, which
// lines are read back, and that nodes writing at once lose nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "platform/system/file_system.h"
#include "wall_file.h"

namespace wall {
namespace {

class WallFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/wall-file-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = dir_ + "/WALL.DAT";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& data) const { std::ofstream(path_, std::ios::binary) << data; }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir_, path_;
};

TEST(CleanText, ControlBytesGoBlanksAreTrimmedLengthIsBounded) {
  struct Case {
    std::string in;
    size_t max;
    std::string out;
  } cases[] = {
      {"  hello  ", 44, "hello"},
      {"a\x1b[2Jb", 44, "a[2Jb"},  // no terminal sequence reaches the next caller
      {"one\ttwo\r\nthree", 44, "onetwothree"},
      {"\x16\x01\x1e\x19" "A\x05\x7f", 44, "A"},  // AVATAR codes too
      {"\x01\x02   ", 44, ""},
      {"caf\xA0 \xB3 |Rred", 44, "caf\xA0 \xB3 |Rred"},  // CP437 and pipes are text
      // 0x80-0x9F are CP437 letters (Ç ü é ... ¢ £ ¥ ƒ): "Müller" stays.
      // A UTF-8 caller gets them translated, never as C1 controls.
      {"M\x81ller \x80\x82\x9b\x9f", 44, "M\x81ller \x80\x82\x9b\x9f"},
      {std::string(50, 'x'), 44, std::string(44, 'x')},
      {"  " + std::string(10, 'y') + "   z", 12, std::string(10, 'y')},  // cut, then trimmed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanText(c.in, c.max), c.out) << ::testing::PrintToString(c.in);
  }
}

TEST(ParseWall, SkipsLinesOfTheWrongShapeAndKeepsTheLastTen) {
  std::string data =
      "12:00\tAnn\tfirst\r\n"      // CR LF from an editor
      "garbage without tabs\n"
      "1200\tBob\tbad time\n"
      "12:01\tCy\tone\textra field\n"
      "12:02\tDee\t   \n"          // nothing left of the message
      "12:03\t\tno name is fine\n"
      "12:04\tEve\tlast";         // no line end at the end
  std::vector<WallEntry> e = ParseWall(data);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].name, "Ann");
  EXPECT_EQ(e[0].message, "first");
  EXPECT_EQ(e[1].message, "no name is fine");
  EXPECT_EQ(e[2].message, "last");

  std::string many;
  for (int i = 1; i <= 15; ++i) many += "10:00\tX\tmessage " + std::to_string(i) + "\n";
  e = ParseWall(many);
  ASSERT_EQ(e.size(), kWallSize);
  EXPECT_EQ(e.front().message, "message 6");
  EXPECT_EQ(e.back().message, "message 15");
}

TEST_F(WallFileTest, AnEntryIsOneCleanLineAndTheFileKeepsTheLastTen) {
  std::string error;
  ASSERT_TRUE(AddToWall(path_, {"09:15", "Jonas\tPeregrine", "line\nbreak\tand tab"}, error))
      << error;
  EXPECT_EQ(Contents(), "09:15\tJonasPeregrine\tlinebreakand tab\n");

  for (int i = 2; i <= 12; ++i) {
    ASSERT_TRUE(AddToWall(path_, {"09:16", "N", "entry " + std::to_string(i)}, error));
  }
  std::vector<WallEntry> e = LoadWall(path_);
  ASSERT_EQ(e.size(), kWallSize);
  EXPECT_EQ(e.front().message, "entry 3");
  EXPECT_EQ(e.back().message, "entry 12");
}

TEST_F(WallFileTest, NothingToSayWritesNothing) {
  std::string error;
  EXPECT_FALSE(AddToWall(path_, {"09:15", "Ann", " \x1b "}, error));
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(WallFileTest, AFailedWriteLeavesTheOldWallWhole) {
  Write("08:00\tAnn\tkeep me\n");
  vantra::SetFileFault(1, "No space left on device", true);
  std::string error;
  EXPECT_FALSE(AddToWall(path_, {"09:00", "Bob", "lost"}, error));
  vantra::SetFileFault(0, "");
  EXPECT_NE(error.find("No space"), std::string::npos) << error;
  EXPECT_EQ(Contents(), "08:00\tAnn\tkeep me\n");

  EXPECT_FALSE(AddToWall(dir_ + "/no/such/dir/WALL.DAT", {"09:00", "Bob", "x"}, error));
  EXPECT_FALSE(error.empty());
}

// The wall's folder may be writable by others: a link put where the data
// file or the lock file belongs is never followed, and a data file grown
// huge is neither read whole nor thrown away.
TEST_F(WallFileTest, LinksAndHugeFilesAreRefusedAndLeftAsTheyAre) {
  namespace fs = std::filesystem;
  const std::string victim = dir_ + "/victim";
  const std::string lock = path_ + ".lck";
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string untouched;  // a path that must stay as it was ("" for none)
    bool exists_after;
  } cases[] = {
      {"the data file is a link to another file",
       [&] {
         std::ofstream(victim) << "another file\n";
         fs::create_symlink(victim, path_);
       },
       victim, true},
      {"the lock file is a link to another file",
       [&] {
         std::ofstream(victim) << "another file\n";
         fs::create_symlink(victim, lock);
       },
       victim, true},
      {"the lock file is a link to nothing yet", [&] { fs::create_symlink(victim, lock); }, victim,
       false},
      {"the data file is 2 MB", [&] { Write(std::string(2 << 20, 'x')); }, path_, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& p : {path_, lock, victim}) fs::remove(p);
    c.make();
    const std::string before = c.exists_after ? Slurp(c.untouched) : "";
    std::string error;
    EXPECT_FALSE(AddToWall(path_, {"09:00", "Bob", "hello"}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(LoadWall(path_).empty());
    EXPECT_EQ(fs::exists(c.untouched), c.exists_after);
    if (c.exists_after) {
      EXPECT_TRUE(Slurp(c.untouched) == before) << "its contents changed";
    }
  }
}

TEST_F(WallFileTest, NodesWritingAtOnceLoseNoEntry) {
  // Two nodes of the BBS, five lines each, as fast as they can.
  pid_t children[2];
  for (int n = 0; n < 2; ++n) {
    children[n] = fork();
    ASSERT_GE(children[n], 0);
    if (children[n] == 0) {
      std::string error;
      for (int i = 0; i < 5; ++i) {
        if (!AddToWall(path_, {"10:00", "node" + std::to_string(n), std::to_string(i)}, error)) {
          _exit(1);
        }
      }
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(LoadWall(path_).size(), 10u);
}

}  // namespace
}  // namespace wall
