// The speaker's sound device: reached through the sound helper, started
// only for a tone that needs the device; the door never maps the sound
// library; a helper that is missing, has no device, dies or talks nonsense
// means silence. The helper's real path (vxsound, the sound library, a
// device) is played into a file through ALSA's file plugin.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/rounding.h"
#include "platform/sound/audio.h"
#include "platform/sound/sound_helper.h"

namespace vantra {
namespace {

bool SoundLibraryMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libasound") != std::string::npos) return true;
  }
  return false;
}

std::string TempDir() {
  char name[] = "/tmp/vantra-speaker-XXXXXX";
  return std::string(mkdtemp(name)) + "/";
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// A helper of the test's own: a shell script.
std::string Script(const std::string& dir, const std::string& name, const std::string& body) {
  std::string path = dir + name;
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
  return path;
}

class SpeakerEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VANTRA_WAV");
    unsetenv("VANTRA_AUDIO");
    unsetenv("VANTRA_SOUND_HELPER");
    dir_ = TempDir();
  }
  void TearDown() override {
    unsetenv("VANTRA_AUDIO");
    unsetenv("VANTRA_SOUND_HELPER");
    if (home_) setenv("HOME", home_->c_str(), 1);
    std::system(("rm -rf " + dir_).c_str());
  }
  void SetHome(const std::string& home) {
    if (const char* h = std::getenv("HOME")) home_ = h;
    setenv("HOME", home.c_str(), 1);
  }
  std::string dir_;
  std::optional<std::string> home_;
};

TEST_F(SpeakerEnv, NoHelperUntilATonePlaysOnTheDevice) {
  std::string marker = dir_ + "started";
  setenv("VANTRA_SOUND_HELPER", Script(dir_, "helper", "touch " + marker + "\n").c_str(), 1);
  {
    Speaker speaker([] {});
    speaker.Tone(440, 5, /*listening=*/false);
    EXPECT_FALSE(speaker.Heard(false));
  }
  EXPECT_NE(access(marker.c_str(), F_OK), 0) << "started for a tone nobody hears";
  setenv("VANTRA_AUDIO", "off", 1);
  {
    int bells = 0;
    Speaker speaker([&] { ++bells; });
    speaker.Tone(3150, 71, /*listening=*/true);
    EXPECT_EQ(bells, 1);
  }
  EXPECT_NE(access(marker.c_str(), F_OK), 0) << "started with VANTRA_AUDIO=off";
  unsetenv("VANTRA_AUDIO");
  {
    int bells = 0;
    Speaker speaker([&] { ++bells; });
    speaker.Tone(3150, 71, /*listening=*/true);
    EXPECT_EQ(bells, 1) << "a helper without a device: the bell instead";
  }
  EXPECT_EQ(access(marker.c_str(), F_OK), 0) << "not started for a tone somebody hears";
  EXPECT_FALSE(SoundLibraryMapped());
}

// The helper gets the socket and nothing else of the door's: not a line
// the BBS handed over without close-on-exec, not the door's files.
TEST_F(SpeakerEnv, TheHelperInheritsNoDescriptorOfTheDoor) {
  int handed[2];
  ASSERT_EQ(pipe(handed), 0);  // as a DOOR32.SYS line comes: inheritable
  std::string list = dir_ + "fds";
  setenv("VANTRA_SOUND_HELPER",
         Script(dir_, "helper", "ls /proc/$$/fd >" + list + "; head -c 4 >/dev/null; printf N\n").c_str(), 1);
  {
    Speaker speaker([] {});
    speaker.Tone(440, 5, /*listening=*/true);
  }
  close(handed[0]);
  close(handed[1]);
  std::string fds = Slurp(list);
  ASSERT_NE(fds, "") << "the helper did not run";
  for (int fd : handed) {
    EXPECT_EQ(("\n" + fds).find("\n" + std::to_string(fd) + "\n"), std::string::npos)
        << "descriptor " << fd << " reached the helper:\n" << fds;
  }
}

