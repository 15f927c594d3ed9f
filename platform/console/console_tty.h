// The sysop's terminal, taken over for the door's local screen.
//
// Open() saves the terminal's settings, puts it in raw mode (no echo, no
// line editing, no signals from Ctrl-C / Ctrl-\ / Ctrl-Z, no flow control:
// every key reaches the door as bytes) and switches to the alternate
// screen. The terminal is put back exactly as it was on every way out:
// Close(), the destructor, exit() (an atexit hook) and a fatal signal
// (TtyEmergencyRestore, called from the signal handlers).
#pragma once

#include <string_view>

namespace vantra {

class TtyConsole {
 public:
  TtyConsole() = default;
  TtyConsole(const TtyConsole&) = delete;
  TtyConsole& operator=(const TtyConsole&) = delete;
  ~TtyConsole() { Close(); }

  // Takes the terminal on in_fd (keys) and out_fd (screen); false when
  // either is not a terminal or its settings cannot be changed.
  bool Open(int in_fd, int out_fd);
  bool IsOpen() const { return open_; }
  // The terminal back as it was; the console is given up.
  void Close();

  // Leave raw mode and the alternate screen for a while (the shell), and
  // take them again.
  void Suspend();
  void Resume();

  // All of bytes to the screen (dropped while suspended); false once the
  // terminal is gone.
  bool Write(std::string_view bytes);
  // The terminal's size in cells (80x25 when it cannot be asked).
  void Size(int& rows, int& columns) const;

  int InFd() const { return in_fd_; }
  int OutFd() const { return out_fd_; }

 private:
  bool open_ = false;
  bool suspended_ = false;
  int in_fd_ = -1, out_fd_ = -1;
};

// Puts the terminal back (settings, main screen, cursor shown) from a
// signal handler: only async-signal-safe calls. Nothing when no console is
// open.
void TtyEmergencyRestore();
// For a stop signal: the terminal back as it was, then raw again once the
// process continues.
void TtyLeaveForStop();
void TtyReturnAfterStop();

}  // namespace vantra
