// VANTRA for door authors: one header, one function to run the door, one
// object to talk to the caller.
//
//   #include "vantra/door.h"
//   int main(int argc, char** argv) {
//     return vantra::RunDoor(argc, argv, [](vantra::Door& door) {
//       door.Print("|YHello {}|W, {} minutes left.\r\n", door.CallerName(), door.MinutesLeft());
//       vantra::Key k = door.ReadKey();
//     });
//   }
//
// It sits on the library's own functions (vantra/vantra.h), which keep
// their behaviour: a door may call them too. What it does differently:
// every end of the session (the door returns, carrier lost, hang-up signal,
// time up, idle, the sysop's F7 and F9) unwinds the door's stack with a
// SessionEnd, so destructors run, and RunDoor returns the end's ExitStatus;
// keys are whole keys (Key::Up, not ESC [ A); texts are formatted with {fmt}
// and written in UTF-8; the prompts work in plain text too and leave the
// colour as they found it.
//
// One file includes either this header or vantra/vantra.h, not both: the
// procedural API's session record is the variable vantra::Door, which would hide
// the class vantra::Door here. Tests include vantra/door_testing.h.
#pragma once

#include <fmt/format.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/cp437_text.h"
#include "door/key.h"
#include "platform/platform.h"
#include "session/exit.h"

namespace vantra {

// How a session ended, thrown through the door's code by every end. It is
// deliberately no std::exception, so catch (const std::exception&) lets it
// pass. A catch (...) that swallows it does not keep the session alive:
// the drop file is already written back, and every Door call afterwards
// throws it again; RunDoor still returns the end's status. Rethrow it from
// catch (...) all the same.
struct SessionEnd {
  ExitStatus status;
};

// What the caller's terminal understands (the drop file's emulation).
enum class Emulation { kPlainText, kAnsi, kAvatar };

struct ChooseOptions {
  // Enter answers with this choice; 0: Enter is no answer.
  char default_choice = 0;
  bool echo = true;  // the choice is shown, then a new line
};

struct MenuOptions {
  // Where the lightbar's first item goes (ANSI and AVATAR). 0: at the
  // cursor's row and column.
  int row = 0, column = 0;
  int width = 0;  // the bar's width; 0: the longest item
  int item_color = 7, bar_foreground = 0, bar_background = 7, background = 0;
  int selected = 0;        // the item the bar starts on (from 0)
  bool escape_leaves = true;  // Escape answers -1
  // Plain text: the question under the numbered list.
  std::string prompt = "Your choice: ";
};

struct InputOptions {
  size_t max_length = 40;
  std::string allowed;  // the characters accepted; empty: every printable one
  char mask = 0;        // shown in place of each character (passwords); 0: none
  std::string preset;   // the answer to start from, to be edited
  int foreground = 15, background = 1;  // the field's colours (not in plain text)
  bool escape_clears = false;           // Escape empties the field
};

class Door {
 public:
  // --- The session.
  std::string CallerName() const;
  std::string CallerLocation() const;
  std::string BbsName() const;
  std::string SysopName() const;
  int SecurityLevel() const;
  int Node() const;
  bool IsLocal() const;  // a LOCAL session: no caller, the sysop plays
  Emulation GetEmulation() const;
  // Minutes left, counted up to now (the minute tick runs first, so this
  // may end the session when the caller's time is up).
  int MinutesLeft();
  // The door's own arguments: what followed the configuration path (and
  // LOCAL) on the command line.
  const std::vector<std::string>& Args() const { return args_; }
  // The time of day in seconds since midnight, 0..86399, from the door's
  // clock (the scripted one in tests).
  int SecondsOfDay() const;
  // A whole number from low to high, both included (the platform's random
  // numbers: a test sets them with ScriptedPlatform::SetRandomValues).
  int RandomBetween(int low, int high);
  // The door writes and reads CP437 whatever the caller's terminal uses:
  // for a UTF-8 terminal the library translates on the line. The
  // terminal's character set, chosen at the start (VANTRA_CHARSET; under
  // "auto" the terminal is asked):
  enum class Charset { kCp437, kUtf8 };
  Charset CallerCharset() const;
  // The window size and terminal name its telnet client told (NAWS,
  // TERMINAL-TYPE): 0, 0 and "" while not known; a resize shows from the
  // wait for input that saw it on.
  struct WindowSize {
    int columns = 0, rows = 0;
  };
  WindowSize TerminalSize() const;
  std::string TerminalName() const;

