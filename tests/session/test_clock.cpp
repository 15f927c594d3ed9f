// The clock in seconds since midnight and the once-a-minute tick: the
// 61-second minute, midnight, the idle limit and the end of the caller's time.
#include <fstream>
#include <functional>

#include "fixture.h"
#include "session/dropfile.h"
#include "session/exit.h"

namespace vantra::test {
namespace {

int64_t Hms(int h, int m, int s) {
  return (int64_t(h) * 60 + m) * 60 + s;
}

class ClockTest : public DoorTest {
 protected:
  // A remote DOOR.SYS session at `h:m:s` with the tick marks at `mark` and
  // the last activity at `activity` (seconds since midnight).
  void Session(int16_t minutes, int32_t mark, int32_t activity) {
    std::string sys;
    for (int k = 1; k <= 20; ++k)
      sys += (k == 1    ? "COM1:"
              : k == 19 ? std::to_string(minutes)
              : k == 20 ? "GR"
                        : "x") +
             std::string("\r\n");
    path_ = TempDir() + "DOOR.SYS";
    std::ofstream(path_, std::ios::binary) << sys;
    Door.DropFilePath = TempDir();
    Door.DropFileType = kDropFileDoorSys;
    ASSERT_EQ(ReadDropFile(), "");
    StartRemoteScreen();
    Door.MinuteMark = mark;
    Door.LastActivity = activity;
  }
  // MinuteTick; true when it ended the program (with status ended_).
  bool Tick() {
    try {
      MinuteTick();
    } catch (const ProgramEnded& end) {
      ended_ = end.status;
      return true;
    }
    return false;
  }
  int ended_ = -1;
  std::string Line19() {
    std::ifstream in(path_, std::ios::binary);
    std::string line;
    for (int k = 0; k < 19; ++k) std::getline(in, line);
    return line;
  }
  std::string path_;
};

TEST_F(ClockTest, SecondsSinceMidnightInSinglePrecision) {
  struct Case {
    int h, m, s, hs;
    float seconds;
  } cases[] = {
      {0, 0, 0, 50, 86400.5f}, {0, 0, 1, 0, 86401.0f},      {0, 0, 1, 50, 1.5f},
      {12, 0, 0, 0, 43200.0f}, {23, 59, 59, 99, 86399.99f}, {0, 0, 0, 0, 86400.0f},
  };
  for (const auto& c : cases) {
    sp.SetTime(c.h, c.m, c.s, c.hs);
    EXPECT_EQ(ClockSeconds(), c.seconds) << c.h << ":" << c.m << ":" << c.s << "." << c.hs;
    int16_t h, m, s, hs;
    GetDosTime(h, m, s, hs);
    EXPECT_EQ(h * 1000000 + m * 10000 + s * 100 + hs,
              c.h * 1000000 + c.m * 10000 + c.s * 100 + c.hs);
  }
  sp.SetTime(12, 34, 56, 50);
  EXPECT_EQ(ClockSecondsRounded(), 45296);  // halves to even
  sp.SetTime(12, 34, 57, 50);
  EXPECT_EQ(ClockSecondsRounded(), 45298);
}

// The one difference of two clock readings every wait, tick and deadline
// takes: across midnight, with the first second that ClockSeconds reads as
// 86400 and TimeOfDay as 0, and a mark a little ahead.
TEST_F(ClockTest, SecondsBetweenReadingsAcrossMidnight) {
  struct Case {
    double mark, now, seconds;
  } cases[] = {
      {43200, 43260, 60},      {86390, 55, 65},     // 23:59:50 to 00:00:55
      {86401, 1, 0},           {86400.5, 1.5, 1},   // the first second, both ways
      {86399.5, 86400.3, 0.8}, {86390, 86401, 11},  // into the first second
      {1, 86401, 0},           {55, 86390, -65},    // a mark ahead, across midnight
      {1000.5, 1000, -0.5},    {0, 43199, 43199},   // rounded up; half a day
      {0, 43200, -43200},      {43200, 0, -43200},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(SecondsBetween(c.mark, c.now), c.seconds, 1e-3) << c.mark << " to " << c.now;

  struct Since {
    double mark;
    int h, m, s, hs;
    double seconds;
  } since[] = {
      {86399.5, 0, 0, 0, 30, 0.8},  // ClockSeconds 86400.3
      {86399.5, 0, 0, 1, 20, 1.7},  // ClockSeconds 1.2
      {86340, 0, 2, 0, 0, 180},      {45296, 12, 34, 56, 0, 0},
      {45297, 12, 34, 56, 50, -0.5},  // a rounded mark ahead of the clock
      {45000, 12, 34, 56, 0, 296},
  };
  for (const auto& c : since) {
    sp.SetTime(c.h, c.m, c.s, c.hs);
    EXPECT_NEAR(SecondsSince(c.mark), c.seconds, 1e-2) << c.mark << " at " << c.h << ":" << c.m;
  }
}

TEST_F(ClockTest, AMinuteIsCountedAfterMoreThanSixtySeconds) {
  Session(30, int32_t(Hms(12, 0, 0)), int32_t(Hms(12, 0, 0)));
  sp.SetTime(12, 1, 0, 49);  // 60 whole seconds: no tick
  EXPECT_FALSE(Tick());
  EXPECT_EQ(Door.TimeLeft, 30);
  EXPECT_EQ(sp.RowTrim(24), "");
  sp.SetTime(12, 1, 1);  // 61: one minute off, status line redrawn, new mark
  EXPECT_FALSE(Tick());
  EXPECT_EQ(Door.TimeLeft, 29);
  EXPECT_EQ(Door.MinuteMark, Hms(12, 1, 1));
  EXPECT_EQ(sp.Row(24), StatusRow24());
  EXPECT_NE(StatusRow24().find("TL:[29]"), std::string::npos);
  // The next minute counts from the tick itself, not from the old mark + 60.
  sp.SetTime(12, 2, 1);
  EXPECT_FALSE(Tick());
  EXPECT_EQ(Door.TimeLeft, 29);
  sp.SetTime(12, 2, 2);
  EXPECT_FALSE(Tick());
  EXPECT_EQ(Door.TimeLeft, 28);
  // However long since the last tick, one minute only.
  sp.SetTime(13, 30, 0);
  Door.LastActivity = int32_t(Hms(13, 29, 0));
  EXPECT_FALSE(Tick());
  EXPECT_EQ(Door.TimeLeft, 27);
  EXPECT_EQ(sp.ComCloses(), 0);
}

TEST_F(ClockTest, TheTickRunsAcrossMidnight) {
  Session(30, 86390, 86390);  // 23:59:50
  sp.SetTime(0, 0, 55);       // 65 seconds later
  EXPECT_FALSE(Tick());
  EXPECT_EQ(Door.TimeLeft, 29);
  EXPECT_EQ(Door.MinuteMark, 55);

  // A mark taken in the first second after midnight reads 86400 and more.
  Door.MinuteMark = 86401;
  Door.LastActivity = 86401;
  sp.SetTime(0, 1, 1);
  EXPECT_FALSE(Tick());  // 60 seconds
  sp.SetTime(0, 1, 2);
  EXPECT_FALSE(Tick());
  EXPECT_EQ(Door.TimeLeft, 28);
}

TEST_F(ClockTest, TheIdleLimitIsOneHundredEightySeconds) {
  struct Case {
    int32_t activity;
    int h, m, s, hs;
    bool ends;
  } cases[] = {
      {int32_t(Hms(12, 0, 0)), 12, 3, 0, 0, true},     // exactly 180.0
      {int32_t(Hms(12, 0, 0)), 12, 2, 59, 99, false},  // 179.99
      {86340, 0, 2, 0, 0, true},                       // idle since 23:59:00
      {86340, 0, 1, 59, 0, false},
  };
  for (const auto& c : cases) {
    ResetDoorState();
    sp.Reset();
    sp.SetTime(c.h, c.m, c.s, c.hs);
    Session(30, int32_t(Round32(ClockSeconds())) - 100, c.activity);
    EXPECT_EQ(Tick(), c.ends) << c.h << ":" << c.m << ":" << c.s << "." << c.hs;
    if (c.ends) {
      EXPECT_EQ(ended_, kExitIdle);
      EXPECT_EQ(sp.ConsoleClears(), 1);
      EXPECT_EQ(sp.ComCloses(), 1);
      EXPECT_EQ(Line19(), "30\r");  // the minute was not taken
      EXPECT_EQ(sp.Sent(), "");     // nothing went to the caller
    } else {
      EXPECT_EQ(Door.TimeLeft, 29);
    }
  }
  // Idle for long but no tick due: the limit is not even looked at.
  ResetDoorState();
  sp.Reset();
  Session(30, int32_t(Hms(12, 0, 0)), int32_t(Hms(11, 0, 0)));
  EXPECT_FALSE(Tick());
}

TEST_F(ClockTest, TheLastMinuteEndsTheSessionWithZeroWrittenBack) {
  Session(1, int32_t(Hms(12, 0, 0)), int32_t(Hms(12, 0, 30)));
  sp.SetTime(12, 1, 1);
  EXPECT_TRUE(Tick());
  EXPECT_EQ(ended_, kExitTimeUp);
  EXPECT_EQ(sp.ConsoleClears(), 1);
  EXPECT_EQ(Line19(), "0\r");
  EXPECT_EQ(sp.ComCloses(), 1);

}

// A line that takes time to carry the output: the bytes handed to it
// advance the clock at `bytes_per_second` (0: output takes no time).
class SlowLine : public ScriptedPlatform {
 public:
  void ComWriteString(const std::string& bytes) override {
    ScriptedPlatform::ComWriteString(bytes);
    if (bytes_per_second > 0) Advance(double(bytes.size()) / bytes_per_second);
  }
  double bytes_per_second = 0;
};

// The output path keeps LastActivity in whole seconds rounded to the
// nearest, so just after an output it may stand up to half a second ahead of
// the clock. A tick that falls in that half second must not read it as a
// whole day of idleness.
TEST_F(ClockTest, OutputJustBeforeATickIsActivityNotADayOfIdleness) {
  std::string art(32000, 'x');  // one chunk and an empty remainder
  std::string art_path = TempDir() + "ART.ANS";
  std::ofstream(art_path, std::ios::binary) << art;
  struct Case {
    const char* name;
    std::function<void(SlowLine&)> act;
  } cases[] = {
      {"shell of more than a minute",
       [](SlowLine& line) {
         line.OnShell([&line] { line.SetTime(12, 1, 10, 60); });
         line.QueueLocalKey(std::string("\0B", 2));  // F8
       }},
      {"detection, then its result",
       [](SlowLine& line) {
         line.SetTime(12, 0, 58, 50);
         DetectTerminal();
         SendText("none");
       }},
      {"a long display at 2400 baud",
       [&art_path](SlowLine& line) {
         line.SetTime(12, 0, 0, 20);
         line.bytes_per_second = 240;
         DisplayFile(art_path);
         line.bytes_per_second = 0;
       }},
  };
  for (int16_t mode : {kGraphicsAnsi, kGraphicsAvatar}) {
    for (const auto& c : cases) {
      SlowLine line;
      InstallPlatform(&line);
      ResetDoorState();
      StartRemoteScreen(mode);
      Door.TimeLeft = 30;
      Door.MinuteMark = Door.LastActivity = int32_t(Hms(12, 0, 0));
      c.act(line);
      // The caller's next key comes after the door has started to wait.
      line.AtIdleWait(1, [&line] { line.QueueCallerBytes("k"); });
      std::string key;
      try {
        int16_t source = 0;
        key = GetKey(source);
      } catch (const ProgramEnded& end) {
        ADD_FAILURE() << c.name << ", mode " << mode << ": ended with status " << end.status;
      }
      EXPECT_EQ(key, "k") << c.name << ", mode " << mode;
      EXPECT_EQ(Door.TimeLeft, 29) << c.name << ", mode " << mode;
      InstallPlatform(&sp);
    }
  }

  // A negative idle time that midnight explains still counts the day.
  Session(30, 86390, 86340);  // mark 23:59:50, idle since 23:59:00
  sp.SetTime(0, 2, 0);
  EXPECT_TRUE(Tick());
}

}  // namespace
}  // namespace vantra::test
