// Guess the Number as callers meet it, on the scripted platform: each test
// writes a door configuration and a DOOR.SYS into a temporary folder and
// runs the door with RunDoor, as main does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game.h"
#include "top_ten.h"
#include "vantra/door_testing.h"

namespace guess {
namespace {

using vantra::ScriptedPlatform;

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sp.Reset();
    sp.SetIdleBudget(100);
    char pattern[] = "/tmp/guess-game-XXXXXX";
    dir_ = std::string(mkdtemp(pattern)) + "/";
    std::ofstream(dir_ + "door.cfg")
        << "The Harbour BBS\r\nMara Quill\r\n" << dir_ << "\r\n2\r\n15,1\r\n9,0\r\n14,0\r\n7,0\r\n1\r\n";
  }
  void TearDown() override {
    vantra::InstallPlatform(nullptr);
    std::filesystem::remove_all(dir_);
  }
  // A caller as DOOR.SYS describes him: "GR" ANSI, "NG" plain text.
  void Caller(const std::string& graphics, const std::string& name = "Jonas Peregrine") {
    const std::string lines[] = {"COM1:", "38400", "8", "1", "38400", "Y", "N", "Y", "Y", name,
                                 "Ashford, KY", "555", "555", "", "100", "12", "01/01/25",
                                 "3600", "60", graphics};
    std::ofstream out(dir_ + "DOOR.SYS", std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
  }
  // What the caller types, one piece a second.
  void Type(const std::vector<std::string>& pieces) {
    for (size_t i = 0; i < pieces.size(); ++i)
      sp.At(double(i + 1), [this, piece = pieces[i]] { sp.QueueCallerBytes(piece); });
  }
  int Run() {
    Settings settings;
    settings.scores = dir_ + "GUESS.TOP";
    try {
      return vantra::RunDoor(sp, {dir_ + "door.cfg"},
                             [&](vantra::Door& door) { Play(door, settings); });
    } catch (const vantra::ScriptStalled& e) {
      ADD_FAILURE() << "the door waited for input: " << e.what() << "\n" << vantra::SentText(sp);
      return -1;
    }
  }

  ScriptedPlatform sp;
  std::string dir_;
};

TEST_F(GameTest, AWonGameGoesIntoTheTopTen) {
  Caller("GR");
  sp.SetRandomValues({0.41});  // the number is 42
  // Play (the bar starts on it), three guesses, a key, then Leave.
  Type({"\r", "50\r", "25\r", "42\r", " ", "\x1b[B\x1b[B\r"});
  EXPECT_EQ(Run(), vantra::kExitNormal);
  const std::string text = vantra::SentText(sp);
  EXPECT_NE(text.find("50 is too high."), std::string::npos) << text;
  EXPECT_NE(text.find("25 is too low."), std::string::npos);
  EXPECT_NE(text.find("Right! 42 it is, in 3 tries."), std::string::npos);
  EXPECT_NE(text.find("You are number 1 of the top ten!"), std::string::npos);
  EXPECT_EQ(LoadTopTen(dir_ + "GUESS.TOP"), (std::vector<Score>{{3, "Jonas Peregrine"}}));
}

TEST_F(GameTest, APlainTextCallerPlaysByNumbersAndSeesTheTopTen) {
  Caller("NG", "Ann |R{0}");
  int place = 0;
  std::string error;
  ASSERT_TRUE(AddToTopTen(dir_ + "GUESS.TOP", {4, "Ann |R{0}"}, place, error));
  sp.SetRandomValues({0.0});  // the number is 1
  // Seven wrong guesses lose; then the top ten, then leave.
  Type({"1", "9\r", "8\r", "7\r", "6\r", "5\r", "4\r", "3\r", " ", "2", " ", "3"});
  EXPECT_EQ(Run(), vantra::kExitNormal);
  const std::string text = vantra::SentText(sp);
  EXPECT_NE(text.find(" 1. Play a game\r\n 2. The top ten\r\n 3. Leave\r\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("No more tries: it was 1."), std::string::npos);
  // The name as it stands: neither a colour code nor a format field.
  EXPECT_NE(text.find("   1. Ann |R{0}"), std::string::npos);
  EXPECT_EQ(LoadTopTen(dir_ + "GUESS.TOP").size(), 1u);
}

// A top ten that cannot be read: the caller is told so, not "nobody", and
// the sysop's log says why; a won game does not replace it.
TEST_F(GameTest, ATopTenThatCannotBeReadIsNeitherShownAsEmptyNorReplaced) {
  Caller("NG");
  const std::string big = "1\tAnna\n" + std::string(kLargestFile, 'x');
  std::ofstream(dir_ + "GUESS.TOP") << big;
  sp.SetRandomValues({0.0});  // the number is 1
  Type({"2", " ", "1", "1\r", " ", "3"});
  EXPECT_EQ(Run(), vantra::kExitNormal);
  const std::string text = vantra::SentText(sp);
  EXPECT_NE(text.find("The top ten cannot be read just now."), std::string::npos) << text;
  EXPECT_EQ(text.find("Nobody has guessed"), std::string::npos) << text;
  EXPECT_NE(text.find("The top ten could not be written, sorry."), std::string::npos) << text;
  size_t logged = 0;
  for (const std::string& line : sp.LogLines())
    if (line.find("GUESS.TOP is larger than") != std::string::npos) ++logged;
  EXPECT_EQ(logged, 2u);
  std::ifstream in(dir_ + "GUESS.TOP", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), big);
}

TEST(GameSettings, TheDoorsOwnArguments) {
  Settings s;
  std::string error;
  EXPECT_TRUE(ParseSettings({"--scores", "/data/top"}, s, error));
  EXPECT_EQ(s.scores, "/data/top");
  EXPECT_FALSE(ParseSettings({"--score"}, s, error));
  EXPECT_NE(error.find("--score"), std::string::npos);
}

}  // namespace
}  // namespace guess
