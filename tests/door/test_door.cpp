// A door written on vantra/door.h, run with RunDoor on the scripted
// platform as its author would test it: every end of the session, keys,
// formatted output, the prompts, time and idle, files and the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "vantra/door_testing.h"

namespace vantra {
namespace {

class DoorApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sp.Reset();
    sp.SetIdleBudget(400);
    // "LOCAL" in the folder's name: only a whole argument makes a local
    // session.
    char pattern[] = "/tmp/vantra-LOCAL-door-XXXXXX";
    dir_ = std::string(mkdtemp(pattern)) + "/";
    Put("door.cfg", "The Harbour BBS\r\nMara Quill\r\n" + dir_ +
                        "\r\n2\r\n15,1\r\n9,0\r\n14,0\r\n7,0\r\n1\r\n");
    Caller();
  }
  void TearDown() override {
    InstallPlatform(nullptr);
    std::filesystem::remove_all(dir_);
  }

  void Put(const std::string& name, const std::string& data) {
    std::ofstream(dir_ + name, std::ios::binary) << data;
  }
  std::string Get(const std::string& name) {
    std::ifstream in(dir_ + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A caller on COM1 as DOOR.SYS describes him ("GR": ANSI, "NG": plain).
  void Caller(const std::string& graphics = "GR", int minutes = 60) {
    const std::string lines[] = {"COM1:", "38400", "8", "1", "38400", "Y", "N", "Y", "Y",
                                 "Jonas Peregrine", "Ashford, KY", "555", "555", "", "100",
                                 "12", "01/01/25", std::to_string(minutes * 60),
                                 std::to_string(minutes), graphics};
    door_sys_.clear();
    for (const std::string& l : lines) door_sys_ += l + "\r\n";
    Put("DOOR.SYS", door_sys_);
  }
  int Run(const std::function<void(Door&)>& door, std::vector<std::string> more = {}) {
    more.insert(more.begin(), dir_ + "door.cfg");
    try {
      return RunDoor(sp, more, door);
    } catch (const ScriptStalled& e) {
      ADD_FAILURE() << "the door waited for input: " << e.what();
      return -1;
    }
  }
  // The caller's bytes, one piece a second from now.
  void Type(const std::vector<std::string>& pieces) {
    for (size_t i = 0; i < pieces.size(); ++i)
      sp.At(double(i + 1), [this, piece = pieces[i]] { sp.QueueCallerBytes(piece); });
  }
  std::string ScreenRow(int r) { return sp.RowTrim(r); }

  ScriptedPlatform sp;
  std::string dir_, door_sys_;
};

struct Flag {
  bool& set;
  ~Flag() { set = true; }
};

TEST_F(DoorApiTest, EveryEndUnwindsTheDoorWritesTheDropFileBackAndSaysWhy) {
  const struct {
    const char* name;
    int minutes;
    std::function<void(ScriptedPlatform&)> script;
    int status;
    const char* told;  // what the caller reads last; "" for nothing
  } ends[] = {
      {"door returns", 60, [](ScriptedPlatform& s) { s.QueueCallerBytes("q"); }, kExitNormal, ""},
      {"carrier lost", 60, [](ScriptedPlatform& s) { s.At(2, [&s] { s.SetCarrier(false); }); },
       kExitCarrierLost, ""},
      {"hang-up signal", 60, [](ScriptedPlatform& s) { s.At(2, [&s] { s.RaiseHangup(); }); },
       kExitCarrierLost, ""},
      {"F7", 60, [](ScriptedPlatform& s) { s.QueueLocalKey(std::string("\0A", 2)); },
       kExitNormal, "The sysop has ended the door. Back to the BBS..."},
      {"F9", 60, [](ScriptedPlatform& s) { s.QueueLocalKey(std::string("\0C", 2)); },
       kExitSysopHangup, "The sysop has ended your call."},
      {"time up", 1, [](ScriptedPlatform& s) { s.At(40, [&s] { s.QueueCallerBytes("x"); }); },
       kExitTimeUp, "Your time is up. Goodbye!"},
      {"idle", 60, [](ScriptedPlatform&) {}, kExitIdle, "You have been idle too long. Goodbye!"},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.name);
    sp.Reset();
    sp.SetIdleBudget(400);
    Caller("GR", end.minutes);
    end.script(sp);
    bool unwound = false;
    std::vector<ExitStatus> hooked;
    const int status = Run([&](Door& door) {
      door.OnEnd([&](Door&, ExitStatus s) { hooked.push_back(s); });
      Flag flag{unwound};
      Put("DOOR.SYS", "overwritten");  // the write-back must put it right
      if (std::string(end.name) == "door returns") {
        door.ReadKey();
        return;
      }
      for (;;) door.ReadKey();
    });
    EXPECT_EQ(status, end.status);
    EXPECT_TRUE(unwound);
    EXPECT_EQ(hooked, std::vector<ExitStatus>{ExitStatus(end.status)});
    EXPECT_NE(Get("DOOR.SYS"), "overwritten");
    EXPECT_EQ(Get("DOOR.SYS").substr(0, 7), "COM1:\r\n");
    std::string text = SentText(sp);
    if (*end.told) {
      EXPECT_NE(text.find(end.told), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find("Goodbye"), std::string::npos) << text;
    }
    ASSERT_FALSE(sp.LogLines().empty());
    EXPECT_NE(sp.LogLines().back().find("session ended"), std::string::npos);
  }
}

TEST_F(DoorApiTest, ASwallowedEndStillEndsTheSession) {
  bool again = false;
  sp.At(1, [this] { sp.SetCarrier(false); });
  const int status = Run([&](Door& door) {
    try {
      for (;;) door.ReadKey();
    } catch (...) {
      // An author's catch-all that forgets to rethrow.
    }
    try {
      door.Print("still here?");
    } catch (const SessionEnd& e) {
      again = e.status == kExitCarrierLost;
      throw;
    }
  });
  EXPECT_TRUE(again);
  EXPECT_EQ(status, kExitCarrierLost);
  EXPECT_EQ(SentText(sp).find("still here"), std::string::npos);
}

TEST_F(DoorApiTest, IdleWarnsBeforeItEndsAndTheLastScreenStaysReadable) {
  const int status = Run([&](Door& door) {
    door.SetIdleLimit(60, 20);
    for (;;) door.ReadKey();
  });
  EXPECT_EQ(status, kExitIdle);
  const std::string text = SentText(sp);
  const size_t warning = text.find("Are you still there? The door ends in 20 seconds");
  ASSERT_NE(warning, std::string::npos) << text;
  EXPECT_LT(warning, text.find("idle too long"));
  // The session ended at the limit, not at the default 180 seconds.
  EXPECT_EQ(sp.NowHundredths() / 100, 12 * 3600 + 60);
  bool shown = false;
  for (const std::string& row : sp.LastScreen())
    shown = shown || row.find("Are you still there?") != std::string::npos;
  EXPECT_TRUE(shown);
}

// A warning as long as the limit or longer would be due at once after
// every key: it comes at half the limit instead, once a quiet spell.
TEST_F(DoorApiTest, AShortIdleLimitWarnsOnceAtHalfTheLimit) {
  const struct {
    int limit, warning;
    const char* said;
  } limits[] = {
      {20, 30, "The door ends in 10 seconds"},
      {20, 20, "The door ends in 10 seconds"},
      {20, 5, "The door ends in 5 seconds"},
  };
  for (const auto& l : limits) {
    SCOPED_TRACE(l.limit);
    SCOPED_TRACE(l.warning);
    sp.Reset();
    sp.SetIdleBudget(400);
    Caller();
    Type({"a", "b", "c", "d"});
    const int status = Run([&](Door& door) {
      door.SetIdleLimit(l.limit, l.warning);
      for (;;) door.ReadKey();
    });
    EXPECT_EQ(status, kExitIdle);
    const std::string text = SentText(sp);
    size_t warnings = 0;
    for (size_t at = text.find("Are you still there?"); at != std::string::npos;
         at = text.find("Are you still there?", at + 1))
      ++warnings;
    EXPECT_EQ(warnings, 1u) << text;
    EXPECT_NE(text.find(l.said), std::string::npos) << text;
    EXPECT_EQ(sp.NowHundredths() / 100, 12 * 3600 + 4 + l.limit);
  }
}

TEST_F(DoorApiTest, ASessionStartedLateInItsSecondIsNotIdle) {
  // The last activity is kept in whole seconds, rounded: 12:00:00.60 is
  // noted as 12:00:01, which the clock has not reached yet.
  sp.SetTime(12, 0, 0, 60);
  sp.At(30, [this] { sp.QueueCallerBytes("q"); });
  EXPECT_EQ(Run([](Door& door) { door.ReadKey(); }), kExitNormal);
  EXPECT_EQ(SentText(sp).find("idle"), std::string::npos);
}

TEST_F(DoorApiTest, AKeyPutsTheIdleClockBack) {
  sp.At(50, [this] { sp.QueueCallerBytes("a"); });
  const int status = Run([&](Door& door) {
    door.SetIdleLimit(60, 20);
    EXPECT_EQ(door.ReadKey(), Key('a'));
    door.ReadKey();
  });
  EXPECT_EQ(status, kExitIdle);
  EXPECT_EQ(sp.NowHundredths() / 100, 12 * 3600 + 110);
}

// The sysop's F8 clears the console twice, around the shell; the door
// draws again afterwards, and that is what the caller last saw.
TEST_F(DoorApiTest, TheLastScreenIsTheOneAfterTheSysopsShell) {
  sp.At(1, [this] { sp.QueueLocalKey(std::string("\0B", 2)); });
  sp.At(2, [this] { sp.QueueCallerBytes("q"); });
  Run([&](Door& door) {
    door.Print("before the shell\r\n");
    door.ReadKey();
    door.Print("after the shell\r\n");
  });
  EXPECT_EQ(sp.ShellRuns(), 1);
  bool shown = false;
  for (const std::string& row : sp.LastScreen())
    shown = shown || row.find("after the shell") != std::string::npos;
  EXPECT_TRUE(shown);
}

TEST_F(DoorApiTest, TimeWarningsAtTheChosenMinutes) {
  Caller("GR", 3);
  sp.At(130, [this] { sp.QueueCallerBytes("x"); });
  Run([&](Door& door) {
    door.SetIdleLimit(0);
    door.SetTimeWarnings({2});
    door.ReadKey();
    EXPECT_EQ(door.MinutesLeft(), 1);
  });
  const std::string text = SentText(sp);
  EXPECT_NE(text.find("You have 2 minutes left."), std::string::npos) << text;
  EXPECT_EQ(text.find("You have 1 minute"), std::string::npos) << text;

  // A hook in place of the default text.
  sp.Reset();
  Caller("GR", 3);
  sp.At(70, [this] { sp.QueueCallerBytes("x"); });
  std::vector<int> hooked;
  Run([&](Door& door) {
    door.SetIdleLimit(0);
    door.OnTimeWarning([&](Door& d, int left) {
      hooked.push_back(left);
      d.Print("|RHurry!");
    });
    door.ReadKey();
  });
  EXPECT_EQ(hooked, (std::vector<int>{3, 2}));  // 5 was passed at the start
  EXPECT_NE(SentText(sp).find("Hurry!"), std::string::npos);
  EXPECT_EQ(SentText(sp).find("You have"), std::string::npos);
}

// A session that starts at or below a chosen minute warns once, at its
// first key wait, with the minutes it has; the minutes below still warn.
TEST_F(DoorApiTest, ATimeWarningAtOrAboveTheStartingMinutesShowsAtTheStart) {
  const struct {
    int minutes;
    std::vector<int> warnings;
    std::vector<int> warned;
  } starts[] = {
      {1, {59, 5, 1}, {1}},
      {3, {3}, {3}},
      {4, {10, 2}, {4, 2}},
      {4, {2}, {2}},
  };
  for (const auto& s : starts) {
    SCOPED_TRACE(s.minutes);
    sp.Reset();
    sp.SetIdleBudget(400);
    Caller("GR", s.minutes);
    std::vector<int> warned;
    const int status = Run([&](Door& door) {
      door.SetIdleLimit(0);
      door.SetTimeWarnings(s.warnings);
      door.OnTimeWarning([&](Door& d, int left) {
        warned.push_back(left);
        d.Print("warned {}", left);
      });
      door.Print("the door's first screen\r\n");
      for (;;) door.ReadKey();
    });
    EXPECT_EQ(status, kExitTimeUp);
    EXPECT_EQ(warned, s.warned);
    const std::string text = SentText(sp);
    EXPECT_LT(text.find("the door's first screen"), text.find("warned"));
  }
  // The default text, for a caller with one minute.
  sp.Reset();
  Caller("GR", 1);
  sp.At(2, [this] { sp.QueueCallerBytes("q"); });
  Run([](Door& door) { door.ReadKey(); });
  EXPECT_NE(SentText(sp).find("You have 1 minute left."), std::string::npos) << SentText(sp);
}

TEST_F(DoorApiTest, ReadKeyGivesWholeKeysFromBothSides) {
  sp.QueueCallerBytes("\x1b[A\x1bOB\x7f\x08\r");
  sp.At(1, [this] { sp.QueueCallerBytes("\x1b"); });  // a lone ESC
  sp.At(3, [this] {
    sp.QueueLocalKey(std::string("\0\x8d", 2));  // Ctrl-Up: the sysop's, never the door's
    sp.QueueLocalKey(std::string("\0H", 2));
  });
  std::vector<Key> keys;
  int minutes = 0;
  bool sysop = false;
  Run([&](Door& door) {
    for (int i = 0; i < 6; ++i) keys.push_back(door.ReadKey());
    Key up = door.ReadKey();
    keys.push_back(up);
    sysop = up.FromSysop();
    minutes = door.MinutesLeft();
  });
  const std::vector<Key> expected = {Key::Up,    Key::Down,   Key::Backspace, Key::Backspace,
                                     Key::Enter, Key::Escape, Key::Up};
  EXPECT_EQ(keys, expected);
  EXPECT_TRUE(sysop);
  EXPECT_EQ(minutes, 61);
}

// The time of day in whole seconds, cut, not rounded, and 0 in the first
// second after midnight.
TEST_F(DoorApiTest, SecondsOfDayIsTheWholeSecond) {
  struct Case {
    int h, m, s, hs, seconds;
  } cases[] = {{0, 0, 0, 0, 0}, {0, 0, 0, 99, 0}, {12, 34, 56, 60, 45296},
               {23, 59, 59, 99, 86399}};
  std::vector<int> got;
  Run([&](Door& door) {
    for (const Case& c : cases) {
      sp.SetTime(c.h, c.m, c.s, c.hs);
      got.push_back(door.SecondsOfDay());
    }
  });
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].seconds) << i;
}

