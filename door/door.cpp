// RunDoor and the Door object: the session's frame, the key wait, the
// watch on time and idleness, output and the system log.
//
// Every end of a session goes through ExitDoorAndEnd. RunDoor hooks into
// it: before the write-back the caller is told why and the door's end hook
// runs; after it, instead of the platform ending the program, a SessionEnd
// is thrown, which unwinds the door's code to RunDoor. So the end is the
// same on the real machine and under the scripted platform, and a door's
// destructors always run.
//
// The key wait runs the input round every wait uses (the sysop's keys, the
// minute tick, a hang-up or a lost carrier, the caller's byte), with a
// deadline, because a lone ESC from the caller is only known by the pause
// after it, and with the door's own watch on the idle limit and the time
// warnings after a round that found nothing.
#include "vantra/door.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "door/cp437_text.h"
#include "door/session_state.h"
#include "input/input_round.h"
#include "input/minute_tick.h"
#include "input/sysop_keys.h"
#include "platform/scan_codes.h"
#include "platform/scripted.h"
#include "platform/system/posix.h"
#include "session/clock.h"
#include "session/serial.h"
#include "session/text.h"
#include "terminal/color.h"
#include "terminal/cursor.h"
#include "terminal/file_display.h"
#include "terminal/output.h"
#include "terminal/send_text.h"
#include "vantra/init.h"
#include "vantra/reset.h"

namespace vantra {

namespace {

// How long the rest of an escape sequence may take after its ESC. Terminals
// send a key's sequence in one write; over a slow line its bytes may come
// a little apart, a person pressing ESC and then "[" hardly this fast.
constexpr int kEscapeWaitMs = 200;

// How often a key wait looks at the door's idle limit.
constexpr int kIdleWatchMs = 1000;

std::string log_name = "vantra-door";

const char* ReasonText(int status) {
  switch (status) {
    case kExitNormal: return "normal";
    case kExitStartupFailure: return "start-up failure";
    case kExitCarrierLost: return "carrier lost";
    case kExitTimeUp: return "time up";
    case kExitIdle: return "idle";
    case kExitSysopHangup: return "sysop hung up";
    default: return "unknown";
  }
}

// What the caller reads when the session ends; "" for nothing (a lost
// line, or the door's own end).
std::string GoodbyeText(int status, bool door_returned) {
  switch (status) {
    case kExitNormal:
      return door_returned ? "" : "\r\n|WThe sysop has ended the door. Back to the BBS...\r\n";
    case kExitTimeUp: return "\r\n|RYour time is up. Goodbye!|W\r\n";
    case kExitIdle: return "\r\n|RYou have been idle too long. Goodbye!|W\r\n";
    case kExitSysopHangup: return "\r\n|WThe sysop has ended your call.\r\n";
    default: return "";
  }
}

class Door* logging_door = nullptr;  // the door whose log the sysop's keys go to

// What a sysop key does, for the log; "" for no sysop key.
std::string SysopAction(const std::string& key) {
  if (key.size() != 2 || key[0] != '\0') return "";
  switch (uint8_t(key[1])) {
    case scan::kF7: return "F7: end the door";
    case scan::kF8: return "F8: shell";
    case scan::kF9: return "F9: hang up";
    case scan::kF10: return "F10: chat";
    case scan::kCtrlUp: return "one minute more";
    case scan::kCtrlDown: return "one minute less";
    case scan::kCtrlRight: return "security level up";
    case scan::kCtrlLeft: return "security level down";
    default: return "";
  }
}

// The sysop's key check of the input round, with the key in the log first.
void CheckSysopKey(std::string& key) {
  const std::string action = SysopAction(key);
  if (!action.empty() && logging_door != nullptr) logging_door->Log("sysop: {}", action);
  SysopKeyCheck(key);
}

}  // namespace

// The frame of one RunDoor: the hooks into the session's end and what the
// end found.
struct DoorSession {
  class Door& door;
  bool returned = false;  // the door's function came back by itself

  explicit DoorSession(class Door& d) : door(d) {
    SetSessionEndHooks([this](ExitStatus status) { Ending(status); },
                       [](ExitStatus status) { throw SessionEnd{status}; });
  }
  ~DoorSession() {
    logging_door = nullptr;
    SetSessionEndHooks(nullptr, nullptr);
    SetIdleLimit(kDefaultIdleLimit);
  }
  DoorSession(const DoorSession&) = delete;
  DoorSession& operator=(const DoorSession&) = delete;

