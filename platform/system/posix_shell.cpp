// The sysop's shell (F8) on the local terminal.
//
// The door leaves raw mode and the alternate screen, starts $SHELL (or
// /bin/sh when it is unset) as an interactive shell in its own process
// group in the terminal's foreground, and waits for it. Then it takes the
// foreground back, raw mode and the alternate screen again, and redraws
// everything. A hang-up signal from the BBS while the shell runs is told
// on the terminal and ends the session once the shell is left; a second
// one hangs the shell up (ShellWait). A shell that cannot be started is reported on the terminal
// for a moment (and again after the session); the door carries on. A door
// whose sysop is attached through the console socket has the shell run by
// vxsysop on the sysop's terminal instead (posix.cpp, RunAttachedShell).
#include "platform/system/posix_shell.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/sound/audio.h"
#include "platform/system/monotonic.h"
#include "platform/system/posix.h"
#include "platform/system/posix_signals.h"

namespace vantra {

namespace {

constexpr double kFailureShownMs = 2000;

std::string ShellPath() {
  const char* shell = std::getenv("SHELL");
  return shell && *shell ? shell : "/bin/sh";
}

// Looks at the hang-up signals this often while the shell runs.
constexpr int kShellLookMs = 100;
// A shell hung up gets this long to end before it is killed.
constexpr double kShellHangupMs = 3000;

// Waits for the shell. A hang-up from the BBS is the caller's line, not the
// sysop's terminal: the first leaves the sysop's shell alone and says so
// on the terminal (the session ends as a hang-up once the shell is left);
// a second one does not wait: the shell's process group is hung up as a
// terminal's would be (SIGHUP, SIGCONT), and killed if it is still there
// after a while, so the door can take its terminal back and end.
void ShellWait(TtyConsole& console, pid_t pid, bool job_control) {
  const pid_t target = job_control ? -pid : pid;
  SetShellRunning(true);
  bool told = false, killed = false;
  double hung_up_at = -1;
  for (;;) {
    int status;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    const int signals = HangupSignals();
    if (signals >= 1 && !told) {
      static constexpr char kTold[] =
          "\r\n[door] The BBS has hung up this node: the door ends when you leave the shell.\r\n";
      (void)!::write(console.OutFd(), kTold, sizeof kTold - 1);
      told = true;
    }
    if (signals >= 2 && hung_up_at < 0) {
      ::kill(target, SIGHUP);
      ::kill(target, SIGCONT);
      hung_up_at = double(MonotonicMs());
    } else if (hung_up_at >= 0 && !killed && double(MonotonicMs()) - hung_up_at > kShellHangupMs) {
      ::kill(target, SIGKILL);
      killed = true;
    }
    SleepMilliseconds(kShellLookMs);
  }
  SetShellRunning(false);
}

}  // namespace

std::string RunShellOnConsole(TtyConsole& console) {
  if (!console.IsOpen()) return "no terminal to run the shell on";
  const int tty = console.InFd();
  const std::string shell = ShellPath();
  const char* base = std::strrchr(shell.c_str(), '/');
  const std::string arg0 = base ? base + 1 : shell;

  console.Suspend();
  static constexpr char kHint[] = "Type exit to return to the door.\r\n";
  (void)!::write(console.OutFd(), kHint, sizeof kHint - 1);

  // Job control only when we hold the terminal's foreground ourselves.
  const bool job_control = ::tcgetpgrp(tty) == ::getpgrp();
  int report[2];
  std::string failure;
  if (::pipe2(report, O_CLOEXEC) != 0) {
    failure = std::string("cannot start the shell: ") + std::strerror(errno);
  } else {
    pid_t pid = ::fork();
    if (pid == 0) {
      // Child: only async-signal-safe calls until exec.
      ::close(report[0]);
      if (job_control) {
        ::setpgid(0, 0);
        ::tcsetpgrp(tty, ::getpid());  // SIGTTOU is still ignored here
      }
      DefaultSignalsForChild();
      ::execl(shell.c_str(), arg0.c_str(), static_cast<char*>(nullptr));
      int e = errno;
      (void)!::write(report[1], &e, sizeof e);
      ::_exit(127);
    }
    ::close(report[1]);
    if (pid < 0) {
      failure = std::string("cannot start the shell: ") + std::strerror(errno);
    } else {
      if (job_control) {
        ::setpgid(pid, pid);  // both sides, whichever runs first
        ::tcsetpgrp(tty, pid);
      }
      int exec_errno = 0;
      ssize_t got;
      while ((got = ::read(report[0], &exec_errno, sizeof exec_errno)) < 0 && errno == EINTR) {
      }
      ShellWait(console, pid, job_control);
      if (got == ssize_t(sizeof exec_errno)) {
        failure = "cannot start the shell " + shell + ": " + std::strerror(exec_errno);
      }
      if (job_control) ::tcsetpgrp(tty, ::getpgrp());
    }
    ::close(report[0]);
  }

  if (!failure.empty()) {
    std::string line = failure + "\r\n";
    (void)!::write(console.OutFd(), line.data(), line.size());
    SleepMilliseconds(kFailureShownMs);
  }
  console.Resume();
  return failure;
}

void PosixPlatform::RunShell() {
  if (socket_.Attached()) {
    RunAttachedShell();
    return;
  }
  if (!console_.IsOpen()) return;  // no local terminal: nothing to run it on
  PresentNow(true);
  std::string failure = RunShellOnConsole(console_);
  if (!failure.empty()) Remember(failure);
  // Keys typed for the shell are the shell's; start afresh.
  keys_.Clear();
  redraw_ = true;
  PresentNow(true);
}

}  // namespace vantra