// What the caller's terminal is, as the door sees it: the charset chosen at
// the start, and a window size and name the client tells later, read
// before the key that follows.
TEST_F(DoorApiTest, TheCallersTerminalIsReadable) {
  sp.SetCharsetSetting("utf8");
  sp.SetCallerTerminal(90, 30, "XTERM");
  sp.At(1, [this] { sp.SetCallerTerminal(100, 40, "XTERM-256COLOR"); });
  sp.At(2, [this] { sp.QueueCallerBytes("k"); });
  Door::Charset charset = Door::Charset::kCp437;
  Door::WindowSize first, later;
  std::string name;
  Run([&](Door& door) {
    charset = door.CallerCharset();
    first = door.TerminalSize();
    door.ReadKey();
    later = door.TerminalSize();
    name = door.TerminalName();
  });
  EXPECT_EQ(charset, Door::Charset::kUtf8);
  EXPECT_EQ(first.columns, 90);
  EXPECT_EQ(first.rows, 30);
  EXPECT_EQ(later.columns, 100);
  EXPECT_EQ(later.rows, 40);
  EXPECT_EQ(name, "XTERM-256COLOR");
}

// A UTF-8 caller who typed before the door had started (queued before
// RunDoor, while the line was not yet told the charset): the door reads
// the characters, as it would from a real line.
TEST_F(DoorApiTest, WhatAUtf8CallerTypedAheadIsReadAsCharacters) {
  sp.SetCharsetSetting("utf8");
  sp.QueueCallerBytes("caf\xc3\xa9 \xe2\x94\x8c\r");
  std::string typed;
  Run([&](Door& door) { typed = door.Input(); });
  EXPECT_EQ(typed, "caf\x82 \xda");
}

