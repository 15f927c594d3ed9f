// Signal handlers: flags for hang-up, window size and continue; terminal
// restore, console-socket and temporary-file removal for fatal signals.
#include "platform/system/posix_signals.h"

#include <signal.h>
#include <unistd.h>

#include "platform/console/console_socket.h"
#include "platform/console/console_tty.h"
#include "platform/system/file_system.h"

namespace vantra {

namespace {

volatile sig_atomic_t g_hangup = 0;  // hang-up signals so far, up to 2
volatile sig_atomic_t g_in_shell = 0;
volatile sig_atomic_t g_winch = 0;
volatile sig_atomic_t g_resumed = 0;

constexpr int kFatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void Handle(int sig, void (*handler)(int), int flags = 0) {
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

// Terminal back, the console socket and a half-written temporary file
// gone, then the signal's default action.
void OnFatal(int sig) {
  TtyEmergencyRestore();
  ConsoleSocketEmergencyRemove();
  FsEmergencyRemoveTemporary();
  Handle(sig, SIG_DFL);
  raise(sig);
}

void OnHangup(int sig) {
  // Asked twice: the door is not listening. While the sysop's shell runs
  // the door is listening: it waits for the shell, and ends it on the
  // second (ShellWait), so the drop file is still written back.
  if (g_hangup && !g_in_shell) OnFatal(sig);
  if (g_hangup < 2) g_hangup = g_hangup + 1;
}

void OnWinch(int) {
  g_winch = 1;
}

void OnStop(int) {
  TtyLeaveForStop();
  raise(SIGSTOP);
  // Continued.
  TtyReturnAfterStop();
  g_resumed = 1;
  g_winch = 1;
}

}  // namespace

void InstallSignalHandlers() {
  for (int sig : kFatal) Handle(sig, OnFatal, SA_RESETHAND | SA_NODEFER);
  Handle(SIGINT, OnFatal, SA_RESETHAND | SA_NODEFER);
  Handle(SIGQUIT, OnFatal, SA_RESETHAND | SA_NODEFER);
  Handle(SIGHUP, OnHangup, SA_NODEFER);
  Handle(SIGTERM, OnHangup, SA_NODEFER);
  Handle(SIGWINCH, OnWinch, SA_RESTART);
  Handle(SIGTSTP, OnStop, SA_RESTART);
  Handle(SIGPIPE, SIG_IGN);
  // Taking the terminal back from the shell's process group happens while
  // we are in the background; that must not stop us.
  Handle(SIGTTOU, SIG_IGN);
  Handle(SIGTTIN, SIG_IGN);
}

void IgnoreBreakSignals() {
  Handle(SIGINT, SIG_IGN);
  Handle(SIGQUIT, SIG_IGN);
}

void DefaultSignalsForChild() {
  constexpr int kAll[] = {SIGINT,  SIGQUIT, SIGHUP,  SIGTERM, SIGWINCH, SIGTSTP, SIGPIPE, SIGTTOU,
                          SIGTTIN, SIGCHLD, SIGSEGV, SIGBUS,  SIGFPE,   SIGILL,  SIGABRT};
  for (int sig : kAll) Handle(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

bool HangupSignalled() {
  return g_hangup != 0;
}

int HangupSignals() {
  return g_hangup;
}

void SetShellRunning(bool running) {
  g_in_shell = running ? 1 : 0;
}

bool TakeWindowChanged() {
  if (!g_winch) return false;
  g_winch = 0;
  return true;
}

bool TakeResumed() {
  if (!g_resumed) return false;
  g_resumed = 0;
  return true;
}

}  // namespace vantra
