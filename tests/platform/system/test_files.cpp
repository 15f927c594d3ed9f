// DOS names on the POSIX disk, file numbers, line and byte access, and the
// atomic replacement of a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "file_helpers.h"
#include "fixture.h"
#include "platform/system/file_system.h"

namespace vantra::test {
namespace {

namespace fs = std::filesystem;

std::string Get(const std::string& path) {
  std::string data;
  EXPECT_TRUE(FsReadWhole(path, data)) << path;
  return data;
}

class FilesTest : public DoorTest {};

TEST_F(FilesTest, DosNamesResolveCaseInsensitivelyPerComponent) {
  std::string d = TempDir();
  fs::create_directories(d + "Bbs/Node1");
  Put(d + "Bbs/Node1/door.sys", "x");
  Put(d + "Bbs/Node1/Art.ANS", "x");
  fs::create_directories(d + "Bbs/DoorsDir");
  struct Case {
    std::string name;
    std::string expect;  // "" = not found
  } cases[] = {
      {d + "BBS\\NODE1\\DOOR.SYS", d + "Bbs/Node1/door.sys"},
      {"C:" + d + "bbs/node1\\Door.Sys", d + "Bbs/Node1/door.sys"},
      {d + "BBS\\\\NODE1\\DOOR.SYS", d + "Bbs/Node1/door.sys"},  // doubled separator
      {d + "BBS\\NODE1\\ART.*", d + "Bbs/Node1/Art.ANS"},
      {d + "BBS\\NODE1\\D??R.SYS", d + "Bbs/Node1/door.sys"},
      {d + "BBS\\NODE1\\*.SY?", d + "Bbs/Node1/door.sys"},
      {d + "BBS\\NODE1\\DOOR.SY", ""},
      {d + "BBS\\NODE2\\DOOR.SYS", ""},
      {d + "BBS\\N*\\DOOR.SYS", ""},  // wildcards only in the last component
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveExisting(c.name), c.expect) << c.name;

  // A directory exists but is not a file.
  EXPECT_EQ(ResolveExisting(d + "BBS\\DOORSDIR"), d + "Bbs/DoorsDir");
  EXPECT_EQ(ResolveExistingFile(d + "BBS\\DOORSDIR"), "");
  EXPECT_EQ(FileExists(d + "BBS\\DOORSDIR"), 0);
  EXPECT_EQ(FileExists(d + "BBS\\NODE1\\DOOR.SYS"), -1);
  EXPECT_EQ(FileExists(d + "BBS\\NODE1\\*.ANS"), -1);
  EXPECT_EQ(FileExists(d + "BBS\\NODE1\\*.TXT"), 0);
  EXPECT_EQ(FileExists("C:\\"), 0);
  EXPECT_EQ(FileExists(""), 0);
}

TEST_F(FilesTest, ExactSpellingWinsOverOtherCases) {
  std::string d = TempDir();
  Put(d + "DOOR.SYS", "upper");
  Put(d + "door.sys", "lower");
  EXPECT_EQ(ResolveExisting(d + "door.sys"), d + "door.sys");
  EXPECT_EQ(ResolveExisting(d + "DOOR.SYS"), d + "DOOR.SYS");
  // No exact spelling: the first in name order, every time.
  EXPECT_EQ(ResolveExisting(d + "Door.Sys"), d + "DOOR.SYS");
}

TEST_F(FilesTest, DotAfterSeparatorIsADirectoryWithoutLookingAtTheDisk) {
  std::string d = TempDir();
  Put(d + "x", "x");
  EXPECT_EQ(FileExists(d + "."), 0);
  EXPECT_EQ(FileExists("C:\\DOORS\\."), 0);
  EXPECT_EQ(FileExists("/."), 0);
  // The rule needs the separator right before the last dot.
  Put(d + ".hidden", "x");
  EXPECT_EQ(FileExists(d + ".HIDDEN"), 0);  // "/.HIDDEN": last dot after a separator
  Put(d + "a.b", "x");
  EXPECT_EQ(FileExists(d + "A.B"), -1);
}

TEST_F(FilesTest, RelativeNamesStartInTheCurrentDirectory) {
  std::string d = TempDir();
  fs::create_directories(d + "examples");
  Put(d + "examples/door.cfg", "x");
  fs::path old = fs::current_path();
  fs::current_path(d);
  EXPECT_EQ(ResolveExisting("EXAMPLES\\DOOR.CFG"), "examples/door.cfg");
  EXPECT_EQ(FileExists("EXAMPLES/DOOR.CFG"), -1);
  EXPECT_EQ(ResolveForCreate("EXAMPLES\\NEW.TXT"), "examples/NEW.TXT");
  EXPECT_EQ(ResolveForCreate("EXAMPLES\\DOOR.CFG"), "examples/door.cfg");
  EXPECT_EQ(ResolveForCreate("MISSING\\NEW.TXT"), "");
  EXPECT_EQ(ResolveForCreate("EXAMPLES\\*.TXT"), "");
  fs::current_path(old);
}

TEST_F(FilesTest, LinesEndInCrLfLfOrALoneCrAtTheEnd) {
  std::string d = TempDir();
  Put(d + "t", "one\r\ntwo\nthr\ree\r\n\r\nlast\r");
  int16_t f = OpenInputFile(d + "T");
  ASSERT_GT(f, 0);
  struct Line {
    std::string text;
    bool crlf;
  } want[] = {{"one", true}, {"two", false}, {"thr\ree", true}, {"", true}, {"last", false}};
  for (const auto& w : want) {
    ASSERT_FALSE(FileAtEnd(f));
    bool crlf = !w.crlf;
    EXPECT_EQ(ReadLine(f, &crlf), w.text);
    EXPECT_EQ(crlf, w.crlf) << w.text;
  }
  EXPECT_TRUE(FileAtEnd(f));
  EXPECT_EQ(ReadLine(f), "");
  CloseFile(f);

  Put(d + "empty", "");
  f = OpenInputFile(d + "empty");
  EXPECT_TRUE(FileAtEnd(f));
  CloseFile(f);
}

TEST_F(FilesTest, LongLinesCrossTheReadBuffer) {
  std::string d = TempDir();
  std::string a(10000, 'a'), b(5000, 'b');
  Put(d + "long", a + "\r\n" + b + "\n");
  int16_t f = OpenInputFile(d + "long");
  EXPECT_EQ(ReadLine(f), a);
  EXPECT_EQ(ReadLine(f), b);
  EXPECT_TRUE(FileAtEnd(f));
  CloseFile(f);
}

TEST_F(FilesTest, FileNumbersAreTheNextFreeOnesAndBadNumbersDoNothing) {
  std::string d = TempDir();
  Put(d + "a", "a\n");
  int16_t a = OpenInputFile(d + "a");
  int16_t b = OpenInputFile(d + "a");
  EXPECT_GT(a, 0);
  EXPECT_NE(a, b);
  CloseFile(a);
  EXPECT_EQ(OpenInputFile(d + "a"), a);  // the freed number comes back
  CloseFile(a);
  CloseFile(b);
  CloseFile(b);  // twice: nothing happens

  EXPECT_EQ(OpenInputFile(""), -1);
  EXPECT_EQ(OpenInputFile(d + "missing"), -1);
  EXPECT_EQ(OpenBinaryFile(d + "missing"), -1);
  EXPECT_EQ(OpenOutputFile(d + "nodir\\x"), -1);

  for (int16_t bad : {int16_t(-1), int16_t(0), int16_t(17), int16_t(999), b}) {
    EXPECT_TRUE(FileAtEnd(bad));
    EXPECT_EQ(ReadLine(bad), "");
    EXPECT_EQ(FileLength(bad), 0);
    EXPECT_EQ(ReadBytes(bad, 1, 10), "");
    EXPECT_FALSE(WriteBytes(bad, 1, "x"));
    WriteLine(bad, "x");
    CloseFile(bad);
  }
  EXPECT_EQ(Get(d + "a"), "a\n");

  // The table runs out instead of overrunning.
  std::vector<int16_t> open;
  for (int i = 0; i < 40; ++i) {
    int16_t f = OpenInputFile(d + "a");
    if (f == -1) break;
    open.push_back(f);
  }
  EXPECT_LT(open.size(), 40u);
  for (int16_t f : open) CloseFile(f);
  EXPECT_GT(OpenInputFile(d + "a"), 0);
}

TEST_F(FilesTest, BinaryAccessIsOneBasedAndNeverTruncates) {
  std::string d = TempDir();
  Put(d + "bin", std::string("ABCDEFGH\0J", 10));
  int16_t f = OpenBinaryFile(d + "BIN");
  ASSERT_GT(f, 0);
  EXPECT_EQ(FileLength(f), 10);
  EXPECT_EQ(ReadBytes(f, 1, 3), "ABC");
  EXPECT_EQ(ReadBytes(f, 8, 100), std::string("H\0J", 3));  // cut at the end
  EXPECT_EQ(ReadBytes(f, 11, 1), "");
  EXPECT_EQ(ReadBytes(f, 0, 1), "");
  EXPECT_TRUE(WriteBytes(f, 2, "xy"));
  EXPECT_TRUE(WriteBytes(f, 12, "z"));  // beyond the end: the gap is zero bytes
  CloseFile(f);
  EXPECT_EQ(Get(d + "bin"), std::string("AxyDEFGH\0J\0z", 12));

  f = OpenOutputFile(d + "BIN");  // the existing file, emptied
  WriteLine(f, "one");
  WriteLine(f, "");
  CloseFile(f);
  EXPECT_EQ(Get(d + "bin"), "one\r\n\r\n");
}

// The door's own reads of a file that fails partway: the lines before the
// failure and the bytes before it come, FileError says the rest did not.
TEST_F(FilesTest, AFailedReadIsToldApartFromTheEnd) {
  std::string d = TempDir();
  Put(d + "f", "one\r\ntwo\r\nthree\r\n");
  int16_t f = OpenInputFile(d + "f");
  SetFileReadFault(7);
  EXPECT_EQ(ReadLine(f), "one");
  EXPECT_EQ(ReadLine(f), "tw");
  EXPECT_TRUE(FileAtEnd(f));
  EXPECT_EQ(FileError(f), std::strerror(EIO));
  CloseFile(f);

  f = OpenBinaryFile(d + "f");
  EXPECT_EQ(FileError(f), "");
  SetFileReadFault(4);
  EXPECT_EQ(ReadBytes(f, 2, 10), "ne\r\n");
  EXPECT_EQ(FileError(f), std::strerror(EIO));
  EXPECT_EQ(ReadBytes(f, 6, 3), "two");  // the disk may answer again; the error stays
  EXPECT_EQ(FileError(f), std::strerror(EIO));
  CloseFile(f);
  EXPECT_EQ(FileError(f), "");  // a closed number has none

  f = OpenInputFile(d + "f");  // read to its end without a fault: no error
  while (!FileAtEnd(f)) ReadLine(f);
  EXPECT_EQ(FileError(f), "");
  CloseFile(f);
}

// A door's data folder may be writable by others: the files it writes
// never reach through a link into another file.
TEST_F(FilesTest, DoorFilesForWritingNeverFollowALink) {
  std::string d = TempDir();
  Put(d + "target", "not the door's");
  fs::create_symlink(d + "target", d + "DATA.DAT");
  EXPECT_EQ(OpenOutputFile(d + "DATA.DAT"), -1);
  EXPECT_EQ(Get(d + "target"), "not the door's") << "nothing truncated through the link";

  // A binary file opened through a link is read, never written.
  int16_t f = OpenBinaryFile(d + "DATA.DAT");
  ASSERT_GT(f, 0);
  EXPECT_EQ(ReadBytes(f, 1, 3), "not");
  EXPECT_FALSE(WriteBytes(f, 1, "XYZ"));
  CloseFile(f);
  EXPECT_EQ(Get(d + "target"), "not the door's");
}

// A door started by a daemon has no controlling terminal; a "file" that is
// a terminal is refused, and opening it must not make it the door's.
TEST_F(FilesTest, ATerminalUnderAFileNameNeverBecomesTheControllingTerminal) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setsid() < 0) _exit(10);
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(11);
    const char* slave = ptsname(master);
    if (!slave) _exit(12);
    if (FsOpen(slave, FileMode::kRead) != -1) _exit(13);
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
    _exit(tty < 0 ? 0 : 14);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "14: the terminal became the controlling one";
}