TEST_F(DoorApiTest, PrintFormatsObeysPipeCodesInItsTextOnlyAndSendsCp437) {
  Run([](Door& door) {
    door.Print("ready {}|W {:>4}|{}{{}}", 42, 7, "Y");
    door.Print("|Y{}|W", "a|Rb");
    door.Print("┌─┐ café");
  });
  const std::string sent = sp.Sent();
  const std::string text = SentText(sp);
  EXPECT_NE(text.find("ready 42    7|Y{}"), std::string::npos) << text;
  EXPECT_NE(sent.find("\x1b[1;33;40ma|Rb\x1b[1;37;40m"), std::string::npos);
  EXPECT_NE(sent.find("\xda\xc4\xbf caf\x82"), std::string::npos);
}

TEST_F(DoorApiTest, ArgumentsAreWholeAndTheDoorsOwn) {
  bool local = true;
  std::vector<std::string> args;
  Run([&](Door& door) {
    local = door.IsLocal();
    args = door.Args();
  }, {"--data", "x y"});
  EXPECT_FALSE(local);  // in spite of "LOCAL" in the configuration's path
  EXPECT_EQ(args, (std::vector<std::string>{"--data", "x y"}));

  std::string name;
  Run([&](Door& door) {
    local = door.IsLocal();
    name = door.CallerName();
    args = door.Args();
  }, {"local", "-v"});
  EXPECT_TRUE(local);
  EXPECT_EQ(name, "Mara Quill");
  EXPECT_EQ(args, std::vector<std::string>{"-v"});
}

