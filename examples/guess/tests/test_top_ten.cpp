// The top-ten file: its shape, nodes adding at the same moment, links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "top_ten.h"

namespace guess {
namespace {

class TopTenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp puts the real name over the X's.
    char pattern[] = "/tmp/guess-test-XXXXXX";
    dir_ = std::string(mkdtemp(pattern)) + "/";
    path_ = dir_ + "GUESS.TOP";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_, path_;
};

TEST(TopTenFormat, BadLinesAreSkippedAndNamesCleaned) {
  // Three lines survive, read in the order 3, 4, 1 and then sorted. Bob loses the escape, bell and
  // CR bytes but keeps "[2J", which is harmless text without its escape; Cleo shows that the last
  // line needs no line end.
  const std::vector<Score> scores = ParseTopTen(
      "3\tAnna\n"
      "x\tNot a number\n"
      "0\tNo tries\n"
      "4\t\x1b[2JBob\x07\r\n"
      "no tab\n"
      "123\tToo many digits\n"
      "2\t   \n"
      "1\tCleo");
  EXPECT_EQ(scores, (std::vector<Score>{{1, "Cleo"}, {3, "Anna"}, {4, "[2JBob"}}));
  EXPECT_EQ(FormatTopTen({{2, "A\tB\nC"}}), "2\tABC\n");
  EXPECT_EQ(CleanName(std::string(50, 'n')).size(), kNameLength);
}

TEST_F(TopTenTest, BestFirstTheOlderOfEqualGamesInFrontAndTenKept) {
  int place = 0;
  std::string error;
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(AddToTopTen(path_, {5, "Caller " + std::to_string(i)}, place, error)) << error;
    // Equal games line up behind each other: callers 0 to 9 take places 1 to 10, and the last two
    // find the list full and get 0.
    EXPECT_EQ(place, i < 10 ? i + 1 : 0);
  }
  ASSERT_TRUE(AddToTopTen(path_, {2, "Best"}, place, error));
  EXPECT_EQ(place, 1);
  const std::vector<Score> scores = LoadTopTen(path_);
  ASSERT_EQ(scores.size(), kTopTen);
  EXPECT_EQ(scores[0], (Score{2, "Best"}));
  EXPECT_EQ(scores[1], (Score{5, "Caller 0"}));
  // Best moved everyone down by one, so Caller 9, the youngest of the equal games, fell off the
  // end.
  EXPECT_EQ(scores[9], (Score{5, "Caller 8"}));
  EXPECT_FALSE(AddToTopTen(path_, {0, "Nobody"}, place, error));
}

TEST_F(TopTenTest, NodesAddingAtOnceLoseNoGame) {
  constexpr int kNodes = 8;
  for (int node = 0; node < kNodes; ++node) {
    if (fork() == 0) {
      int place = 0;
      std::string error;
      // _exit ends the child here, so it neither forks nodes of its own in the loop nor runs the
      // parent's checks and exit handlers.
      _exit(AddToTopTen(path_, {node + 1, "Node " + std::to_string(node)}, place, error) ? 0 : 1);
    }
  }
  for (int node = 0; node < kNodes; ++node) {
    int status = 0;
    // Takes the children in whatever order they end; each must have stored its game.
    wait(&status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<Score> scores = LoadTopTen(path_);
  ASSERT_EQ(scores.size(), size_t(kNodes));
  // Every node has its own number of tries, so the sorted list is the same whichever node got the
  // lock first. A lost update would show as a missing entry.
  for (int node = 0; node < kNodes; ++node) EXPECT_EQ(scores[node].tries, node + 1);
  // Nothing of the rewrites is left beside it.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 2);  // GUESS.TOP and its .lck
}

TEST_F(TopTenTest, ALinkIsNeitherReadNorWrittenThrough) {
  const std::string target = dir_ + "elsewhere";
  std::ofstream(target) << "1\tPlanted\n";
  std::filesystem::create_symlink(target, path_);
  EXPECT_TRUE(LoadTopTen(path_).empty());
  int place = 0;
  std::string error;
  // The link is not read, so the list starts empty, and the rename replaces the link itself rather
  // than the file it points to. "Planted" therefore neither appears in the list nor changes.
  EXPECT_TRUE(AddToTopTen(path_, {3, "Anna"}, place, error)) << error;
  EXPECT_EQ(Read(target), "1\tPlanted\n");  // the link's target is untouched
  EXPECT_FALSE(std::filesystem::is_symlink(path_));
  EXPECT_EQ(LoadTopTen(path_), (std::vector<Score>{{3, "Anna"}}));

  // A lock file that is a link is refused: nothing written.
  std::filesystem::remove(path_);
  // The lock file stays behind after each add, so it has to go before a link can take its name.
  std::filesystem::remove(path_ + ".lck");
  std::filesystem::create_symlink(target, path_ + ".lck");
  EXPECT_FALSE(AddToTopTen(path_, {3, "Anna"}, place, error));
  EXPECT_FALSE(std::filesystem::exists(path_));
}

// A file that is there but cannot be read is no empty list: a new game
// does not replace it, whatever scores it holds stay.
TEST_F(TopTenTest, AFileThatCannotBeReadIsLeftAlone) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
  } files[] = {
      {"oversized", [](const std::string& p) {
         std::ofstream(p) << "1\tAnna\n" << std::string(kLargestFile, 'x');
       }},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    std::filesystem::remove(path_);
    f.make(path_);
    const auto type = std::filesystem::status(path_).type();
    const std::string before = type == std::filesystem::file_type::regular ? Read(path_) : "";
    EXPECT_TRUE(LoadTopTen(path_).empty());
    std::vector<Score> scores;
    std::string error;
    EXPECT_FALSE(ReadTopTen(path_, scores, error));
    EXPECT_NE(error.find(path_), std::string::npos) << error;
    int place = 0;
    error.clear();
    EXPECT_FALSE(AddToTopTen(path_, {3, "Newcomer"}, place, error));
    EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
    EXPECT_EQ(place, 0);
    EXPECT_EQ(std::filesystem::status(path_).type(), type);
    if (type == std::filesystem::file_type::regular) {
      EXPECT_EQ(Read(path_), before);
    }
  }
  // No file yet is an empty list, read without an error.
  std::filesystem::remove(path_);
  std::vector<Score> scores{{1, "Stale"}};
  std::string error;
  EXPECT_TRUE(ReadTopTen(path_, scores, error)) << error;
  EXPECT_TRUE(scores.empty());
}

}  // namespace
}  // namespace guess
