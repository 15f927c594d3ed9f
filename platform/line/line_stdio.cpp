// The standard-I/O line: raw bytes both ways, no telnet (the BBS on the
// other side speaks it). When the BBS gives us a terminal (a pseudo-terminal
// it bridges), it is put in raw mode so the kernel neither echoes, nor
// waits for whole lines, nor turns keys into signals; Close puts it back and
// leaves both descriptors open for the BBS. The end of input or a hang-up
// is the carrier gone; a write to a reader that went away is that too, and
// not a SIGPIPE that ends the door.
#include "platform/line/line_stdio.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "platform/line/line_stream.h"

namespace vantra {

namespace {

class StdioLine : public StreamLine {
 public:
  StdioLine() : StreamLine(STDIN_FILENO, STDOUT_FILENO) {
    UseWriterThread();
    signal(SIGPIPE, SIG_IGN);
    in_flags_ = fcntl(STDIN_FILENO, F_GETFL);
    out_flags_ = fcntl(STDOUT_FILENO, F_GETFL);
    tty_ = tcgetattr(STDIN_FILENO, &saved_) == 0;
    if (tty_) {
      termios t = saved_;
      cfmakeraw(&t);
      t.c_cc[VMIN] = 1;
      t.c_cc[VTIME] = 0;
      tcsetattr(STDIN_FILENO, TCSANOW, &t);
    }
    if (in_flags_ >= 0) fcntl(STDIN_FILENO, F_SETFL, in_flags_ | O_NONBLOCK);
    if (out_flags_ >= 0) fcntl(STDOUT_FILENO, F_SETFL, out_flags_ | O_NONBLOCK);
  }
  ~StdioLine() override { Close(); }

  bool UsesStdio() const override { return true; }

  // Hanging up lets go of the caller's line: both descriptors now lead
  // nowhere, so the BBS sees the end of the connection; nothing else can
  // take their numbers. What the door wrote before leaves first (bounded
  // 10 s at most: a caller who stopped reading is let go all the same).
  void SetDTR(int16_t on) override {
    if (on || closed_) return;
    DrainBeforeHangUp();
    MarkLost();  // the writer thread is done with standard output first
    Restore();
    int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd >= 0) {
      dup2(null_fd, STDIN_FILENO);
      dup2(null_fd, STDOUT_FILENO);
      close(null_fd);
    }
    closed_ = true;
  }

  void Close() override {
    if (closed_) return;
    Drain();
    Restore();
    MarkLost();
    closed_ = true;
  }

 private:
  void Restore() {
    if (tty_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    if (in_flags_ >= 0) fcntl(STDIN_FILENO, F_SETFL, in_flags_);
    if (out_flags_ >= 0) fcntl(STDOUT_FILENO, F_SETFL, out_flags_);
  }

  int in_flags_ = -1;
  int out_flags_ = -1;
  bool tty_ = false;
  termios saved_{};
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<LineKit> OpenStdioLine() {
  return std::make_unique<StdioLine>();
}

}  // namespace vantra