TEST_F(DoorApiTest, AStartupFailureIsStatusOne) {
  std::filesystem::remove(dir_ + "door.cfg");
  bool ran = false;
  EXPECT_EQ(Run([&](Door&) { ran = true; }), kExitStartupFailure);
  EXPECT_FALSE(ran);
}

struct NotAStdException {};

TEST_F(DoorApiTest, ADoorThatThrowsIsStatusOneAndItsDropFileIsWrittenBack) {
  const struct {
    const char* name;
    std::function<void()> fail;
    const char* said;  // on the sysop's console and in the log
  } throws[] = {
      {"std::exception", [] { throw std::runtime_error("boom"); }, "boom"},
      {"anything else", [] { throw NotAStdException{}; }, "an exception that is no std::exception"},
      {"an int", [] { throw 7; }, "an exception that is no std::exception"},
  };
  for (const auto& t : throws) {
    SCOPED_TRACE(t.name);
    sp.Reset();
    sp.SetIdleBudget(400);
    Put("DOOR.SYS", door_sys_);
    bool unwound = false;
    std::vector<ExitStatus> hooked;
    const int status = Run([&](Door& door) {
      door.OnEnd([&](Door&, ExitStatus s) { hooked.push_back(s); });
      Flag flag{unwound};
      door.Print("working");
      Put("DOOR.SYS", "overwritten");
      t.fail();
    });
    EXPECT_EQ(status, kExitStartupFailure);
    EXPECT_TRUE(unwound);
    EXPECT_EQ(hooked, std::vector<ExitStatus>{kExitStartupFailure});
    EXPECT_EQ(Get("DOOR.SYS").substr(0, 7), "COM1:\r\n");
    ASSERT_FALSE(sp.ConsoleLines().empty());
    EXPECT_NE(sp.ConsoleLines().back().find(t.said), std::string::npos) << sp.ConsoleLines().back();
    bool logged = false;
    for (const std::string& l : sp.LogLines())
      logged = logged || (l.find("the door failed") != std::string::npos &&
                          l.find(t.said) != std::string::npos);
    EXPECT_TRUE(logged);
  }
}

