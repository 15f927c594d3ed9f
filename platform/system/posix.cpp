// The POSIX platform: clock, console, keyboard, kit, idle wait, program end.
#include "platform/system/posix.h"

#include <errno.h>
#include <poll.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/console/console_socket_place.h"
#include "platform/line/line_settings.h"
#include "platform/line/line_open.h"
#include "platform/system/monotonic.h"
#include "platform/system/posix_signals.h"
#include "platform/video.h"

namespace vantra {

namespace {

// At most this often between two frames, unless forced.
constexpr int64_t kFrameMs = 30;
// The longest idle wait while something needs the clock to be seen.
constexpr int64_t kPeriodicLookMs = 500;

}  // namespace

PosixPlatform::PosixPlatform() : speaker_([this] { console_.Write("\a"); }) {
  InstallSignalHandlers();
  if (!LineSettingsUseStdio() && console_.Open(STDIN_FILENO, STDOUT_FILENO)) {
    int rows, cols;
    console_.Size(rows, cols);
    renderer_.Resize(rows, cols);
    renderer_.SetAscii(!LocaleIsUtf8());
    PresentNow(true);
  }
}

PosixPlatform::~PosixPlatform() {
  Shutdown();
}

void PosixPlatform::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  socket_.Close("the door ended");
  speaker_.Close();
  if (kit_) {
    kit_->FlushOutput();
    kit_->Close();
    kit_.reset();
  }
  CloseConsole();
  if (!speaker_.Problem().empty()) PrintForSysop(speaker_.Problem());
  std::fflush(stderr);
}

void PosixPlatform::CloseConsole() {
  console_.Close();
  keys_.Clear();
  // The alternate screen took the console's lines with it; the sysop reads
  // them here.
  for (const std::string& line : kept_lines_) PrintForSysop(line);
  kept_lines_.clear();
  std::fflush(stderr);
}

// --- Clock.

void PosixPlatform::GetTime(int16_t& hours, int16_t& minutes, int16_t& seconds,
                            int16_t& hundredths) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm local;
  time_t t = ts.tv_sec;
  localtime_r(&t, &local);
  hours = int16_t(local.tm_hour);
  minutes = int16_t(local.tm_min);
  // A leap second shows as 59.
  seconds = int16_t(std::min(local.tm_sec, 59));
  hundredths = int16_t(ts.tv_nsec / 10000000);
}

// --- Keyboard.

void PosixPlatform::PumpKeyboard() {
  if (!console_.IsOpen()) return;
  struct pollfd pfd = {console_.InFd(), POLLIN, 0};
  while (::poll(&pfd, 1, 0) < 0 && errno == EINTR) {
  }
  ReadKeyboard(pfd.revents);
}

void PosixPlatform::ReadKeyboard(short revents) {
  if (!console_.IsOpen()) return;
  if (revents != 0 && !(revents & POLLIN)) {  // hung up or broken
    DropConsole();
    return;
  }
  while (revents & POLLIN) {
    char buffer[256];
    ssize_t n = ::read(console_.InFd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) {  // end of file: the terminal has gone
      DropConsole();
      return;
    }
    keys_.Feed(std::string_view(buffer, size_t(n)), MonotonicMs());
    if (size_t(n) < sizeof buffer) break;
  }
  keys_.Tick(MonotonicMs());
}

void PosixPlatform::PumpSocket() {
  ListCallerTerminal(KitTerminal());
  socket_.Pump(MonotonicMs());
}

void PosixPlatform::ListCallerTerminal(const Told& now) {
  if (now == listed_) return;
  socket_.SetTerminal(now.columns, now.rows, now.name);
  listed_ = now;
}

PosixPlatform::Told PosixPlatform::KitTerminal() const {
  Told told;
  int c = 0, r = 0;
  if (kit_) kit_->CallerTerminal(c, r, told.name);
  told.columns = int16_t(std::clamp(c, 0, 32767));
  told.rows = int16_t(std::clamp(r, 0, 32767));
  return told;
}

std::string PosixPlatform::ReadLocalKey() {
  PumpKeyboard();
  if (keys_.HasKey()) return keys_.TakeKey();
  PumpSocket();
  return socket_.TakeKey();
}

std::string PosixPlatform::PeekLocalKey() {
  PumpKeyboard();
  if (keys_.HasKey()) return keys_.PeekKey();
  PumpSocket();
  return socket_.PeekKey();
}

bool PosixPlatform::LocalKeyWaiting() {
  PumpKeyboard();
  if (keys_.HasKey()) return true;
  PumpSocket();
  return socket_.HasKey();
}

// --- The console socket.

void PosixPlatform::SetDoor32Line(int comm_type, int handle) { SetDoor32Handle(comm_type, handle); }

