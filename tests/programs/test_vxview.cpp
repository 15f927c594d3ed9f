// vxview, the built binary next to this test: the dump of the two sample
// art files, the colour output, and the exit statuses.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include "file_helpers.h"
#include "fixture.h"

namespace vantra::test {
namespace {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string out, err;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

class VxviewTest : public DoorTest {
 protected:
  Result Vxview(const std::string& args) {
    const fs::path binary = fs::read_symlink("/proc/self/exe").parent_path() / "vxview";
    EXPECT_TRUE(fs::exists(binary)) << "vxview is not built next to the tests: " << binary;
    const std::string dir = TempDir();
    std::string command = "'";
    command += binary.string() + "' " + args + " >'" + dir + "out' 2>'" + dir + "err'; echo $? >'" +
               dir + "rc'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return {std::stoi(Slurp(dir + "rc")), Slurp(dir + "out"), Slurp(dir + "err")};
  }
  static std::string Art(const char* name) {
    return "'" + std::string(VANTRA_TEST_DATA) + "/art/" + name + "'";
  }
};

TEST_F(VxviewTest, DumpOfTheAnsiSample) {
  const Result run = Vxview("--dump " + Art("sample.ans"));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "    ╔════════════════════╗");
  EXPECT_EQ(lines[2], "    ║   VANTRA  SAMPLE   ║");
  EXPECT_EQ(lines[3], "    ╚════════════════════╝");
  EXPECT_EQ(lines[5], "redgreenblink");
  EXPECT_EQ(lines[6], "░▒▓█       DYC");
  EXPECT_EQ(lines[7], "         A  B");
  EXPECT_EQ(lines[19], std::string(69, ' ') + "Z");
  for (int r = 25; r < 50; ++r) ASSERT_EQ(Words(lines[r]).size(), 80u) << "attribute row " << r;
  EXPECT_EQ(lines[25 + 1].size(), 80u * 3 - 1);
  const auto box = Words(lines[25 + 1]), title = Words(lines[25 + 2]), row6 = Words(lines[25 + 5]);
  EXPECT_EQ(box[3], "07");
  EXPECT_EQ(box[4], "1E");
  EXPECT_EQ(box[25], "1E");
  EXPECT_EQ(box[26], "07");
  EXPECT_EQ(title[5], "17");
  EXPECT_EQ(row6[0], "04");
  EXPECT_EQ(row6[3], "0A");
  EXPECT_EQ(row6[8], "C3");
  EXPECT_EQ(row6[13], "07");
}

TEST_F(VxviewTest, DumpOfTheAvatarSample) {
  const Result run = Vxview("--dump " + Art("sample.avt"));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines[1], "    ┌────────────────────┐");
  EXPECT_EQ(lines[2], "    │    AVATAR  DEMO    │");
  EXPECT_EQ(lines[5], "-=-=-=-=-=-=-=-=-=-=");
  EXPECT_EQ(lines[6], "ABxyCDEFGH");
  EXPECT_EQ(lines[7], "**********");
  EXPECT_EQ(lines[8], "**********");
  EXPECT_EQ(lines[9], "done");
  const auto title = Words(lines[25 + 2]), fill = Words(lines[25 + 8]);
  EXPECT_EQ(title[4], "1F");
  EXPECT_EQ(title[5], "1E");
  EXPECT_EQ(title[25], "1F");
  EXPECT_EQ(fill[9], "4F");
  EXPECT_EQ(fill[10], "07");
}

TEST_F(VxviewTest, ColourOutputUsesSgrAndGlyphs) {
  const Result run = Vxview(Art("sample.ans") + " " + Art("sample.avt"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out).size(), 50u);
  EXPECT_NE(run.out.find("\x1b[0;93;44m╔═"), std::string::npos);
  EXPECT_NE(run.out.find("\x1b[0;5;36;41mblink"), std::string::npos);
  EXPECT_NE(run.out.find("\x1b[0;97;41m**********"), std::string::npos);
  EXPECT_EQ(run.out.substr(run.out.size() - 5), "\x1b[0m\n");
  // Nothing but SGR, glyphs and line ends reaches the terminal.
  const bool clean = std::all_of(run.out.begin(), run.out.end(), [](unsigned char c) {
    return c >= 0x20 || c == '\n' || c == 0x1b;
  });
  EXPECT_TRUE(clean);
}

TEST_F(VxviewTest, ExitStatuses) {
  const std::string fifo = TempDir() + "fifo.ans";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string args;
    int status;
    std::string err_has;
    std::size_t out_lines;
  } cases[] = {
      {"", 2, "usage: vxview", 0},
      {"--dump", 2, "usage: vxview", 0},
      {"--colour " + Art("sample.ans"), 2, "unknown option --colour", 0},
      {"--dump /nonexistent/ART.ANS", 1, "/nonexistent/ART.ANS", 0},
      {"--dump /nonexistent/ART.ANS " + Art("sample.avt"), 1, "cannot read", 50},
      // Neither waited on nor read without end.
      {"--dump /dev/zero", 1, "not a regular file (a character device)", 0},
      {"--dump '" + fifo + "' " + Art("sample.avt"), 1, "not a regular file (a FIFO)", 50},
  };
  for (const auto& c : cases) {
    const Result run = Vxview(c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_NE(run.err.find(c.err_has), std::string::npos) << c.args << ": " << run.err;
    EXPECT_EQ(Lines(run.out).size(), c.out_lines) << c.args;
  }
}

}  // namespace
}  // namespace vantra::test