InputOptions Field(size_t max_length, std::string allowed = "", std::string preset = "") {
  InputOptions o;
  o.max_length = max_length;
  o.allowed = std::move(allowed);
  o.preset = std::move(preset);
  return o;
}

TEST_F(DoorApiTest, InputEditsTheSameInEveryEmulation) {
  const struct {
    const char* name;
    InputOptions options;
    std::string typed;
    std::string result;
  } cases[] = {
      {"cursor keys insert", {}, "abc\x1b[D\x1b[DX\r", "aXbc"},
      {"home and delete", {}, "abc\x1b[H\x1b[3~\r", "bc"},
      {"end after home", {}, "abc\x1bOHZ\x1bOFY\r", "ZabcY"},
      {"overwrite", {}, "abcd\x1b[H\x1b[2~XY\r", "XYcd"},
      {"backspace and DEL", {}, "abcd\x08\x7f\x1b[DZ\r", "aZb"},
      {"max length", Field(3), "abcdef\r", "abc"},
      {"allowed", Field(40, "0123456789"), "1a2b3\r", "123"},
      {"preset", Field(40, "", "Jonas"), "\x7f\x7f\x7fy\r", "Joy"},
  };
  for (const char* graphics : {"GR", "NG"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + graphics);
      sp.Reset();
      Caller(graphics);
      sp.QueueCallerBytes(c.typed);
      std::string got;
      Run([&](Door& door) {
        door.MoveTo(5, 1);
        door.Print("> ");
        got = door.Input(c.options);
      });
      EXPECT_EQ(got, c.result);
      // The sysop's screen, drawn from the same bytes, shows what the
      // caller's terminal shows: the edited text.
      EXPECT_EQ(sp.LastScreen()[graphics == std::string("GR") ? 4 : 0].substr(0, 2 + got.size()),
                "> " + got);
    }
  }
}

