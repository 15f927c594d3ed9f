// Display files: chunking, byte-exact sending, the extension and not-found
// rules of the three named operations.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "fixture.h"

namespace vantra::test {
namespace {

// Records how many bytes each output call (one SendRaw, which brings the
// console up to date at its end) put on the line.
class ChunkRecorder : public ScriptedPlatform {
 public:
  void Present() override {
    calls.push_back(Sent().size() - counted);
    counted = Sent().size();
  }
  std::vector<size_t> calls;
  size_t counted = 0;
};

class FileDisplayTest : public DoorTest {
 protected:
  std::string Write(const std::string& name, const std::string& data) {
    std::string path = TempDir() + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }
};

TEST_F(FileDisplayTest, SendsTheFileInChunksOf32000WithTheRemainderAlwaysLast) {
  struct Case {
    size_t size;
    std::vector<size_t> calls;
  } cases[] = {{0, {0}},
               {1, {1}},
               {31999, {31999}},
               {32000, {32000, 0}},
               {64000, {32000, 32000, 0}},
               {64001, {32000, 32000, 1}}};
  for (const auto& c : cases) {
    ChunkRecorder rec;
    InstallPlatform(&rec);
    ResetDoorState();
    StartRemoteScreen(kGraphicsAnsi);
    // Every byte value, NUL and ^Z included, goes out as stored.
    std::string data(c.size, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i % 251);
    std::string path = Write(std::string("f").append(std::to_string(c.size)), data);
    Door.LastActivity = -1;
    rec.calls.clear();
    rec.counted = rec.Sent().size();
    DisplayFile(path);
    EXPECT_EQ(rec.calls, c.calls) << c.size;
    EXPECT_TRUE(rec.Sent() == data) << c.size;
    EXPECT_EQ(Door.LastActivity, 12 * 3600) << "refreshed even for an empty file";
    InstallPlatform(&sp);
  }
}

// A read that fails ends the display with the bytes before it: what lies
// after the gap would be art drawn from the wrong place.
TEST_F(FileDisplayTest, AReadErrorEndsTheDisplayWhereItStruck) {
  std::string data(70000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char('A' + i % 26);
  const std::string path = Write("eio.ans", data);
  for (size_t after : {size_t(0), size_t(100), size_t(32000), size_t(40000), size_t(69999)}) {
    StartRemoteScreen(kGraphicsAnsi);
    sp.ClearSent();
    Door.LastActivity = -1;
    SetFileReadFault(int64_t(after));
    DisplayFile(path);
    SetFileReadFault(-1);
    EXPECT_TRUE(sp.Sent() == data.substr(0, after)) << after << ": " << sp.Sent().size();
    EXPECT_EQ(Door.LastActivity, 12 * 3600) << after;
  }
}

TEST_F(FileDisplayTest, ASequenceCutByTheChunkBoundaryActsWhole) {
  StartLocalScreen(kGraphicsAnsi);
  // ESC[5;10H is cut after "ESC[5;", the colour sequence follows whole.
  std::string data = std::string(32000 - 4, ' ') + "\x1b[5;10H\x1b[1;33;44mX";
  ASSERT_EQ(data.substr(31996, 4), "\x1b[5;");
  DisplayFile(Write("cut.ans", data));
  EXPECT_EQ(sp.Row(5)[9], 'X');
  EXPECT_EQ(sp.Attr(5, 10), 0x1E);
}

TEST_F(FileDisplayTest, NamedDisplaysPutOnTheirExtensionOnlyWithoutAnyDot) {
  Write("GENINFO.ANS", "ansi");
  Write("GENINFO.AVT", "avatar");
  Write("GENINFO.TXT", "text");
  Write("ART.V2/LOGO", "plain logo");
  Write("ART.V2/LOGO.ANS", "ansi logo");
  using Display = int16_t (*)(const std::string&);
  struct Case {
    Display display;
    std::string name;
    int16_t result;
    std::string sent;
  } cases[] = {
      {DisplayAnsiFile, "GENINFO", 0, "ansi"},
      {DisplayAnsiFile, "geninfo", 0, "ansi"},  // names resolve as DOS does
      {DisplayAvatarFile, "GENINFO", 0, "avatar"},
      {DisplayAnsiFile, "GENINFO.TXT", 0, "text"},
      {DisplayAvatarFile, "GENINFO.TXT", 0, "text"},
      {DisplayAnsiFile, "ART.V2/LOGO", 0, "plain logo"},
      {DisplayAnsiFile, "ART.V2\\LOGO", 0, "plain logo"},
      {DisplayAnyFile, "GENINFO.AVT", 0, "avatar"},
      {DisplayAnyFile, "GENINFO", -1, ""},
      {DisplayAnsiFile, "MISSING", -1, ""},
      {DisplayAvatarFile, "ART.V2/MISSING", -1, ""},
      {DisplayAnyFile, "ART.V2/.", -1, ""},
  };
  StartRemoteScreen(kGraphicsAnsi);
  for (const auto& c : cases) {
    sp.ClearSent();
    Door.LastActivity = -1;
    EXPECT_EQ(c.display(TempDir() + c.name), c.result) << c.name;
    EXPECT_EQ(sp.Sent(), c.sent) << c.name;
    if (c.result == -1) {
      EXPECT_EQ(Door.LastActivity, -1) << c.name << ": nothing was output";
    }
  }
}

TEST_F(FileDisplayTest, AMissingFileShowsNothing) {
  StartRemoteScreen(kGraphicsAnsi);
  Door.LastActivity = -1;
  DisplayFile(TempDir() + "NOPE.ANS");
  EXPECT_EQ(sp.Sent(), "");
  EXPECT_EQ(Door.LastActivity, -1);
}

TEST_F(FileDisplayTest, AFileEndingInsideATuneLeavesTheScreenWaitingForItsEnd) {
  StartLocalScreen(kGraphicsAnsi);
  DisplayFile(Write("tune.ans", "\x1b[MT120O3C"));
  SendRaw("hidden");
  EXPECT_EQ(sp.RowTrim(1), "");
  SendRaw("\x0eshown");
  EXPECT_EQ(sp.RowTrim(1), "shown");
  EXPECT_FALSE(sp.Tones().empty());
}

}  // namespace
}  // namespace vantra::test