  void Ending(ExitStatus status) {
    door.ending_ = true;
    door.end_status_ = ExitStatus(status);
    std::string text = GoodbyeText(status, returned);
    if (!text.empty()) SendText(Utf8ToCp437(text));
    if (door.on_end_) {
      try {
        door.on_end_(door, ExitStatus(status));
      } catch (...) {
        // The session ends whatever the hook did; it may not wait for keys.
      }
    }
    door.LogLine(std::string("session ended: ") + ReasonText(status) + ", " +
                 DecimalText(State().TimeLeft) + " minutes left");
    door.ended_ = true;
  }

  // The door threw: the sysop hears what, the session ends as a failed
  // door's (the end hook and the log, the drop file written back) and the
  // BBS hears of the failure, not of a normal end.
  int Failed(Platform& platform, bool started, const std::string& what) {
    door.LogLine("the door failed: " + what);
    platform.ConsolePrint("door: " + what);
    if (door.ended_) return door.end_status_;  // it threw after the session had ended
    if (!started) return kExitStartupFailure;
    if (!door.ending_) Ending(kExitStartupFailure);
    door.ended_ = true;
    ExitDoor();
    return kExitStartupFailure;
  }
};

// --- The session.

std::string Door::CallerName() const { return State().UserName; }
std::string Door::CallerLocation() const { return State().UserLocation; }
std::string Door::BbsName() const { return State().BbsName; }
std::string Door::SysopName() const { return State().SysopName; }

// The session clock's time of day cut to its second: below 86400 a float
// keeps 1/128 of a second, so 0.99 never rounds up into the next second.
int Door::SecondsOfDay() const { return int(TimeOfDay()); }

int Door::RandomBetween(int low, int high) {
  if (high <= low) return low;
  const double r = CurrentPlatform().Random();  // [0, 1)
  const int n = low + int(r * double(int64_t(high) - low + 1));
  return std::clamp(n, low, high);
}
int Door::SecurityLevel() const { return State().SecurityLevel; }
int Door::Node() const { return State().NodeNumber; }
bool Door::IsLocal() const { return State().ComPort == 0 && State().BaudRate == "LOCAL"; }

Door::Charset Door::CallerCharset() const {
  return State().CallerCharset == kCharsetUtf8 ? Charset::kUtf8 : Charset::kCp437;
}

Door::WindowSize Door::TerminalSize() const {
  return {State().TerminalColumns, State().TerminalRows};
}

std::string Door::TerminalName() const {
  return State().TerminalName;
}

Emulation Door::GetEmulation() const {
  switch (State().GraphicsMode) {
    case kGraphicsAnsi: return Emulation::kAnsi;
    case kGraphicsAvatar: return Emulation::kAvatar;
    default: return Emulation::kPlainText;
  }
}

int Door::MinutesLeft() {
  ThrowIfEnded();
  MinuteTick();
  return State().TimeLeft;
}

// --- Output.

void Door::Write(std::string_view bytes) {
  ThrowIfEnded();
  SendRaw(std::string(bytes));
}

void Door::Clear() {
  ThrowIfEnded();
  ClearScreen();
  // A plain-text caller gets a form feed: ClearScreen sends nothing to one.
  if (State().GraphicsMode == kGraphicsPlain) SendRaw("\x0c");
}

void Door::MoveTo(int row, int column) {
  ThrowIfEnded();
  PositionCursor(int16_t(row), int16_t(column));
}

void Door::SetColor(int foreground, int background) {
  ThrowIfEnded();
  // Against what the screen shows, not against the last pair asked for:
  // display files and raw codes change colours behind ChangeColor's back.
  if (State().CurrentAttr == (background & 7) * 16 + (foreground & 15)) return;
  State().LastForeground = -1;
  ChangeColor(int16_t(foreground), int16_t(background));
}

bool Door::ShowFile(const std::string& name) {
  ThrowIfEnded();
  std::vector<std::string> names;
  if (State().GraphicsMode == kGraphicsAvatar) names.push_back(name + ".AVT");
  if (State().GraphicsMode == kGraphicsAnsi || State().GraphicsMode == kGraphicsAvatar) names.push_back(name + ".ANS");
  names.push_back(name + ".ASC");
  for (const std::string& file : names) {
    if (DisplayAnyFile(file) == 0) return true;
  }
  return false;
}

void Door::PrintFormatted(fmt::string_view format, fmt::format_args args) {
  ThrowIfEnded();
  // The format string's own text (pipe codes, UTF-8) and each replacement
  // field apart: a field's text goes out raw, so an argument is never read
  // for pipe codes. Automatic field numbers are made explicit first, since
  // each field is formatted on its own.
  const std::string_view f(format.data(), format.size());
  std::string literal;
  int next_index = 0;
  auto flush = [&] {
    if (!literal.empty()) SendText(Utf8ToCp437(literal));
    literal.clear();
  };
  for (size_t i = 0; i < f.size();) {
    const char c = f[i];
    if ((c == '{' || c == '}') && i + 1 < f.size() && f[i + 1] == c) {
      literal += c;
      i += 2;
      continue;
    }
    if (c != '{') {
      literal += c;
      ++i;
      continue;
    }
    // A field up to its matching "}", nested width/precision fields in it.
    std::string field;
    int depth = 0;
    size_t j = i;
    for (; j < f.size(); ++j) {
      field += f[j];
      if (f[j] == '{') {
        ++depth;
        if (j + 1 < f.size() && (f[j + 1] == '}' || f[j + 1] == ':'))
          field += std::to_string(next_index++);
      } else if (f[j] == '}' && --depth == 0) {
        break;
      }
    }
    i = j + 1;
    flush();
    SendRaw(fmt::vformat(field, args));
  }
  flush();
}

// --- Keys.

void Door::ThrowIfEnded() const {
  if (ended_) throw SessionEnd{end_status_};
}

std::string Door::RawKey(int max_ms, bool& from_sysop) {
  RoundRules rules;
  rules.check = CheckSysopKey;
  // A plain key wait sleeps until the minute tick is due; the door's own
  // idle limit and warning need a look once a second. Waiting for the rest
  // of an escape sequence: short steps to the deadline.
  if (idle_limit_ > 0) rules.wait_ms = kIdleWatchMs;
  if (max_ms >= 0) rules.wait_ms = std::min(kKeyWaitMs, 50);
  InputRound round(rules);
  logging_door = this;
  const float start = ClockSeconds();
  for (;;) {
    RoundResult r = round.Next();
    if (r.gone) ExitDoorAndEnd(kExitCarrierLost);
    std::string key = r.key;
    from_sysop = true;
    if (r.caller >= 0) {
      key = std::string(1, char(uint8_t(r.caller)));
      from_sysop = false;
    }
    if (!key.empty()) {
      State().LastActivity = ClockSecondsRounded();
      return key;
    }
    Watch();
    // A clock set back (a negative time) ends the wait as if it were over.
    const double waited = SecondsSince(start);
    if (max_ms >= 0 && (waited < 0 || waited * 1000 >= max_ms)) return "";
  }
}

Key Door::ReadKey() { return *NextKey(-1); }

std::optional<Key> Door::NextKey(int max_ms) {
  if (ended_ || ending_) throw SessionEnd{end_status_};
  const double start = ClockSeconds();
  for (;;) {
    if (front_) return *std::exchange(front_, std::nullopt);
    if (decoder_.HasKey()) return decoder_.Take();
    if (held_) return *std::exchange(held_, std::nullopt);
    int wait = -1;
    if (decoder_.Pending()) {
      wait = kEscapeWaitMs;  // a sequence begun is waited for to its end
    } else if (max_ms >= 0) {
      const double waited = SecondsSince(start);
      wait = waited < 0 ? 0 : max_ms - int(waited * 1000);
      if (wait <= 0) return std::nullopt;
    }
    bool sysop = false;
    const std::string raw = RawKey(wait, sysop);
    if (raw.empty()) {
      if (decoder_.Pending()) decoder_.Timeout();
    } else if (sysop) {
      // The sysop's keyboard comes decoded. A caller's sequence half-way
      // is over now: its bytes came first, so they go first.
      decoder_.Timeout();
      held_ = LocalKey(raw);
    } else {
      decoder_.Feed(uint8_t(raw[0]));
    }
  }
}

void Door::SwallowEnter(int within_ms) {
  std::optional<Key> next = NextKey(within_ms);
  if (next && *next != Key::Enter) front_ = next;
}

// --- Time and idle.

void Door::SetIdleLimit(int seconds, int warning_seconds) {
  idle_limit_ = std::max(0, seconds);
  idle_warning_ = std::max(0, warning_seconds);
  // A warning as long as the limit would be due the moment a key has
  // reset the count, after every key: a short limit warns at its half.
  if (idle_warning_ >= idle_limit_) idle_warning_ = idle_limit_ / 2;
  vantra::SetIdleLimit(idle_limit_);
}

void Door::SetTimeWarnings(std::vector<int> minutes) { time_warnings_ = std::move(minutes); }

void Door::OnTimeWarning(std::function<void(class Door&, int)> hook) {
  on_time_warning_ = std::move(hook);
}

void Door::OnIdleWarning(std::function<void(class Door&, int)> hook) {
  on_idle_warning_ = std::move(hook);
}

void Door::OnEnd(std::function<void(class Door&, ExitStatus)> hook) { on_end_ = std::move(hook); }

void Door::Notice(const std::function<void()>& text) {
  // A warning is not the caller's activity: the output path counts every
  // output as such, which would keep an idle caller's session alive.
  const int32_t activity = State().LastActivity;
  const int16_t attr = State().CurrentAttr;
  text();
  SetColor(attr & 15, (attr >> 4) & 7);
  State().LastActivity = activity;
}

void Door::Watch() {
  const int left = State().TimeLeft;
  if (left != last_time_left_) {
    // One warning when a chosen minute was passed since the last look,
    // with the minutes there are: the start passes every one at or above
    // the session's minutes, and a long wait in the library's own
    // functions may pass several at once. More time from the sysop passes
    // none.
    bool passed = false;
    for (int m : time_warnings_) passed = passed || (left <= m && m < last_time_left_);
    last_time_left_ = left;
    if (passed && left > 0) {
      Notice([&] {
        if (on_time_warning_) {
          on_time_warning_(*this, left);
        } else if (left == 1) {
          Print("\r\n|YYou have 1 minute left.\r\n");
        } else {
          Print("\r\n|YYou have {} minutes left.\r\n", left);
        }
      });
    }
  }
  if (idle_limit_ <= 0) return;
  const double idle = std::max(0.0, SecondsSince(State().LastActivity));
  if (idle >= idle_limit_) {
    CurrentPlatform().ConsoleClear();
    ExitDoorAndEnd(kExitIdle);
  }
  if (idle_warning_ > 0 && idle >= idle_limit_ - idle_warning_ &&
      (!idle_warned_ || warned_activity_ != State().LastActivity)) {
    idle_warned_ = true;
    warned_activity_ = State().LastActivity;
    const int seconds_left = int(std::ceil(idle_limit_ - idle));
    Notice([&] {
      if (on_idle_warning_) {
        on_idle_warning_(*this, seconds_left);
      } else {
        Print("\r\n|YAre you still there? The door ends in {} seconds unless you press a key.\r\n",
              seconds_left);
      }
    });
  }
}

// --- The log.

void SetLogName(const std::string& name) { log_name = name; }

void Door::LogLine(const std::string& line) {
  CurrentPlatform().SystemLog(log_name, "node " + DecimalText(State().NodeNumber) + ": " + line);
}

// --- Running a door.

int RunDoor(Platform& platform, const std::vector<std::string>& args,
            const std::function<void(class Door&)>& fn) {
  InstallPlatform(&platform);
  ResetProcessState();  // a fresh session, also for the next test's RunDoor
  class Door door;
  std::string config = args.empty() ? std::string() : args[0];
  size_t own = args.empty() ? 0 : 1;
  bool local = false;
  if (args.size() > 1 && UpperAscii(args[1]) == "LOCAL") {
    local = true;
    own = 2;
  }
  door.args_.assign(args.begin() + std::ptrdiff_t(own), args.end());
  SetDoorArguments(config, local);

  int status = kExitNormal;
  DoorSession session(door);
  bool started = false;
  try {
    InitDoor();
    started = true;
    vantra::SetIdleLimit(door.idle_limit_);
    door.LogLine("session started: " + State().UserName + ", " +
                 (local ? std::string("local") : State().BaudRate) + ", " +
                 DecimalText(State().TimeLeft) + " minutes");
    fn(door);
    if (!door.ended_) {
      session.returned = true;
      ExitDoorAndEnd(kExitNormal);
    }
  } catch (const SessionEnd& end) {
    status = end.status;
  } catch (const ProgramEnded& end) {
    status = end.status;  // the scripted platform's start-up failure
  } catch (const ScriptStalled&) {
    throw;  // a test's script ran out: the test reports it
  } catch (const std::exception& e) {
    return session.Failed(platform, started, e.what());
  } catch (...) {
    // Whatever it was, the caller's time goes back as for any other.
    return session.Failed(platform, started, "an exception that is no std::exception");
  }
  if (door.ended_) status = door.end_status_;
  return status;
}

int RunDoor(int argc, char** argv, const std::function<void(class Door&)>& fn) {
  PosixPlatform platform;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const int status = RunDoor(platform, args, fn);
  platform.Shutdown();
  InstallPlatform(nullptr);
  return status;
}

}  // namespace vantra