void PosixPlatform::SetNodeInfo(int node, const std::string& caller) {
  socket_.SetCaller(caller);
  // A door with its own screen keeps it; a door that offers its console
  // already keeps that one.
  if (console_.IsOpen() || socket_.IsOpen()) return;
  std::string problem = socket_.Open(ConsoleDirFromEnvironment(), node);
  if (!problem.empty()) Remember(problem);
}

void PosixPlatform::RunAttachedShell() {
  PresentNow(true);
  if (!socket_.StartShell()) return;
  // As with its own shell the door does nothing else meanwhile: no line,
  // no keys, no clock. It carries on when the sysop's shell ends, when he
  // goes, or when the BBS hangs up.
  std::vector<struct pollfd> fds;
  while (socket_.ShellRunning() && !HangupSignalled()) {
    fds.clear();
    socket_.AddPollFds(fds);
    ::poll(fds.data(), fds.size(), 500);
    PumpSocket();
  }
  // Keys typed before the shell began belong to nothing now.
  while (socket_.HasKey()) socket_.TakeKey();
  PresentNow(true);
}

void PosixPlatform::DropConsole() {
  CloseConsole();
  console_lost_ = true;
}

bool PosixPlatform::HangupRequested() {
  // A local session whose terminal has gone can never get a key again.
  return HangupSignalled() || (console_lost_ && !kit_);
}

// --- Video hardware and speaker.

uint8_t PosixPlatform::ReadPort(uint16_t) {
  port_value_ ^= 1;
  return port_value_;
}

// Somebody hears the speaker only at this machine's console or through
// an attached sysop; a recording is always made. The first tone that may
// be heard chooses the output, which may start the sound helper and wait
// seconds for it: what the door wrote is handed to the line before that,
// so the caller never waits for the sysop's speaker.
bool PosixPlatform::ToneHeard() {
  const bool listening = console_.IsOpen() || socket_.Attached();
  if (kit_ && speaker_.MayBeHeard(listening)) kit_->FlushOutput();
  return speaker_.Heard(listening);
}

void PosixPlatform::Tone(int freq_hz, double milliseconds) {
  if (HangupSignalled()) return;  // the session is ending: no more music
  const bool listening = console_.IsOpen() || socket_.Attached();
  if (speaker_.MayBeHeard(listening)) {
    // The caller gets what came before the tone before it sounds, and
    // before the output is chosen.
    if (kit_) kit_->FlushOutput();
    PresentNow(true);
  }
  // Not heard: no time passes, at most the console's bell rings.
  speaker_.Tone(freq_hz, milliseconds, listening);
}

// --- Serial kit.

int16_t PosixPlatform::ComOpen(int16_t port, int16_t&, int16_t data_bits, int16_t parity,
                               int32_t baud, int16_t flow, int16_t) {
  ComClose();
  std::string error, charset;
  // A character set that is misspelt opens no line, as a misspelt line does.
  if (!CharsetSetting(charset, error)) {
    Remember(error);
    return -1;
  }
  kit_ = OpenLine(port, data_bits, parity, baud, flow, error);
  if (!kit_) {
    // Said on the console (and so on stderr): the door cannot go on
    // without its caller.
    ConsolePrint(error.empty() ? "COM" + std::to_string(port) + ": cannot be opened" : error);
    return -1;
  }
  // The sysop's lines must never reach the caller (inetd gives the door
  // the caller's socket as stderr, a BBS may send stderr down the pipe).
  NoteCallerLine(kit_->PollFd());
  if (kit_->UsesStdio()) {
    NoteCallerLine(STDOUT_FILENO);
    CloseConsole();  // the caller has the terminal now
  }
  return 0;
}

void PosixPlatform::ComClose() {
  if (!kit_) return;
  kit_->FlushOutput();
  kit_->Close();
  kit_.reset();
}

int16_t PosixPlatform::ComCharsWaiting() {
  return kit_ ? kit_->CharsWaiting() : 0;
}
int16_t PosixPlatform::ComReadChar() {
  return kit_ ? kit_->ReadChar() : 0;
}
int16_t PosixPlatform::ComWriteChar(uint8_t byte) {
  return kit_ ? kit_->WriteChar(byte) : 0;
}
void PosixPlatform::ComWriteString(const std::string& bytes) {
  if (kit_) kit_->WriteString(bytes);
}
int16_t PosixPlatform::ComCarrierLost() {
  return kit_ ? kit_->CarrierLost() : 0;
}
void PosixPlatform::ComSetDTR(int16_t on) {
  if (kit_) kit_->SetDTR(on);
}
void PosixPlatform::ComFlushInput() {
  if (kit_) kit_->FlushInput();
}
void PosixPlatform::ComFlushOutput() {
  if (kit_) kit_->FlushOutput();
}
size_t PosixPlatform::ComOutputWaiting() {
  return kit_ ? kit_->OutputWaiting() : 0;
}
size_t PosixPlatform::ComOutputAhead() {
  return kit_ ? kit_->OutputAhead() : Platform::ComOutputAhead();
}