TEST_F(FilesTest, ReplaceFileKeepsTheModeAndLeavesNoTemporary) {
  std::string d = TempDir();
  Put(d + "DOOR.SYS", "old");
  chmod((d + "DOOR.SYS").c_str(), 0640);
  std::string error;
  ASSERT_TRUE(FsReplaceFile(d + "DOOR.SYS", "new contents", error)) << error;
  EXPECT_EQ(Get(d + "DOOR.SYS"), "new contents");
  struct stat st;
  ASSERT_EQ(stat((d + "DOOR.SYS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()), 1);

  // A file that is not there yet is created.
  ASSERT_TRUE(FsReplaceFile(d + "NEW.SYS", "x", error)) << error;
  EXPECT_EQ(Get(d + "NEW.SYS"), "x");

  // A symbolic link is never written through: the file it points at stays.
  fs::create_symlink(d + "DOOR.SYS", d + "link.sys");
  EXPECT_FALSE(FsReplaceFile(d + "link.sys", "through the link", error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_symlink(d + "link.sys"));
  EXPECT_EQ(Get(d + "DOOR.SYS"), "new contents");
}

TEST_F(FilesTest, AFailedReplaceLeavesTheOldFileWhole) {
  std::string d = TempDir();
  std::string old(5000, 'o');
  Put(d + "DOOR.SYS", old);
  for (bool halfway : {false, true}) {
    SetFileFault(1, "disk full", halfway);
    std::string error;
    EXPECT_FALSE(FsReplaceFile(d + "DOOR.SYS", std::string(8000, 'n'), error));
    EXPECT_NE(error.find("disk full"), std::string::npos) << error;
    EXPECT_EQ(Get(d + "DOOR.SYS"), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()), 1);
  }
  // The fault was for one call only.
  std::string error;
  EXPECT_TRUE(FsReplaceFile(d + "DOOR.SYS", "ok", error)) << error;

  // A directory that is gone fails with a reason, too.
  EXPECT_FALSE(FsReplaceFile(d + "gone/DOOR.SYS", "x", error));
  EXPECT_NE(error.find("gone"), std::string::npos) << error;
}

// A file someone else may swap is read whole through one open, which
// refuses what FsOpen refuses, never follows a link, stops at the bound and
// says which file it read.
TEST_F(FilesTest, ReadIdentifiedReadsOneRegularFileWholeOrSaysWhyNot) {
  std::string d = TempDir();
  Put(d + "file", "0123456789");
  fs::create_symlink(d + "file", d + "link");
  ASSERT_EQ(mkfifo((d + "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    int64_t max_bytes;
    FsReadResult result;
    const char* data;
    const char* why;  // FsLastError for a refusal
  } cases[] = {
      {"file", 10, FsReadResult::kRead, "0123456789", ""},
      {"file", 9, FsReadResult::kTooLarge, "", "larger than 9 bytes"},
      {"link", 10, FsReadResult::kRefused, "", "a symbolic link"},
      {"fifo", 10, FsReadResult::kRefused, "", "not a regular file (a FIFO)"},
      {"missing", 10, FsReadResult::kMissing, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data = "stale";
    FileId id;
    id.known = true;
    errno = ENOENT;  // what an earlier look-up may leave: no refusal reads as missing
    EXPECT_EQ(FsReadIdentified(d + c.name, c.max_bytes, data, id), c.result);
    EXPECT_EQ(data, c.data);
    if (c.result == FsReadResult::kRefused) {
      EXPECT_EQ(FsLastError(), c.why);
    }
    if (c.result != FsReadResult::kRead) {
      EXPECT_FALSE(id.known);
      continue;
    }
    struct stat file, folder;
    ASSERT_EQ(stat((d + c.name).c_str(), &file), 0);
    ASSERT_EQ(stat(d.c_str(), &folder), 0);
    EXPECT_TRUE(id.known && id.folder_known);
    EXPECT_EQ(id.device, uint64_t(file.st_dev));
    EXPECT_EQ(id.inode, uint64_t(file.st_ino));
    EXPECT_EQ(id.folder_inode, uint64_t(folder.st_ino));
  }
}

TEST_F(FilesTest, ProgramDirectoryHoldsTheRunningProgram) {
  std::string dir = ProgramDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_TRUE(fs::exists(dir + "test_files"));
}

}  // namespace
}  // namespace vantra::test
