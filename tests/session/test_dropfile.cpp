// Drop files: each format read into DoorState from a file as a BBS writes
// it, and written back after the session changed the caller's time, level
// and graphics mode.
#include <filesystem>
#include <map>

#include "dropfile_fixture.h"
#include "fixture.h"
#include "session/door_files.h"
#include "session/dropfile.h"

namespace vantra::test {
namespace {

namespace fs = std::filesystem;

// A text file of `count` lines "L1", "L2", ... with some lines replaced.
std::string Lines(int count, const std::map<int, std::string>& set, const char* end = "\r\n") {
  std::string out;
  for (int k = 1; k <= count; ++k) {
    auto it = set.find(k);
    out += (it != set.end() ? it->second : std::string("L").append(std::to_string(k))) + end;
  }
  return out;
}

std::vector<std::string> SplitLines(const std::string& data, const std::string& end) {
  std::vector<std::string> out{""};
  size_t at = 0;
  while (at < data.size()) {
    size_t e = data.find(end, at);
    out.push_back(data.substr(at, e - at));
    at = e + end.size();
  }
  return out;
}

class DropFileTest : public DoorTest {
 protected:
  // Puts `data` into the test directory under `disk_name` and reads it as
  // drop-file type `type`.
  std::string Load(int16_t type, const std::string& disk_name, const std::string& data,
                   int16_t node = 1) {
    path_ = TempDir() + disk_name;
    return LoadDropFile(TempDir(), disk_name, type, data, node);
  }
  std::string Fixture(const std::string& name) {
    return Slurp(std::string(VANTRA_TEST_DATA) + "/dropfiles/" + name);
  }
  std::string OnDisk() { return Slurp(path_); }
  std::string path_;
};

struct Caller {
  int16_t type;
  const char* file;
  std::string name, location, baud;
  int16_t port, graphics, minutes;
  int32_t level;
  int16_t node;
};

TEST_F(DropFileTest, EachFormatFeedsTheSessionFields) {
  const Caller cases[] = {
      {kDropFileDorinfo, "DORINFO1.DEF", "JONAS PEREGRINE", "ASHFORD, KY", "19200", 1, 1, 90, 50,
       1},
      {kDropFileDoorSys, "DOOR.SYS", "Jonas Peregrine", "Ashford, KY", "38400", 2, 1, 90, 50, 1},
      {kDropFileCallinfo, "CALLINFO.BBS", "JONAS PEREGRINE", "ASHFORD, KY", "3", 2, 1, 90, 50, 1},
      {kDropFileChain, "CHAIN.TXT", "Jonas Peregrine", "N/A", "38400", 2, 1, 90, 50, 1},
      {kDropFileDoor32, "door32.sys", "Jonas Peregrine", "N/A", "115200", 1, 1, 90, 50, 2},
  };
  for (const auto& c : cases) {
    ResetDoorState();
    // Names on disk may be in any case; the door asks in capitals.
    ASSERT_EQ(Load(c.type, c.file, Fixture(c.file)), "") << c.file;
    EXPECT_EQ(Door.UserName, c.name) << c.file;
    EXPECT_EQ(Door.UserLocation, c.location) << c.file;
    EXPECT_EQ(Door.BaudRate, c.baud) << c.file;
    EXPECT_EQ(Door.ComPort, c.port) << c.file;
    EXPECT_EQ(Door.GraphicsMode, c.graphics) << c.file;
    EXPECT_EQ(Door.TimeLeft, c.minutes) << c.file;
    EXPECT_EQ(Door.SecurityLevel, c.level) << c.file;
    EXPECT_EQ(Door.DropFileDiskName, path_) << c.file;
    // Only DOOR32.SYS carries the node; the others keep the configuration's.
    EXPECT_EQ(Door.NodeNumber, c.node) << c.file;
  }
}

TEST_F(DropFileTest, FieldRulesOfTheTextFormats) {
  auto port = [] { return int32_t(Door.ComPort); };
  auto graphics = [] { return int32_t(Door.GraphicsMode); };
  auto minutes = [] { return int32_t(Door.TimeLeft); };
  auto level = [] { return Door.SecurityLevel; };
  struct Rule {
    int16_t type;
    std::map<int, std::string> set;
    int32_t (*field)();
    int32_t expect;
  } rules[] = {
      {kDropFileDorinfo, {{4, "COM0"}}, port, 0},
      {kDropFileDorinfo, {{4, "COM2"}}, port, 2},
      {kDropFileDorinfo, {{10, "2"}}, graphics, 2},
      {kDropFileDorinfo, {{12, "99999"}}, minutes, 32767},  // saturates
      {kDropFileDorinfo, {{11, "3000000000"}}, level, 2147483647},
      {kDropFileDorinfo, {{11, "40.5"}}, level, 40},  // rounded, halves to even
      {kDropFileDoorSys, {{1, "COM2:"}}, port, 2},
      {kDropFileDoorSys, {{1, "COM0:"}}, port, 0},
      {kDropFileDoorSys, {{1, "COM1"}}, port, 1},  // a writer that drops the colon
      {kDropFileDoorSys, {{20, "GR"}}, graphics, 1},
      {kDropFileDoorSys, {{20, "NG"}}, graphics, 0},
      {kDropFileDoorSys, {{20, "7E"}}, graphics, 0},
      {kDropFileDoorSys, {{20, "gr"}}, graphics, 0},  // exact match only
      {kDropFileDoorSys, {{19, "-5"}}, minutes, -5},
      {kDropFileCallinfo, {{28, "REMOTE"}, {29, "2"}}, port, 2},
      {kDropFileCallinfo, {{28, "REMOTE"}, {29, "COM3"}}, port, 3},
      {kDropFileCallinfo, {{28, "LOCAL"}, {29, "COM3"}}, port, 0},
      {kDropFileCallinfo, {{6, "MONO"}}, graphics, 0},
      {kDropFileChain, {{15, "1"}, {21, "2"}}, port, 2},
      {kDropFileChain, {{15, "0"}, {21, "2"}}, port, 0},
      {kDropFileChain, {{16, "5430"}}, minutes, 90},  // 90.5 minutes: the fraction is lost
      {kDropFileChain, {{16, "59"}}, minutes, 0},
      {kDropFileChain, {{16, "99999999"}}, minutes, 32767},
      {kDropFileChain, {{14, "2"}}, graphics, 2},
      {kDropFileDoor32, {{1, "0"}, {2, "-1"}}, port, 0},
      {kDropFileDoor32, {{1, "1"}, {2, "4"}}, port, 1},
      {kDropFileDoor32, {{10, "2"}}, graphics, 2},
      {kDropFileDoor32, {{10, "3"}}, graphics, 1},  // RIP and full graphics count as ANSI
      {kDropFileDoor32, {{10, "4"}}, graphics, 1},
      {kDropFileDoor32, {{10, "0"}}, graphics, 0},
      {kDropFileDoor32, {{9, "99999"}}, minutes, 32767},
  };
  const char* names[] = {"", "DORINFO1.DEF", "DOOR.SYS", "CALLINFO.BBS", "CHAIN.TXT",
                         "", "DOOR32.SYS"};
  for (const auto& r : rules) {
    ResetDoorState();
    std::map<int, std::string> set = r.set;
    if (r.type == 6 && !set.count(1)) set[1] = "0";
    ASSERT_EQ(Load(r.type, names[r.type], Lines(36, set)), "") << names[r.type];
    EXPECT_EQ(r.field(), r.expect)
        << names[r.type] << " line " << set.begin()->first << " = " << set.begin()->second;
  }
}

TEST_F(DropFileTest, DorinfoBaudRateAndNodeInTheName) {
  // Node 12 reads DORINFO12.DEF; the BBS wrote it in lower case.
  ASSERT_EQ(Load(kDropFileDorinfo, "dorinfo12.def", Lines(13, {{5, "2400 BAUD,N,8,1"}}), 12), "");
  EXPECT_EQ(Door.BaudRate, "2400");
  EXPECT_EQ(Door.UserName, "L7 L8");
  ASSERT_EQ(Load(kDropFileDorinfo, "DORINFO1.DEF", Lines(13, {{5, "38400"}})), "");
  EXPECT_EQ(Door.BaudRate, "38400");  // no blank: the whole line
  ASSERT_EQ(Load(kDropFileDorinfo, "DORINFO1.DEF", Lines(13, {{5, " 9600 BAUD"}})), "");
  EXPECT_EQ(Door.BaudRate, "");  // the text before the first blank, as it stands
}

TEST_F(DropFileTest, NamesAndMissingFiles) {
  Door.DropFilePath = "C:\\BBS\\";
  struct Case {
    int16_t type, node;
    const char* name;
  } cases[] = {{kDropFileDorinfo, 1, "C:\\BBS\\DORINFO1.DEF"},
               {kDropFileDorinfo, 12, "C:\\BBS\\DORINFO12.DEF"},
               {kDropFileDorinfo, -3, "C:\\BBS\\DORINFO-3.DEF"},
               {kDropFileDoorSys, 1, "C:\\BBS\\DOOR.SYS"},
               {kDropFileCallinfo, 1, "C:\\BBS\\CALLINFO.BBS"},
               {kDropFileChain, 1, "C:\\BBS\\CHAIN.TXT"},
               {kDropFilePcboard, 1, "C:\\BBS\\PCBOARD.SYS"},
               {kDropFileDoor32, 1, "C:\\BBS\\DOOR32.SYS"},
               {kDropFileLast + 1, 1, ""},
               {kDropFileNone, 1, ""}};
  for (const auto& c : cases) {
    Door.DropFileType = c.type;
    Door.NodeNumber = c.node;
    EXPECT_EQ(DropFileName(), c.name);
  }
  Door.DropFilePath = "C:\\BBS";  // nothing is inserted
  Door.DropFileType = kDropFileDoorSys;
  EXPECT_EQ(DropFileName(), "C:\\BBSDOOR.SYS");

  Door.DropFilePath = TempDir();
  for (int16_t type : {1, 2, 5, 6}) {
    Door.DropFileType = type;
    EXPECT_EQ(ReadDropFile(), DropFileName() + " not found...");
  }
}

TEST_F(DropFileTest, Door32NeedsAValidCommTypeAndHandle) {
  struct Case {
    std::string line1, line2, message;
  } cases[] = {
      {"2", "-1", ": line 2: comm type 2 (telnet) needs the socket handle, found \"-1\""},
      {"2", "", ": line 2: comm type 2 (telnet) needs the socket handle, found \"\""},
      {"2", "3abc", ": line 2: comm type 2 (telnet) needs the socket handle, found \"3abc\""},
      {"2", "+3", ": line 2: comm type 2 (telnet) needs the socket handle, found \"+3\""},
      {"1", "3.5", ": line 2: comm type 1 (serial) takes the line's handle in digits, found \"3.5\""},
      {"5", "3", ": line 1: comm type \"5\" is not 0 (local), 1 (serial) or 2 (telnet)"},
      {"-1", "3", ": line 1: comm type \"-1\" is not 0 (local), 1 (serial) or 2 (telnet)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Load(kDropFileDoor32, "DOOR32.SYS", Lines(11, {{1, c.line1}, {2, c.line2}})),
              TempDir() + "DOOR32.SYS" + c.message);
  }
  ASSERT_EQ(Load(kDropFileDoor32, "DOOR32.SYS", Lines(11, {{1, "2"}, {2, "0"}})),
            "");  // socket 0 is valid
  EXPECT_EQ(Door.ComPort, 1);
  // The line it names is told to the platform, which opens it at ComOpen.
  EXPECT_EQ(sp.Door32Line(), (std::pair<int, int>{2, 0}));
}

TEST_F(DropFileTest, AnUnchangedFileIsWrittenBackByteForByte) {
  for (auto [type, file] : {std::pair{kDropFileDorinfo, "DORINFO1.DEF"},
                            {kDropFileDoorSys, "DOOR.SYS"},
                            {kDropFileCallinfo, "CALLINFO.BBS"},
                            {kDropFileChain, "CHAIN.TXT"},
                            {kDropFileDoor32, "door32.sys"}}) {
    ResetDoorState();
    std::string original = Fixture(file);
    ASSERT_EQ(Load(int16_t(type), file, original), "") << file;
    ASSERT_EQ(WriteBackDropFile(), "") << file;
    EXPECT_EQ(OnDisk(), original) << file;
  }
}

TEST_F(DropFileTest, WriteBackPutsTheSessionValuesIntoTheirLines) {
  struct Case {
    int16_t type;
    const char* file;
    std::map<int, std::string> changed;  // lines after TimeLeft 120, level 75, mode 0
  } cases[] = {
      {kDropFileDorinfo, "DORINFO1.DEF", {{10, "0"}, {11, "75"}, {12, "120"}}},
      {kDropFileDoorSys, "DOOR.SYS", {{15, "75"}, {18, "7200"}, {19, "120"}, {20, "NG"}}},
      {kDropFileCallinfo, "CALLINFO.BBS", {{4, "75"}, {5, "120"}, {6, "MONO"}}},
      {kDropFileChain, "CHAIN.TXT", {{11, "75"}, {14, "0"}, {16, "7200"}}},
      {kDropFileDoor32, "door32.sys", {{8, "75"}, {9, "120"}, {10, "0"}}},
  };
  for (const auto& c : cases) {
    ResetDoorState();
    std::string original = Fixture(c.file);
    std::string end = c.type == 6 ? "\n" : "\r\n";
    ASSERT_EQ(Load(c.type, c.file, original), "") << c.file;
    Door.TimeLeft = 120;
    Door.SecurityLevel = 75;
    Door.GraphicsMode = kGraphicsPlain;
    ASSERT_EQ(WriteBackDropFile(), "") << c.file;
    std::vector<std::string> want = SplitLines(original, end);
    for (const auto& [k, text] : c.changed) want[size_t(k)] = text;
    EXPECT_EQ(SplitLines(OnDisk(), end), want) << c.file;
  }
}

TEST_F(DropFileTest, GraphicsAndTimeWriteBackRules) {
  ASSERT_EQ(Load(kDropFileDoorSys, "DOOR.SYS", Lines(52, {{20, "7E"}})), "");
  Door.GraphicsMode = kGraphicsAvatar;
  ASSERT_EQ(WriteBackDropFile(), "");
  EXPECT_EQ(SplitLines(OnDisk(), "\r\n")[20], "GR");

  ASSERT_EQ(Load(kDropFileChain, "CHAIN.TXT", Lines(31, {{16, "5430"}})), "");
  EXPECT_EQ(Door.TimeLeft, 90);
  ASSERT_EQ(WriteBackDropFile(), "");
  EXPECT_EQ(SplitLines(OnDisk(), "\r\n")[16], "5400");
  Door.TimeLeft = 999;
  ASSERT_EQ(WriteBackDropFile(), "");
  EXPECT_EQ(SplitLines(OnDisk(), "\r\n")[16], "59940");
  Door.TimeLeft = 32767;  // times 60 does not fit 16 bits
  ASSERT_EQ(WriteBackDropFile(), "");
  EXPECT_EQ(SplitLines(OnDisk(), "\r\n")[16], "1966020");
}

TEST_F(DropFileTest, LineEndsStayAsTheBbsWroteThem) {
  std::string lf = Lines(52, {{1, "COM0:"}, {19, "45"}}, "\n");
  ASSERT_EQ(Load(kDropFileDoorSys, "door.sys", lf), "");
  EXPECT_FALSE(Door.DropFileCrLf);
  EXPECT_EQ(Door.TimeLeft, 45);
  Door.TimeLeft = 44;
  ASSERT_EQ(WriteBackDropFile(), "");
  EXPECT_EQ(OnDisk(), Lines(52, {{1, "COM0:"}, {15, "0"}, {18, "2640"}, {19, "44"}, {20, "NG"}}, "\n"));
  EXPECT_EQ(OnDisk().find('\r'), std::string::npos);

  ASSERT_EQ(Load(kDropFileDoorSys, "door.sys", Lines(52, {{19, "45"}})), "");
  EXPECT_TRUE(Door.DropFileCrLf);
}

// A file of one line shows its line end only in its last byte; the
// write-back (which grows it to the lines the door owns) keeps that end.
TEST_F(DropFileTest, AOneLineDropFileKeepsItsLineEnd) {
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
    ASSERT_EQ(Load(kDropFileDorinfo, "DORINFO1.DEF", c.content), "") << c.content;
    Door.TimeLeft = 7;
    ASSERT_EQ(WriteBackDropFile(), "") << c.content;
    std::string e = c.end, first = std::string(c.content).empty() ? "" : "COM1";
    std::string want = first + e;
    for (int k = 2; k <= 9; ++k) want += e;
    want += "0" + e + "0" + e + "7" + e;
    EXPECT_EQ(OnDisk(), want) << c.content;
  }
}

// An LF-only drop file whose last line ends in CR CR (a case the drop-file
// fuzz target found): the line read is a lone CR. Written back with LF
// ends, that CR and the LF after it read as one CR LF line end, and the
// line came back empty.
TEST_F(DropFileTest, ALastLineEndingInCrSurvivesTheWriteBack) {
  // DOOR32.SYS: a local caller from line 1.
  ASSERT_EQ(Load(kDropFileDoor32, "DOOR32.SYS", "0\n[\xff\n\xff\n\r\r"), "");
  ASSERT_EQ(Door.DropFileLines.size(), 5u);
  EXPECT_EQ(Door.DropFileLines[4], "\r");
  ASSERT_EQ(WriteBackDropFile(), "");

  ResetDoorState();
  Door.DropFilePath = TempDir();
  Door.DropFileType = kDropFileDoor32;
  ASSERT_EQ(ReadDropFile(), "") << OnDisk();
  ASSERT_GE(Door.DropFileLines.size(), 5u);
  EXPECT_EQ(Door.DropFileLines[2], "[\xff");
  EXPECT_EQ(Door.DropFileLines[3], "\xff");
  EXPECT_EQ(Door.DropFileLines[4], "\r");
}

TEST_F(DropFileTest, LinesEndAtLfAndAreBoundedWithoutTheirEnd) {
  const std::string x(4096, 'x'), bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string data;
    std::vector<std::string> lines;  // from line 1; empty when refused
    bool crlf;
    int cut;  // the line refused as too long, 0 for none
  } cases[] = {
      {"CR LF, a CR inside a line, a last CR", "a\r\nb\rc\nd\r", {"a", "b\rc", "d"}, true, 0},
      {"LF only", "a\nb\n", {"a", "b"}, false, 0},
      {"LF, then a last CR", "a\nb\r", {"a", "b"}, false, 0},
      {"the last of two CRs ends the line", "a\r\r", {"a\r"}, true, 0},
      {"empty lines", "\n\n", {"", ""}, false, 0},
      {"a line as long as the bound", x + "\r\nb", {x, "b"}, true, 0},
      {"as long as the bound, then a last CR", x + "\r", {x}, true, 0},
      {"one byte more", "a\n" + x + "y\n", {}, false, 2},
      {"a CR that ends no line counts", x + "\rz\n", {}, false, 1},
      {"the mark counts towards the bound", bom + x.substr(3), {x.substr(3)}, true, 0},
      {"the mark and a full line", bom + x, {}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message = Load(kDropFileCallinfo, "CALLINFO.BBS", c.data);
    if (c.cut) {
      EXPECT_EQ(message, path_ + ": line " + std::to_string(c.cut) + " is longer than 4096 bytes");
      continue;
    }
    ASSERT_EQ(message, "");
    std::vector<std::string> want{""};
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(Door.DropFileLines, want);
    EXPECT_EQ(Door.DropFileCrLf, c.crlf);
  }
}

TEST_F(DropFileTest, AShortFileReadsEmptyLinesAndGrowsOnlyToTheLinesWrittenBack) {
  // An old DOOR.SYS writer that stops at line 16: the door still runs.
  ASSERT_EQ(Load(kDropFileDoorSys, "DOOR.SYS", Lines(16, {{10, "Jonas"}, {15, "50"}})), "");
  EXPECT_EQ(Door.UserName, "Jonas");
  EXPECT_EQ(Door.SecurityLevel, 50);
  EXPECT_EQ(Door.TimeLeft, 0);
  EXPECT_EQ(Door.GraphicsMode, 0);
  Door.TimeLeft = 30;
  ASSERT_EQ(WriteBackDropFile(), "");
  EXPECT_EQ(OnDisk(),
            Lines(20, {{10, "Jonas"}, {15, "50"}, {17, ""}, {18, "1800"}, {19, "30"}, {20, "NG"}}));

  // A file longer than the door needs keeps every line; one that already
  // reaches the last written line does not grow.
  ASSERT_EQ(Load(kDropFileDorinfo, "DORINFO1.DEF", Lines(12, {{12, "10"}})), "");
  ASSERT_EQ(WriteBackDropFile(), "");
  EXPECT_EQ(SplitLines(OnDisk(), "\r\n").size(), 13u);

  // Reading a file of no lines at all gives empty fields, never a crash.
  ASSERT_EQ(Load(kDropFileCallinfo, "CALLINFO.BBS", ""), "");
  EXPECT_EQ(Door.UserName, "");
  EXPECT_EQ(Door.ComPort, 0);
  ASSERT_EQ(WriteBackDropFile(), "");
  EXPECT_EQ(OnDisk(), Lines(6, {{1, ""}, {2, ""}, {3, ""}, {4, "0"}, {5, "0"}, {6, "MONO"}}));
}

TEST_F(DropFileTest, WriteBackKeepsTheFileFoundAtStartUp) {
  ASSERT_EQ(Load(kDropFileDoorSys, "Door.Sys", Lines(52, {})), "");
  ASSERT_EQ(WriteBackDropFile(), "");
  EXPECT_TRUE(fs::exists(TempDir() + "Door.Sys"));
  EXPECT_FALSE(fs::exists(TempDir() + "DOOR.SYS"));
  EXPECT_EQ(std::distance(fs::directory_iterator(TempDir()), fs::directory_iterator()), 1);

  // A local session has nothing to write back.
  Door.DropFileType = kDropFileNone;
  fs::remove(TempDir() + "Door.Sys");
  EXPECT_EQ(WriteBackDropFile(), "");
  EXPECT_FALSE(fs::exists(TempDir() + "Door.Sys"));
}

// --- PCBOARD.SYS -------------------------------------------------------

std::string Int16(int v) {
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}

// A record as a BBS writes it, field by field.
std::string PcbRecord(char graphics = 'Y', int minutes = 90) {
  std::string r;
  r += "-1";                                // 0 display on
  r += " 0";                                // 2 printer
  r += "-1";                                // 4 page bell
  r += " 0";                                // 6 caller alarm
  r += ' ';                                 // 8 sysop flag
  r += "-1";                                // 9 error corrected
  r += graphics;                            // 11 graphics
  r += 'A';                                 // 12 node chat
  r += "38400";                             // 13 DTE speed
  r += "31200";                             // 18 connect speed
  r += Int16(17);                           // 23 user record
  r += "JONAS          ";                   // 25 first name (15)
  r += "XXXXXXXX    ";                      // 40 password (12)
  r += Int16(1182);                         // 52 logon minute
  r += Int16(-12);                          // 54 minutes used
  r += "19:42";                             // 56 logon time
  r += Int16(90);                           // 61 time allowed
  r += Int16(2048);                         // 63 KB allowed
  r += '\x01';                              // 65 conference
  r += "     ";                             // 66 conferences joined
  r += "     ";                             // 71 conferences scanned
  r += Int16(0);                            // 76 upload credit
  r += Int16(0);                            // 78 byte credit
  r += "    ";                              // 80 language
  r += "JONAS PEREGRINE          ";         // 84 full name (25)
  r += Int16(minutes);                      // 109 minutes left
  r += '1';                                 // 111 node
  r += "00:00";                             // 112 event time
  r += "-1";                                // 117 event active
  r += " 0";                                // 119 slide event
  r += std::string("\x00\x10\x00\x00", 4);  // 121 memorized message
  r += '2';                                 // 125 COM port
  r += std::string("\x01\xFE", 2);          // 126 kept as read
  EXPECT_EQ(r.size(), 128u);
  return r;
}

TEST_F(DropFileTest, PcboardRecordFeedsTheSessionFields) {
  std::string tail = "twenty bytes of tail";
  ASSERT_EQ(Load(kDropFilePcboard, "pcboard.sys", PcbRecord() + tail, 4), "");
  EXPECT_EQ(Door.UserName, "JONAS PEREGRINE          ");  // trailing blanks kept
  EXPECT_EQ(Door.BaudRate, "38400");
  EXPECT_EQ(Door.GraphicsMode, 1);
  EXPECT_EQ(Door.TimeLeft, 90);
  EXPECT_EQ(Door.NodeNumber, 1);  // the record's node replaces the configuration's
  EXPECT_EQ(Door.ComPort, 2);
  EXPECT_EQ(Door.SecurityLevel, 0);
  EXPECT_EQ(Door.UserLocation, "N/A");
  ASSERT_EQ(Door.DropFileLines.size(), 34u);
  EXPECT_EQ(Door.DropFileLines[1], "-1");
  EXPECT_EQ(Door.DropFileLines[11], "17");
  EXPECT_EQ(Door.DropFileLines[15], "-12");
  EXPECT_EQ(Door.DropFileLines[12], "JONAS          ");
  EXPECT_EQ(Door.DropFileLines[31], std::string("\x00\x10\x00\x00", 4));
  EXPECT_EQ(Door.DropFileLines[33], tail);
  EXPECT_EQ(Door.PcbRecord[126], 0x01);

  for (char g : {'N', '7'}) {
    ASSERT_EQ(Load(kDropFilePcboard, "PCBOARD.SYS", PcbRecord(g)), "");
    EXPECT_EQ(Door.GraphicsMode, 0) << g;
    EXPECT_EQ(Door.DropFileLines[33], "");
  }
}

TEST_F(DropFileTest, PcboardWriteBackRebuildsTheRecordAndKeepsTheTail) {
  std::string tail = "twenty bytes of tail";
  std::string original = PcbRecord() + tail;
  ASSERT_EQ(Load(kDropFilePcboard, "PCBOARD.SYS", original), "");
  ASSERT_EQ(WriteBackDropFile(), "");
  EXPECT_EQ(OnDisk(), original);  // unchanged: byte for byte

  Door.TimeLeft = 1000;
  Door.GraphicsMode = kGraphicsPlain;
  ASSERT_EQ(WriteBackDropFile(), "");
  std::string want = original;
  want[11] = 'N';
  want.replace(109, 2, Int16(1000));
  EXPECT_EQ(OnDisk(), want);

  // "7" is written back as "N"; 1 and 2 as "Y"; exactly 128 bytes stay 128.
  ASSERT_EQ(Load(kDropFilePcboard, "PCBOARD.SYS", PcbRecord('7')), "");
  ASSERT_EQ(WriteBackDropFile(), "");
  EXPECT_EQ(OnDisk(), PcbRecord('N'));
  Door.GraphicsMode = kGraphicsAvatar;
  ASSERT_EQ(WriteBackDropFile(), "");
  EXPECT_EQ(OnDisk(), PcbRecord('Y'));
}

TEST_F(DropFileTest, PcboardElementsAreFittedToTheirFields) {
  ASSERT_EQ(Load(kDropFilePcboard, "PCBOARD.SYS", PcbRecord()), "");
  Door.DropFileLines[9] = "115200";   // cut to 5
  Door.DropFileLines[12] = "AL";      // filled with blanks
  Door.DropFileLines[11] = "99999";   // saturates
  Door.DropFileLines[14] = "-40000";  // saturates
  Door.DropFileLines[17] = "2.5";     // rounded, halves to even
  ASSERT_EQ(WriteBackDropFile(), "");
  std::string want = PcbRecord();
  want.replace(13, 5, "11520");
  want.replace(25, 15, "AL             ");
  want.replace(23, 2, Int16(32767));
  want.replace(52, 2, Int16(-32768));
  want.replace(61, 2, Int16(2));
  EXPECT_EQ(OnDisk(), want);
}

TEST_F(DropFileTest, PcboardBytesBeyondTheRecordAreNeverRemoved) {
  // The BBS appended more after start-up: it stays behind element 33.
  ASSERT_EQ(Load(kDropFilePcboard, "PCBOARD.SYS", PcbRecord() + "abc"), "");
  Put(path_, PcbRecord() + "abcdefgh");
  ASSERT_EQ(WriteBackDropFile(), "");
  EXPECT_EQ(OnDisk(), PcbRecord() + "abcdefgh");

  // A blank element 33 is not written; the bytes on disk stay as they are.
  ASSERT_EQ(Load(kDropFilePcboard, "PCBOARD.SYS", PcbRecord() + "    "), "");
  Put(path_, PcbRecord() + "    xyz");
  ASSERT_EQ(WriteBackDropFile(), "");
  EXPECT_EQ(OnDisk(), PcbRecord() + "    xyz");

  // A file removed meanwhile is not the one read at the start: nothing is
  // created in its place.
  ASSERT_EQ(Load(kDropFilePcboard, "PCBOARD.SYS", PcbRecord() + "tail"), "");
  fs::remove(path_);
  EXPECT_NE(WriteBackDropFile().find("is gone"), std::string::npos);
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(DropFileTest, PcboardShorterThanARecordIsRefused) {
  std::string shortfile = PcbRecord().substr(0, 100);
  EXPECT_EQ(Load(kDropFilePcboard, "PCBOARD.SYS", shortfile),
            TempDir() + "PCBOARD.SYS is 100 bytes; a record needs 128");
  EXPECT_EQ(Load(kDropFilePcboard, "PCBOARD.SYS", ""),
            TempDir() + "PCBOARD.SYS is 0 bytes; a record needs 128");
  EXPECT_EQ(OnDisk(), "");
}

TEST_F(DropFileTest, ReadingTakesNoneOfTheDoorsFileNumbers) {
  // A door that holds every file number it may have still reads its drop
  // file, and keeps every number it holds.
  Put(TempDir() + "held", "x\n");
  std::vector<int16_t> held;
  for (int16_t f; (f = OpenInputFile(TempDir() + "held")) > 0;) held.push_back(f);
  ASSERT_FALSE(held.empty());
  EXPECT_EQ(Load(kDropFileDoorSys, "DOOR.SYS", Fixture("DOOR.SYS")), "");
  EXPECT_EQ(Door.UserName, "Jonas Peregrine");
  EXPECT_EQ(Load(kDropFilePcboard, "PCBOARD.SYS", PcbRecord()), "");
  EXPECT_EQ(Door.TimeLeft, 90);
  EXPECT_EQ(OpenInputFile(TempDir() + "held"), -1);
  for (int16_t f : held) EXPECT_EQ(ReadLine(f), "x");
  for (int16_t f : held) CloseFile(f);
}

}  // namespace
}  // namespace vantra::test