TEST_F(DoorApiTest, InputMaskShowsNoneOfTheText) {
  sp.QueueCallerBytes("secret\r");
  std::string got;
  InputOptions masked;
  masked.mask = '*';
  Run([&](Door& door) { got = door.Input(masked); });
  EXPECT_EQ(got, "secret");
  EXPECT_EQ(sp.Sent().find("secret"), std::string::npos);
  EXPECT_NE(sp.Sent().find("******"), std::string::npos);
}

TEST_F(DoorApiTest, MenuIsALightbarOrANumberedList) {
  const std::vector<std::string> items = {"Play", "Top ten", "Leave"};
  const struct {
    const char* graphics;
    std::string typed;
    int chosen;
  } cases[] = {
      {"GR", "\x1b[B\x1b[B\r", 2},
      {"GR", "\x1b[A\r", 2},  // Up from the first wraps
      {"GR", "\x1b[B\x1b", -1},
      {"GR", "t", 1},  // hot key: the first letter
      {"NG", "x3", 2},
      {"NG", "\x1b", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.graphics) + " " + std::to_string(c.chosen));
    sp.Reset();
    Caller(c.graphics);
    sp.QueueCallerBytes(c.typed);
    sp.At(1, [this] { sp.QueueCallerBytes("\x1b"); });  // ends a pending ESC wait
    int chosen = -9;
    int after = -1;
    Run([&](Door& door) {
      door.SetColor(14, 0);
      door.MoveTo(3, 10);
      MenuOptions options;
      options.item_color = 11;
      options.background = 1;
      chosen = door.Menu(items, options);
      door.Print("z");
    });
    EXPECT_EQ(chosen, c.chosen);
    if (std::string(c.graphics) == "GR") {
      // Colour as found: the "z" after the menu is yellow on black.
      for (int col = 1; col <= 80; ++col)
        if (sp.Row(6)[col - 1] == 'z') after = sp.Attr(6, col);
      EXPECT_EQ(after, 14);
      EXPECT_EQ(ScreenRow(4).substr(9), "Top ten");
    } else {
      EXPECT_NE(SentText(sp).find(" 1. Play\r\n 2. Top ten\r\n 3. Leave\r\n"), std::string::npos);
    }
  }
}

TEST_F(DoorApiTest, ALightbarLowOnTheScreenMovesUpToFitTheTextWindow) {
  // After 21 lines of text the bar's five rows would run past row 23 (the
  // status line's rows, or off a 25-row caller's screen).
  sp.QueueCallerBytes("\x1b[B\r");
  sp.At(1, [this] { sp.QueueCallerBytes("\x1b"); });
  int chosen = -9;
  Run([&](Door& door) {
    door.Clear();
    for (int i = 1; i <= 21; ++i) door.Print("line {}\r\n", i);
    chosen = door.Menu({"one", "two", "three", "four", "five"});
    door.Print("after");
  });
  EXPECT_EQ(chosen, 1);
  for (const char* past : {"[24;", "[25;", "[26;", "[27;"})
    EXPECT_EQ(sp.Sent().find(past), std::string::npos) << past;
  // Moved up, it draws over the lines above it, each item on its row.
  const char* items[] = {"one  ", "two  ", "three", "four ", "five"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ScreenRow(18 + i).substr(0, 5), items[i]);
  EXPECT_EQ(ScreenRow(23), "after");
}

