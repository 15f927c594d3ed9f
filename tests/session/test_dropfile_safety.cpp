// Drop files the BBS's user can tamper with: the write-back goes only to
// the regular file read at the start (never through a link, never onto a
// device or a FIFO), non-regular files are refused without blocking,
// reading is bounded, temporaries never outlive their door, and a UTF-8
// byte-order mark is no part of line 1.
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "dropfile_fixture.h"
#include "fixture.h"
#include "platform/system/file_system.h"
#include "platform/system/posix_signals.h"
#include "session/dropfile.h"
#include "session/door_files.h"
#include "terminal/file_display.h"

namespace vantra::test {
namespace {

namespace fs = std::filesystem;

const std::string kDoorSys =
    "COM2:\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nJONAS PEREGRINE\r\nASHFORD, KY\r\n"
    "555-0100\r\n555-0101\r\nSECRET\r\n50\r\n12\r\n01/01/99\r\n5400\r\n90\r\nGR\r\n";

std::string PcboardRecord() {
  std::string r(128, ' ');
  r[11] = 'Y';
  r[109] = 30;  // minutes left, low byte first
  r[110] = 0;
  r[111] = '1';
  r[125] = '1';
  return r;
}

size_t Entries(const std::string& dir) {
  return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// A character device of our own (the null device's numbers), so nothing of
// the machine's /dev is ever at stake; "" when this user may not make one.
std::string PrivateDevice(const std::string& path) {
  if (mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) return "";
  return path;
}

class DropFileSafetyTest : public DoorTest {};

TEST_F(DropFileSafetyTest, WriteBackGoesOnlyToTheFileReadAtTheStart) {
  struct Case {
    const char* name;
    int16_t type;
    const char* disk_name;
    // Swaps the drop file at `path` mid-session; returns what must stay
    // untouched ("" to skip the case).
    std::function<std::string(const std::string& path, const std::string& aside)> swap;
  };
  const Case cases[] = {
      {"a link to another file", 2, "DOOR.SYS",
       [](const std::string& path, const std::string& aside) {
         Put(aside + "victim", "root's own file\n");
         fs::remove(path);
         fs::create_symlink(aside + "victim", path);
         return aside + "victim";
       }},
      {"a link to a device node", 2, "DOOR.SYS",
       [](const std::string& path, const std::string& aside) {
         std::string device = PrivateDevice(aside + "device");
         if (device.empty()) return std::string();
         fs::remove(path);
         fs::create_symlink(device, path);
         return device;
       }},
      {"another regular file renamed into its place", 2, "DOOR.SYS",
       [](const std::string& path, const std::string& aside) {
         Put(aside + "other", "another file\n");
         fs::rename(aside + "other", path);
         return path;
       }},
      {"PCBOARD.SYS as a link to a zero device", 5, "PCBOARD.SYS",
       [](const std::string& path, const std::string&) {
         fs::remove(path);
         fs::create_symlink("/dev/zero", path);
         return std::string("/dev/zero");
       }},
      {"PCBOARD.SYS as a FIFO", 5, "PCBOARD.SYS",
       [](const std::string& path, const std::string&) {
         fs::remove(path);
         mkfifo(path.c_str(), 0600);
         return path;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string drop = TempDir() + "drop" + std::to_string(&c - cases) + "/";
    std::string aside = TempDir() + "aside" + std::to_string(&c - cases) + "/";
    fs::create_directories(drop);
    fs::create_directories(aside);
    std::string content = c.type == 5 ? PcboardRecord() : kDoorSys;
    ASSERT_EQ(LoadDropFile(drop, c.disk_name, c.type, content), "");
    std::string path = drop + c.disk_name;
    std::string untouched = c.swap(path, aside);
    if (untouched.empty()) {
      std::printf("skipped: this user may not make a device node\n");
      continue;
    }
    struct stat before;
    ASSERT_EQ(stat(untouched.c_str(), &before), 0);
    std::string held = S_ISREG(before.st_mode) ? Slurp(untouched) : "";
    Door.TimeLeft = 7;

    std::string message = WriteBackDropFile();
    EXPECT_NE(message.find("cannot write back " + path), std::string::npos) << message;
    struct stat after;
    ASSERT_EQ(stat(untouched.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode) << "the swapped-in file's kind and mode stay";
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (S_ISREG(after.st_mode)) {
      EXPECT_EQ(Slurp(untouched), held);
    }
    EXPECT_EQ(Entries(drop), 1u) << "no temporary is left in the drop folder";
  }
}

// The drop folder belongs to the BBS's user, who can remove the file or
// rename the whole folder and leave a link (or another folder) under its
// name: the write-back then creates nothing anywhere.
TEST_F(DropFileSafetyTest, WriteBackRefusesAFileGoneOrAFolderSwapped) {
  struct Case {
    const char* name;
    // Changes the drop folder `drop` (no trailing "/") mid-session; returns
    // the folder in which no DOOR.SYS may appear.
    std::function<std::string(const std::string& drop, const std::string& victim)> swap;
  };
  const Case cases[] = {
      {"the drop file removed",
       [](const std::string& drop, const std::string&) {
         fs::remove(drop + "/DOOR.SYS");
         return drop;
       }},
      {"the folder swapped for a link to another folder",
       [](const std::string& drop, const std::string& victim) {
         fs::rename(drop, drop + ".real");
         fs::create_directory_symlink(victim, drop);
         return victim;
       }},
      {"the folder swapped for one holding a hard link to the same file",
       [](const std::string& drop, const std::string&) {
         fs::rename(drop, drop + ".real");
         fs::create_directory(drop);
         fs::create_hard_link(drop + ".real/DOOR.SYS", drop + "/DOOR.SYS");
         return std::string();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string drop = TempDir() + "swap" + std::to_string(&c - cases);
    std::string victim = TempDir() + "victim" + std::to_string(&c - cases);
    fs::create_directories(drop);
    fs::create_directories(victim);
    ASSERT_EQ(LoadDropFile(drop + "/", "DOOR.SYS", kDropFileDoorSys, kDoorSys), "");
    std::string untouched = c.swap(drop, victim);
    Door.TimeLeft = 7;

    std::string message = WriteBackDropFile();
    EXPECT_NE(message.find("cannot write back"), std::string::npos) << message;
    if (!untouched.empty()) {
      EXPECT_FALSE(fs::exists(untouched + "/DOOR.SYS")) << "no drop file is created";
      EXPECT_EQ(Entries(untouched), 0u);
    } else {
      EXPECT_EQ(Slurp(drop + "/DOOR.SYS"), kDoorSys);
      EXPECT_EQ(Entries(drop), 1u);
    }
  }
}

TEST_F(DropFileSafetyTest, TheUnchangedFileIsStillWrittenBackInPlace) {
  std::string drop = TempDir();
  ASSERT_EQ(LoadDropFile(drop, "DOOR.SYS", kDropFileDoorSys, kDoorSys), "");
  Door.TimeLeft = 7;
  EXPECT_EQ(WriteBackDropFile(), "");
  EXPECT_EQ(LineOf(Slurp(drop + "DOOR.SYS"), 19), "7");
  // The file written back is the one the next write-back expects.
  Door.TimeLeft = 6;
  EXPECT_EQ(WriteBackDropFile(), "");
  EXPECT_EQ(LineOf(Slurp(drop + "DOOR.SYS"), 19), "6");
  EXPECT_EQ(Entries(drop), 1u);
}

TEST_F(DropFileSafetyTest, NonRegularAndOversizedDropFilesAreRefusedAtTheStart) {
  struct Case {
    const char* name;
    int16_t type;
    const char* disk_name;
    std::function<void(const std::string& path)> make;
    const char* expected;
  };
  const Case cases[] = {
      {"DOOR.SYS as a FIFO", 2, "DOOR.SYS",
       [](const std::string& p) { mkfifo(p.c_str(), 0600); }, "not a regular file"},
      {"DOOR.SYS as a link to a zero device", 2, "DOOR.SYS",
       [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "a symbolic link"},
      {"PCBOARD.SYS as a link to a zero device", 5, "PCBOARD.SYS",
       [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "a symbolic link"},
      // A root door would show a root-only file's lines to the caller.
      {"DOOR.SYS as a link to a regular file", 2, "DOOR.SYS",
       [](const std::string& p) {
         Put(p + ".elsewhere", kDoorSys);
         fs::create_symlink(p + ".elsewhere", p);
       },
       "a symbolic link"},
      {"PCBOARD.SYS as a link to a regular file", 5, "PCBOARD.SYS",
       [](const std::string& p) {
         Put(p + ".elsewhere", PcboardRecord());
         fs::create_symlink(p + ".elsewhere", p);
       },
       "a symbolic link"},
      {"a DOOR.SYS of 2 MB", 2, "DOOR.SYS",
       [](const std::string& p) { Put(p, kDoorSys + std::string(2 << 20, 'x')); },
       " is larger than 1048576 bytes; a drop file is a few hundred bytes"},
      {"a PCBOARD.SYS of 2 MB", 5, "PCBOARD.SYS",
       [](const std::string& p) { Put(p, PcboardRecord() + std::string(2 << 20, 'x')); },
       " is larger than 1048576 bytes; a drop file is a few hundred bytes"},
      {"a 5000-byte line 11", 2, "DOOR.SYS",
       [](const std::string& p) {
         std::string text = kDoorSys;
         text.insert(text.find("ASHFORD"), std::string(5000, 'A'));
         Put(p, text);
       },
       "line 11 is longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string drop = TempDir() + "start" + std::to_string(&c - cases) + "/";
    fs::create_directories(drop);
    std::string path = drop + c.disk_name;
    c.make(path);
    Door.DropFilePath = drop;
    Door.DropFileType = c.type;
    std::string message = ReadDropFile();
    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
}

// A read that fails partway is an error, not the end of the file: a door
// started on the first half of DOOR.SYS would take the caller for another.
TEST_F(DropFileSafetyTest, AReadErrorPartwayIsAnErrorNotTheEnd) {
  struct Case {
    int16_t type;
    const char* disk_name;
    std::string content;
    int64_t fail_after;
  };
  const Case cases[] = {
      {kDropFileDoorSys, "DOOR.SYS", kDoorSys, 0},
      {kDropFileDoorSys, "DOOR.SYS", kDoorSys, 40},
      {kDropFileDoorSys, "DOOR.SYS", kDoorSys, int64_t(kDoorSys.size()) - 1},
      {kDropFilePcboard, "PCBOARD.SYS", PcboardRecord(), 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.disk_name) + " failing after " + std::to_string(c.fail_after));
    std::string drop = TempDir() + "eio" + std::to_string(&c - cases) + "/";
    fs::create_directories(drop);
    Put(drop + c.disk_name, c.content);
    Door.DropFilePath = drop;
    Door.DropFileType = c.type;
    SetFileReadFault(c.fail_after);
    std::string message = ReadDropFile();
    SetFileReadFault(-1);
    EXPECT_NE(message.find(drop + c.disk_name), std::string::npos) << message;
    EXPECT_NE(message.find(std::strerror(EIO)), std::string::npos) << message;
    // The fault is spent: the same file reads whole the next time.
    EXPECT_EQ(ReadDropFile(), "");
  }
}

TEST_F(DropFileSafetyTest, ConfigurationAndDisplayFilesMustBeRegularFiles) {
  StartLocalScreen();
  std::string fifo = TempDir() + "MENU.ANS";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Neither blocks in open() waiting for a writer that never comes.
  EXPECT_EQ(OpenInputFile(fifo), -1);
  EXPECT_EQ(OpenBinaryFile(fifo), -1);
  sp.ClearSent();
  DisplayAnsiFile(TempDir() + "MENU");
  EXPECT_EQ(sp.Sent(), "");
  fs::create_symlink("/dev/zero", TempDir() + "ZERO.ANS");
  DisplayAnsiFile(TempDir() + "ZERO");
  EXPECT_EQ(sp.Sent(), "");
}

TEST_F(DropFileSafetyTest, AByteOrderMarkIsSkippedAndKeptForTheBbs) {
  std::string drop = TempDir();
  ASSERT_EQ(LoadDropFile(drop, "DOOR.SYS", kDropFileDoorSys, "\xEF\xBB\xBF" + kDoorSys), "");
  EXPECT_EQ(Door.ComPort, 2) << "line 1 is COM2:, the mark is not part of it";
  Door.TimeLeft = 5;
  EXPECT_EQ(WriteBackDropFile(), "");
  std::string back = Slurp(drop + "DOOR.SYS");
  EXPECT_EQ(back.substr(0, 10), "\xEF\xBB\xBF" "COM2:\r\n");
  EXPECT_EQ(LineOf(back, 19), "5");

  ASSERT_EQ(LoadDropFile(drop, "DOOR32.SYS", kDropFileDoor32,
                         "\xEF\xBB\xBF"
                         "1\n1\n38400\nHB\n7\nJonas\nJ\n50\n90\n1\n1\n"),
            "");
  EXPECT_EQ(Door.ComPort, 1) << "comm type 1 (serial) on COM1";
}

// A temporary is stale when its process is gone and it was last written
// long ago: a door in another PID namespace sharing the folder has a pid
// this one cannot see, but its temporary lives only while it writes.
TEST_F(DropFileSafetyTest, StaleTemporariesOfDeadDoorsAreRemoved) {
  std::string drop = TempDir();
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  const auto now = fs::file_time_type::clock::now();
  const auto old = now - std::chrono::minutes(20);
  const struct {
    std::string name;
    fs::file_time_type written;
    bool kept;
  } temporaries[] = {
      {"DOOR.SYS.new-" + std::to_string(dead) + "-0", old, false},
      {"DOOR.SYS.new-" + std::to_string(dead) + "-1", now, true},  // unseen, writing now
      {"DOOR.SYS.new-" + std::to_string(getpid()) + "-3", old, true},  // a running door's own
      {"DOOR.SYS.new-notapid", old, true},
  };
  for (const auto& t : temporaries) {
    Put(drop + t.name, "half a drop file");
    fs::last_write_time(drop + t.name, t.written);
  }
  ASSERT_EQ(LoadDropFile(drop, "DOOR.SYS", kDropFileDoorSys, kDoorSys), "");
  for (const auto& t : temporaries) EXPECT_EQ(fs::exists(drop + t.name), t.kept) << t.name;
}

// The hang-up signal asked twice while the door writes back: the process
// ends at once, and takes its temporary with it.
TEST_F(DropFileSafetyTest, ASecondHangupDuringTheWriteBackLeavesNoTemporary) {
  std::string drop = TempDir();
  ASSERT_EQ(LoadDropFile(drop, "DOOR.SYS", kDropFileDoorSys, kDoorSys), "");
  pid_t child = fork();
  if (child == 0) {
    InstallSignalHandlers();
    SetReplaceHook([] {
      raise(SIGHUP);
      raise(SIGHUP);
    });
    WriteBackDropFile();
    _exit(0);  // not reached: the second signal ends the process
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
  EXPECT_EQ(Slurp(drop + "DOOR.SYS"), kDoorSys);
  EXPECT_EQ(Entries(drop), 1u) << "the temporary went with the process";
}

}  // namespace
}  // namespace vantra::test