  // --- Output. Print formats with {fmt} ("{}", "{:>5}", ...). Pipe codes
  // ("|Y") and UTF-8 in the format string are obeyed and turned into
  // CP437; the arguments go out as bytes as they are, never read for pipe
  // codes (a caller's name with a "|" in it shows the "|").
  template <typename... Args>
  void Print(fmt::format_string<Args...> format, Args&&... args) {
    PrintFormatted(fmt::string_view(format), fmt::make_format_args(args...));
  }
  // Bytes to the caller as they are (CP437, codes included).
  void Write(std::string_view bytes);
  void Clear();                        // the screen, in every emulation
  void MoveTo(int row, int column);    // nothing in plain text
  void SetColor(int foreground, int background);
  // Shows NAME.AVT to an AVATAR caller, NAME.ANS to an ANSI or AVATAR caller,
  // NAME.ASC to anyone, the first of them that exists. False when none does.
  bool ShowFile(const std::string& name);

  // --- Keys. ReadKey waits for the next key from the caller or the
  // sysop. While it waits the session goes on: the sysop's keys work, the
  // minute tick runs, the idle limit and the time warnings are watched, a
  // lost carrier or a hang-up ends the session.
  Key ReadKey();

  // --- Prompts.
  // One key out of `choices` (letters compared without case): the choice
  // in upper case.
  char Choose(std::string_view choices, const ChooseOptions& options = {});
  // A lightbar (ANSI, AVATAR) or a numbered list with hot keys (plain
  // text): the item's index from 0, -1 for Escape.
  int Menu(const std::vector<std::string>& items, const MenuOptions& options = {});
  // A line of text, edited with Left, Right, Home, End, Backspace, Delete,
  // Insert (insert and overwrite), ended with Enter. Works on any terminal:
  // the cursor is moved with backspaces and rewrites only.
  std::string Input(const InputOptions& options = {});
  // Shows `text`, waits for any key, then takes the text off the line.
  void PressAnyKey(std::string_view text = "|BPress any key to continue...");

  // --- Time and idle.
  // Seconds without a key before the session ends (0: never; 180 unless
  // set). The caller is warned `warning_seconds` before, once in a quiet
  // spell; a warning as long as the limit or longer comes at its half.
  void SetIdleLimit(int seconds, int warning_seconds = 30);
  // Minutes left at which the caller is warned (default 5, 2, 1). A
  // session that starts at or below one of them warns once at its first
  // key wait, with the minutes it has.
  void SetTimeWarnings(std::vector<int> minutes);
  // Replaces the default warning texts.
  void OnTimeWarning(std::function<void(Door&, int minutes_left)> hook);
  void OnIdleWarning(std::function<void(Door&, int seconds_left)> hook);
  // Runs at every end, the door's own return included, while the line is
  // still open and before the drop file is written back. It may Print (to
  // a caller who is still there); it must not wait for keys.
  void OnEnd(std::function<void(Door&, ExitStatus)> hook);

  // --- The per-node system log (syslog, facility user, "vantra-door" or
  // the name given with SetLogName; each line starts "node N: ").
  template <typename... Args>
  void Log(fmt::format_string<Args...> format, Args&&... args) {
    LogLine(fmt::vformat(fmt::string_view(format), fmt::make_format_args(args...)));
  }

  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

 private:
  friend int RunDoor(Platform&, const std::vector<std::string>&,
                     const std::function<void(class Door&)>&);
  friend struct DoorSession;
  Door() = default;
  void PrintFormatted(fmt::string_view format, fmt::format_args args);
  void LogLine(const std::string& line);
  void ThrowIfEnded() const;
  std::string RawKey(int max_ms, bool& from_sysop);
  // The next key within max_ms (-1: waits for it), none when none came.
  std::optional<Key> NextKey(int max_ms);
  // Takes an Enter that comes within the time, keeps any other key.
  void SwallowEnter(int within_ms);
  void Watch();
  void Notice(const std::function<void()>& text);

  std::vector<std::string> args_;
  CallerKeyDecoder decoder_;
  int idle_limit_ = 180, idle_warning_ = 30;
  bool idle_warned_ = false;
  int32_t warned_activity_ = 0;
  std::optional<Key> front_;  // a key looked at and put back
  std::optional<Key> held_;  // a sysop's key behind the caller's
  std::vector<int> time_warnings_ = {5, 2, 1};
  int last_time_left_ = INT_MAX;  // none looked at yet: the start
  std::function<void(Door&, int)> on_time_warning_, on_idle_warning_;
  std::function<void(Door&, ExitStatus)> on_end_;
  bool ending_ = false;  // the end hooks run
  bool ended_ = false;
  ExitStatus end_status_ = kExitNormal;
};

// Runs a door on the real machine: argv is
//   door <configuration path> [LOCAL] [the door's own arguments ...]
// each a whole argument (LOCAL in any case). Installs the POSIX platform,
// starts the session, runs `door`, ends the session and returns the
// process's exit status (main returns it).
int RunDoor(int argc, char** argv, const std::function<void(class Door&)>& door);
// The same on a platform the caller installed (the scripted one in
// tests): `args` are the arguments after the program's name.
int RunDoor(Platform& platform, const std::vector<std::string>& args,
            const std::function<void(class Door&)>& door);

// Sets the name door logs go under (the program's name is a good one).
void SetLogName(const std::string& name);

}  // namespace vantra