// The output path's wait for a line that holds its output back: the poll
// also watches the console and the console socket, so the sysop's keys and
// his vxsysop are served between two waits.
void PosixPlatform::ComOutputWait(int max_ms) {
  if (!kit_) return;
  PresentNow(false);
  if (HangupRequested()) return;
  std::vector<struct pollfd> fds;
  if (console_.IsOpen()) fds.push_back({console_.InFd(), POLLIN, 0});
  socket_.AddPollFds(fds);
  kit_->WaitOutput(max_ms, fds);
  PumpKeyboard();
  PumpSocket();
}

std::string PosixPlatform::ComCharsetSetting() {
  std::string charset, error;
  CharsetSetting(charset, error);  // a bad value never opened the line
  return charset;
}
void PosixPlatform::ComSetUtf8(bool on) {
  if (kit_) kit_->SetUtf8(on);
  socket_.SetCallerUtf8(on && kit_);
}
void PosixPlatform::ComCallerTerminal(int16_t& columns, int16_t& rows, std::string& name) {
  session_told_ = KitTerminal();
  columns = session_told_.columns;
  rows = session_told_.rows;
  name = session_told_.name;
}

// --- Break handler, random numbers, program end.

void PosixPlatform::IgnoreBreak() {
  IgnoreBreakSignals();
}

