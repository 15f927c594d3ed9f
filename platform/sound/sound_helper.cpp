// The door's end and the helper's end of the sound helper's socket pair.
// The door waits for every answer with a deadline (the tone's own length
// and a few seconds more), so a helper that hangs costs a door at most
// that once; it is killed and the door goes on in silence.
#include "platform/sound/sound_helper.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/system/file_system.h"
#include "platform/system/monotonic.h"

extern char** environ;

namespace vantra {

namespace {

constexpr char kDeviceOpen = 'Y';
constexpr char kNoDevice = 'N';
constexpr char kTaken = 'K';
// Opening a device can take a sound server a while to answer.
constexpr int64_t kAnswerMs = 3000;
// A tone's answer comes about when it has played; this much later the
// helper is taken for hung.
constexpr int64_t kLateMs = 3000;
// What no tone needs: Speaker caps a tone at a minute.
constexpr int kMaxToneSeconds = 61;
constexpr int16_t kAmplitude = 8000;

struct ToneRecord {
  int32_t freq_hz;
  uint32_t samples;
};

bool WriteAll(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

// Reads exactly n bytes; false at the end of the stream or an error.
bool ReadAll(int fd, void* data, size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    ssize_t r = ::read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= size_t(r);
  }
  return true;
}

// One byte within the deadline; false on the end of the stream, an error
// or the deadline.
bool ReceiveByte(int fd, char& byte, int64_t within_ms) {
  const int64_t deadline = MonotonicMs() + within_ms;
  for (;;) {
    int64_t left = deadline - MonotonicMs();
    if (left < 0) return false;
    pollfd p{fd, POLLIN, 0};
    int rc = ::poll(&p, 1, int(left));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return false;
    ssize_t r = ::read(fd, &byte, 1);
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return r == 1;
  }
}

void Reap(pid_t pid) {
  int status;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void SquareWave(int freq_hz, size_t count, std::vector<int16_t>& out, int sample_rate) {
  out.assign(count, 0);
  if (freq_hz <= 0 || freq_hz >= sample_rate / 2) return;
  double step = double(freq_hz) / sample_rate;
  double phase = 0;
  for (size_t i = 0; i < count; ++i) {
    out[i] = phase < 0.5 ? kAmplitude : int16_t(-kAmplitude);
    phase += step;
    if (phase >= 1) phase -= 1;
  }
}

std::string FindSoundHelper() {
  auto runnable = [](const std::string& path) { return ::access(path.c_str(), X_OK) == 0; };
  // A setting that names no program means silence, not a search elsewhere.
  const char* set = std::getenv("VANTRA_SOUND_HELPER");
  if (set && *set) return runnable(set) ? set : "";
  std::string dir = ProgramDirectory();
  if (!dir.empty() && runnable(dir + "vxsound")) return dir + "vxsound";
#ifdef VANTRA_SOUND_HELPER_INSTALLED
  if (runnable(VANTRA_SOUND_HELPER_INSTALLED)) return VANTRA_SOUND_HELPER_INSTALLED;
#endif
  return "";
}

bool HelperOutput::Open(int sample_rate) {
  if (fd_ >= 0) return true;
  const std::string path = FindSoundHelper();
  if (path.empty()) return false;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;

  // The helper gets its end as standard input and output (dup2 drops the
  // close-on-exec flag), nothing on standard error (the sysop's screen),
  // the default signals and its own process group: a break typed on the
  // door's terminal is the door's, and the helper ends with the door's end
  // of the pair.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, pair[1], 0);
  posix_spawn_file_actions_adddup2(&files, pair[1], 1);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  // Nothing else of the door's: a line handed over by the BBS is
  // inheritable, and a helper holding it would keep the caller connected.
  posix_spawn_file_actions_addclosefrom_np(&files, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                      POSIX_SPAWN_SETPGROUP);
  std::string arg0 = path;
  char* argv[] = {arg0.data(), nullptr};
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, path.c_str(), &files, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  ::close(pair[1]);
  if (rc != 0) {
    ::close(pair[0]);
    return false;
  }
  fd_ = pair[0];
  pid_ = pid;
  rate_ = sample_rate;
  uint32_t rate = uint32_t(sample_rate);
  char answer = 0;
  if (!WriteAll(fd_, &rate, sizeof rate) || !ReceiveByte(fd_, answer, kAnswerMs) ||
      answer != kDeviceOpen) {
    Abandon();
    return false;
  }
  return true;
}

bool HelperOutput::Play(int freq_hz, uint32_t samples) {
  if (fd_ < 0) return false;
  ToneRecord tone{freq_hz, samples};
  char answer = 0;
  const int64_t within = int64_t(samples) * 1000 / rate_ + kLateMs;
  if (!WriteAll(fd_, &tone, sizeof tone) || !ReceiveByte(fd_, answer, within) ||
      answer != kTaken) {
    Abandon();
    return false;
  }
  return true;
}

void HelperOutput::Close() {
  if (fd_ < 0) return;
  // The helper drains the device when it reads the end, then exits.
  ::shutdown(fd_, SHUT_WR);
  char byte;
  while (ReceiveByte(fd_, byte, kAnswerMs)) {
  }
  ::close(fd_);
  fd_ = -1;
  if (pid_ > 0) {
    // Gone by now unless it hangs; a hung helper is not waited for.
    int status;
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      Reap(pid_);
    }
  }
  pid_ = -1;
}

void HelperOutput::Abandon() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    Reap(pid_);
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pid_ = -1;
}

int ServeTones(int fd, SoundDevice& device) {
  uint32_t rate = 0;
  if (!ReadAll(fd, &rate, sizeof rate)) return 0;
  if (rate < 8000 || rate > 192000) return 2;
  if (!device.Open(int(rate))) {
    WriteAll(fd, &kNoDevice, 1);
    return 0;
  }
  if (!WriteAll(fd, &kDeviceOpen, 1)) {
    device.Close();
    return 0;
  }
  int status = 0;
  std::vector<int16_t> samples;
  ToneRecord tone;
  while (ReadAll(fd, &tone, sizeof tone)) {
    if (tone.samples > uint64_t(rate) * kMaxToneSeconds) {
      status = 2;  // not a door talking
      break;
    }
    SquareWave(tone.freq_hz, tone.samples, samples, int(rate));
    device.Write(samples.data(), samples.size());
    if (!WriteAll(fd, &kTaken, 1)) break;
  }
  device.Close();
  return status;
}

}  // namespace vantra
