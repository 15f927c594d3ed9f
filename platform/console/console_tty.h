// The sysop's terminal, taken over for the door's local screen.
//
// Open() saves the terminal's settings, puts it in raw mode (no echo, no
// line editing, no signals from Ctrl-C / Ctrl-\ / Ctrl-Z, no flow control:
// every key reaches the door as bytes) and switches to the alternate
// screen. The terminal is put back exactly as it was on every way out:
// Close(), the destructor, exit() (an atexit hook) and a fatal signal
// (TtyEmergencyRestore, called from the signal handlers).
//
// Writing never holds the door: the screen is written through a
// descriptor of its own that does not block, so a terminal that does not
// read (a pty whose other end is held, a stopped terminal program) costs
// frames, not the door. What a frame could not write waits, alone, and
// goes first once the terminal takes bytes again; frames meanwhile are
// dropped and the caller of Write redraws the whole screen later. The
// enter and leave sequences, also from a signal handler, wait a bounded
// moment for room and then give up.
#pragma once

#include <string>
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

  enum class Written { kShown, kDropped, kGone };
  // Bytes to the screen (nothing while suspended), without waiting: kShown
  // when they were all taken (or are the tail a later Write sends first),
  // kDropped when the terminal is still busy with an earlier tail (redraw
  // later), kGone once the terminal has gone.
  Written Write(std::string_view bytes);
  // True while part of a frame waits for the terminal.
  bool Busy() const { return !tail_.empty(); }
  // The terminal's size in cells (80x25 when it cannot be asked).
  void Size(int& rows, int& columns) const;

  int InFd() const { return in_fd_; }
  int OutFd() const { return out_fd_; }

 private:
  bool open_ = false;
  bool suspended_ = false;
  int in_fd_ = -1, out_fd_ = -1;
  std::string tail_;  // what the last frame could not write yet
};

// A line for the sysop on standard error. When that is a terminal it is
// written the way the screen is, so a terminal nobody reads does not hold
// the door at its end: it waits a bounded moment for room, then the line
// is lost.
// A standard error that leads to the caller (the same open file as the
// line, or the socket standard input is: inetd's 0, 1 and 2) gets none of
// them: they go to the system log instead.
void PrintForSysop(const std::string& line);
// The caller's line is on `fd` (called for its descriptors once it is open;
// the last two are kept, and still count after the line is closed: the
// file stays the caller's).
void NoteCallerLine(int fd);

// Puts the terminal back (settings, main screen, cursor shown) from a
// signal handler: only async-signal-safe calls. Nothing when no console is
// open.
void TtyEmergencyRestore();
// For a stop signal: the terminal back as it was, then raw again once the
// process continues.
void TtyLeaveForStop();
void TtyReturnAfterStop();

}  // namespace vantra