namespace {

// splitmix64: spreads one seed over the generator's four words, so that
// no seed (0 included) leaves the state all zero.
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

uint64_t PosixPlatform::NextRandom() {
  uint64_t* s = random_;
  const uint64_t result = std::rotl(s[1] * 5, 7) * 9;
  const uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = std::rotl(s[3], 45);
  return result;
}

void PosixPlatform::SeedRandomState(uint64_t seed) {
  for (uint64_t& word : random_) word = SplitMix(seed);
}

void PosixPlatform::SeedRandom(uint32_t seed) {
  SeedRandomState(seed);
}

void PosixPlatform::SeedRandomFresh() {
  // The clock, the process and eight bytes of the kernel's pool (where it
  // has them at once; the rest still differs from one door to the next).
  uint64_t fresh = 0;
  if (getrandom(&fresh, sizeof fresh, GRND_NONBLOCK) != ssize_t(sizeof fresh)) fresh = 0;
  uint64_t mix = uint64_t(MonotonicNs());
  mix = SplitMix(mix) ^ (uint64_t(getpid()) << 32) ^ uint64_t(time(nullptr));
  SeedRandomState(SplitMix(mix) ^ fresh);
}

double PosixPlatform::Random() {
  // 53 random bits over 2^53: always below 1.
  return double(NextRandom() >> 11) / 9007199254740992.0;
}

void PosixPlatform::EndProgram(int status) {
  Shutdown();
  std::exit(status);
}

// --- Idle wait and the console.

WaitReport PosixPlatform::IdleWait(int max_ms) {
  // Nothing the door wrote waits in the kit while the door waits.
  if (kit_) kit_->FlushOutput();
  PresentNow(true);
  WaitReport seen;
  if (HangupRequested()) return seen;
  // Bytes already taken from the line end the wait at once. A local key
  // that is queued does not: the input round takes its key before it
  // waits, so a round that waits with a key queued (detection's look)
  // waits for the line or the clock.
  if (kit_ && kit_->Buffered()) return seen;

  int64_t now = MonotonicMs();
  int64_t timeout = std::max(max_ms, 0);
  // What only the clock brings out wakes the wait twice a second: a serial
  // line's carrier, a sysop's console socket that has frames to take or to
  // shed, a terminal that still takes an earlier frame.
  if ((kit_ && kit_->CarrierNeedsLooking()) || socket_.Attached() || console_.Busy())
    timeout = std::min<int64_t>(timeout, kPeriodicLookMs);
  int64_t deadline = keys_.Deadline();
  if (deadline >= 0) timeout = std::clamp<int64_t>(deadline - now, 0, timeout);
  // The console's notice gives its row back when its time is up, not at
  // the door's next screen.
  deadline = console_.IsOpen() ? renderer_.NoticeDeadline() : -1;
  if (deadline >= 0) timeout = std::clamp<int64_t>(deadline - now, 0, timeout);

  // One poll over everything the door waits on: the sysop's keyboard, the
  // line (and its room, while output waits for it: the rest leaves the
  // moment the line takes more, not at the next look; a line held by XOFF
  // or CTS reports no room, so nothing spins), the console socket's
  // listener and peers.
  std::vector<struct pollfd> fds;
  const int keyboard = console_.IsOpen() ? int(fds.size()) : -1;
  if (keyboard >= 0) fds.push_back({console_.InFd(), POLLIN, 0});
  const int line_fd = kit_ ? kit_->PollFd() : -1;
  const int line = line_fd >= 0 ? int(fds.size()) : -1;
  if (line >= 0) fds.push_back({line_fd, POLLIN, 0});
  const int out_fd = line >= 0 ? kit_->OutputPollFd() : -1;
  int room = -1;
  if (out_fd >= 0 && out_fd == line_fd) {
    fds[size_t(line)].events |= POLLOUT;
  } else if (out_fd >= 0) {
    room = int(fds.size());
    fds.push_back({out_fd, POLLOUT, 0});
  }
  const size_t socket_first = fds.size();
  socket_.AddPollFds(fds);
  // A signal (hang-up, window size, a continue after a stop) ends the wait
  // early; the round after it then looks everywhere.
  if (::poll(fds.data(), fds.size(), int(timeout)) < 0) return seen;

  ReadKeyboard(keyboard >= 0 ? fds[size_t(keyboard)].revents : 0);
  socket_.Serve(fds.data() + socket_first, fds.size() - socket_first, MonotonicMs());
  seen.local = keys_.HasKey() || socket_.HasKey();
  // A line that is gone is no longer polled; the round sees it lost.
  const short line_events =
      short(line < 0 ? 0 : fds[size_t(line)].revents | (room < 0 ? 0 : fds[size_t(room)].revents));
  seen.line = kit_ && (line < 0 || kit_->Polled(line_events));
  // A window size or a terminal name arrives without a byte for the door:
  // the listing gets it now, and the report tells the session to look.
  const Told told = KitTerminal();
  seen.terminal = !(told == session_told_);
  ListCallerTerminal(told);
  return seen;
}

void PosixPlatform::PresentNow(bool force) {
  int64_t now = MonotonicMs();
  socket_.OfferScreen(now, force);
  if (!console_.IsOpen()) return;
  if (!force && now - last_present_ms_ < kFrameMs) return;
  if (TakeWindowChanged()) {
    int rows, cols;
    console_.Size(rows, cols);
    renderer_.Resize(rows, cols);
    redraw_ = true;
  }
  if (TakeResumed()) redraw_ = true;
  if (console_.Busy()) {
    // The terminal still takes an earlier frame: this one is dropped, and
    // the screen is drawn whole once the terminal has caught up.
    redraw_ = true;
    if (console_.Write({}) == TtyConsole::Written::kGone) {
      DropConsole();
      return;
    }
    if (console_.Busy()) return;
  }
  const VideoRam& v = Video();
  if (!redraw_ && !renderer_.NoticeDue(now) && v.generation == shown_generation_ && v.cursor_row == shown_row_ &&
      v.cursor_col == shown_col_ && v.cursor_visible == shown_visible_) {
    return;
  }
  if (redraw_) renderer_.Invalidate();
  redraw_ = false;
  last_present_ms_ = now;
  shown_generation_ = v.generation;
  shown_row_ = v.cursor_row;
  shown_col_ = v.cursor_col;
  shown_visible_ = v.cursor_visible;
  std::string frame =
      renderer_.Render(v.bytes, v.cursor_row, v.cursor_col, v.cursor_visible, now);
  if (!frame.empty() && console_.Write(frame) == TtyConsole::Written::kGone) DropConsole();
}

void PosixPlatform::ConsoleClear() {
  ResetVideo();
  redraw_ = true;
  PresentNow(true);
}

void PosixPlatform::Remember(const std::string& line) {
  if (console_.IsOpen()) {
    kept_lines_.push_back(line);
  } else {
    PrintForSysop(line);
    std::fflush(stderr);
  }
}

void PosixPlatform::ConsolePrint(const std::string& line) {
  Remember(line);
  if (console_.IsOpen()) {
    PrintOnScreen(line);
    PresentNow(true);
  }
}

void PosixPlatform::PrintOnScreen(const std::string& line) {
  VideoRam& v = Video();
  int row = std::clamp<int>(v.cursor_row, 1, VideoRam::kRows);
  int col = std::clamp<int>(v.cursor_col, 1, VideoRam::kColumns);
  auto new_line = [&] {
    col = 1;
    if (++row > VideoRam::kRows) {
      BiosScrollUp(0, 0, VideoRam::kRows - 1, VideoRam::kColumns - 1, 1, 7);
      row = VideoRam::kRows;
    }
  };
  for (char c : line) {
    PutCell(row, col, uint8_t(c), 7);
    if (++col > VideoRam::kColumns) new_line();
  }
  new_line();
  v.cursor_row = int16_t(row);
  v.cursor_col = int16_t(col);
}

}  // namespace vantra