// Whatever the helper does wrong, the tones end in silence, each at once
// or within its deadline, and nothing is left running.
TEST_F(SpeakerEnv, ABrokenHelperMeansSilence) {
  struct Case {
    const char* what;
    std::string helper;
  } cases[] = {
      {"missing", dir_ + "no-such-helper"},
      {"not a program", dir_},
      {"exits at once", "/bin/true"},
      {"no device", Script(dir_, "no-device", "head -c 4 >/dev/null; printf N\n")},
      {"a wrong answer", Script(dir_, "wrong", "head -c 4 >/dev/null; printf X\n")},
      {"dies at the first tone",
       Script(dir_, "dies", "head -c 4 >/dev/null; printf Y; head -c 8 >/dev/null\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("VANTRA_SOUND_HELPER", c.helper.c_str(), 1);
    Speaker speaker([] {});
    for (int i = 0; i < 3; ++i) speaker.Tone(440, 20, /*listening=*/true);
    EXPECT_FALSE(speaker.Heard(true));
    speaker.Close();
    EXPECT_EQ(speaker.Problem(), "");
  }
}

// The real helper beside the test program, the real sound library and a
// device that writes what it plays into a file.
TEST_F(SpeakerEnv, TonesPlayThroughTheHelperAndTheSoundLibrary) {
  void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!lib) GTEST_SKIP() << "no sound library on this machine (Debian: libasound2)";
  dlclose(lib);
  EXPECT_NE(FindSoundHelper(), "") << "vxsound is built beside the tests";
  std::string raw = dir_ + "played.raw";
  std::ofstream(dir_ + ".asoundrc") << "pcm.!default { type file slave.pcm \"null\" file \"" << raw
                                    << "\" format \"raw\" }\n";
  SetHome(dir_);
  {
    Speaker speaker([] {});
    ASSERT_TRUE(speaker.Heard(true));
    speaker.Tone(440, 30, true);
    speaker.Tone(0, 10, true);
    speaker.Tone(1000, 20, true);
    speaker.Close();
  }
  EXPECT_FALSE(SoundLibraryMapped()) << "the door loaded the sound library itself";
  std::vector<int16_t> want, part;
  for (auto [freq, ms] : {std::pair{440, 30}, {0, 10}, {1000, 20}}) {
    SquareWave(freq, size_t(RoundHalfAway(ms * Speaker::kSampleRate / 1000.0)), part);
    want.insert(want.end(), part.begin(), part.end());
  }
  std::string got = Slurp(raw);
  ASSERT_EQ(got.size(), want.size() * 2);
  EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size()), 0);
}

// The helper's side over a socket pair, with a device that keeps what it
// is given.
struct Recorder : SoundDevice {
  bool can_open = true;
  int rate = 0;
  bool closed = false;
  std::vector<int16_t> played;
  bool Open(int sample_rate) override {
    rate = sample_rate;
    return can_open;
  }
  void Write(const int16_t* s, size_t n) override { played.insert(played.end(), s, s + n); }
  void Close() override { closed = true; }
};

struct Pair {
  int door, helper;
  Pair() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    door = fds[0];
    helper = fds[1];
  }
  ~Pair() {
    close(door);
    close(helper);
  }
  template <class T>
  void Send(const T& v) {
    ASSERT_EQ(write(door, &v, sizeof v), ssize_t(sizeof v));
  }
  // The helper's end as the helper's exit leaves it: closed for writing.
  int Serve(SoundDevice& device) {
    int status = ServeTones(helper, device);
    shutdown(helper, SHUT_WR);
    return status;
  }
  std::string Answers() {
    shutdown(door, SHUT_WR);
    std::string got;
    char buf[64];
    ssize_t n;
    while ((n = read(door, buf, sizeof buf)) > 0) got.append(buf, size_t(n));
    return got;
  }
};

TEST(ServeTones, PlaysEachToneAndAnswersWhenTaken) {
  Pair pair;
  Recorder device;
  int status = -1;
  std::thread helper([&] { status = pair.Serve(device); });
  pair.Send(uint32_t(44100));
  struct { int32_t f; uint32_t n; } tones[] = {{440, 300}, {0, 50}, {20000, 7}};
  for (auto t : tones) pair.Send(t);
  EXPECT_EQ(pair.Answers(), "YKKK");
  helper.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(device.rate, 44100);
  EXPECT_TRUE(device.closed);
  std::vector<int16_t> want, part;
  for (auto t : tones) {
    SquareWave(t.f, t.n, part);
    want.insert(want.end(), part.begin(), part.end());
  }
  EXPECT_EQ(device.played, want);
}

TEST(ServeTones, NoDeviceOrNonsenseEndsTheHelper) {
  {
    Pair pair;
    Recorder device;
    device.can_open = false;
    pair.Send(uint32_t(44100));
    EXPECT_EQ(pair.Serve(device), 0);
    EXPECT_EQ(pair.Answers(), "N");
  }
  {
    Pair pair;
    Recorder device;
    pair.Send(uint32_t(7));  // no sample rate a door uses
    EXPECT_EQ(pair.Serve(device), 2);
    EXPECT_EQ(device.rate, 0) << "opened the device for it";
  }
  {
    Pair pair;
    Recorder device;
    pair.Send(uint32_t(44100));
    struct { int32_t f; uint32_t n; } tone{440, 0xFFFFFFFFu};  // hours of sound
    pair.Send(tone);
    EXPECT_EQ(pair.Serve(device), 2);
    EXPECT_TRUE(device.played.empty());
    EXPECT_TRUE(device.closed);
  }
}

}  // namespace
}  // namespace vantra