TEST_F(DoorApiTest, APlainMenusHotKeyTakesTheEnterTypedAfterIt) {
  // "2" then Enter answers the menu; the Enter must not answer the next
  // prompt. A key other than Enter after the digit is kept for it.
  const struct {
    std::vector<std::string> typed;
    std::string input;
  } cases[] = {{{"2\r", "ab\r"}, "ab"}, {{"2\n", "ab\r"}, "ab"}, {{"2x", "\r"}, "x"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed[0]);
    sp.Reset();
    Caller("NG");
    sp.QueueCallerBytes(c.typed[0]);
    sp.At(3, [this, more = c.typed[1]] { sp.QueueCallerBytes(more); });
    int chosen = -9;
    std::string got;
    Run([&](Door& door) {
      chosen = door.Menu({"Keys", "Name", "Quit"});
      got = door.Input();
    });
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(got, c.input);
  }
}

TEST_F(DoorApiTest, ChooseTakesOneOfItsKeys) {
  sp.QueueCallerBytes("xqn");
  sp.At(1, [this] { sp.QueueCallerBytes("\r"); });
  char first = 0, second = 0;
  Run([&](Door& door) {
    first = door.Choose("YN");
    ChooseOptions enter_is_yes;
    enter_is_yes.default_choice = 'y';
    second = door.Choose("yn", enter_is_yes);
  });
  EXPECT_EQ(first, 'N');
  EXPECT_EQ(second, 'Y');
  EXPECT_NE(SentText(sp).find("N\r\nY\r\n"), std::string::npos);
}

TEST_F(DoorApiTest, PressAnyKeyWaitsInPlainTextToo) {
  Caller("NG");
  sp.At(5, [this] { sp.QueueCallerBytes(" "); });
  Run([&](Door& door) { door.PressAnyKey(); });
  EXPECT_GE(sp.NowHundredths(), (12 * 3600 + 5) * 100);
  EXPECT_NE(SentText(sp).find("Press any key to continue..."), std::string::npos);
}

TEST_F(DoorApiTest, ShowFileChoosesByEmulation) {
  Put("NEWS.ANS", "ansi news");
  Put("NEWS.ASC", "plain news");
  for (const char* graphics : {"GR", "NG"}) {
    sp.Reset();
    Caller(graphics);
    bool shown = false, missing = true;
    Run([&](Door& door) {
      shown = door.ShowFile(dir_ + "NEWS");
      missing = door.ShowFile(dir_ + "NOTHING");
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(missing);
    EXPECT_NE(sp.Sent().find(graphics == std::string("GR") ? "ansi news" : "plain news"),
              std::string::npos);
  }
}

TEST_F(DoorApiTest, TheLogTellsStartSysopActionsAndEnd) {
  sp.QueueLocalKey(std::string("\0\x8d", 2));
  sp.At(1, [this] { sp.QueueCallerBytes("q"); });
  Run([](Door& door) {
    door.ReadKey();
    door.Log("played {} rounds", 3);
  });
  const std::vector<std::string>& log = sp.LogLines();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "vantra-door: node 1: session started: Jonas Peregrine, 38400, 60 minutes");
  EXPECT_EQ(log[1], "vantra-door: node 1: sysop: one minute more");
  EXPECT_EQ(log[2], "vantra-door: node 1: played 3 rounds");
  EXPECT_EQ(log[3], "vantra-door: node 1: session ended: normal, 61 minutes left");
}

// A door names its log before RunDoor, as main does; RunDoor's fresh
// start keeps the name.
TEST_F(DoorApiTest, TheLogNameSetBeforeRunDoorHolds) {
  SetLogName("wall");
  Run([](Door& door) { door.Log("one"); });
  SetLogName("vantra-door");
  const std::vector<std::string>& log = sp.LogLines();
  ASSERT_EQ(log.size(), 3u);
  for (const std::string& line : log) EXPECT_EQ(line.rfind("wall: node 1: ", 0), 0u) << line;
}

}  // namespace
}  // namespace vantra
