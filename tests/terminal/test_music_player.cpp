// The music-string player: pitches and lengths of the PC music notation.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "platform/scripted.h"
#include "terminal/music_player.h"

namespace vantra {
namespace {

std::vector<int> Pitches(const std::string& music) {
  std::vector<int> f;
  for (const Note& n : ParseMusic(music)) f.push_back(n.freq_hz);
  return f;
}

std::vector<double> Lengths(const std::string& music) {
  std::vector<double> ms;
  for (const Note& n : ParseMusic(music)) ms.push_back(n.milliseconds);
  return ms;
}

double Total(const std::string& music) {
  double t = 0;
  for (const Note& n : ParseMusic(music)) t += n.milliseconds;
  return t;
}

struct PitchCase {
  const char* music;
  std::vector<int> hz;
};

TEST(MusicPlayer, PitchesFollowEqualTemperamentWithA2At440) {
  const std::vector<PitchCase> cases = {
      {"ML O2 A", {440}},
      {"MLO2CDEFGAB", {262, 294, 330, 349, 392, 440, 494}},
      {"MLO2A#A+B-", {466, 466, 466}},
      {"MLO2C-", {247}},  // the B below
      {"MLO2A>A<<A", {440, 880, 220}},
      {"MLO6>A O0<A", {7040, 110}},  // < and > stop at the ends
      {"MLO9A", {7040}},             // clamped to O6
      {"MLN34N1N84", {440, 65, 7902}},
      {"MLA", {1760}},  // O4 by default
      {"ml o2 a", {440}},
  };
  for (const PitchCase& c : cases) EXPECT_EQ(Pitches(c.music), c.hz) << c.music;
}

struct LengthCase {
  const char* music;
  std::vector<double> ms;
};

TEST(MusicPlayer, LengthsFollowTempoDotsAndMusicMode) {
  const std::vector<LengthCase> cases = {
      {"T120L4O2A", {437.5, 62.5}},  // MN: 7/8 sounds, 1/8 silent
      {"MLA", {500}},
      {"MSA", {375, 125}},
      {"MLA8A2A1A16", {250, 1000, 2000, 125}},
      {"MLL8A", {250}},
      {"MLA4.A4..", {750, 1125}},
      {"MLT60A", {1000}},
      {"MLT240A", {250}},
      {"P4P8.", {500, 375}},
      {"MLN0", {500}},  // N0 is a rest of the current length
      {"MLN34.", {750}},
  };
  for (const LengthCase& c : cases) {
    std::vector<double> got = Lengths(c.music);
    ASSERT_EQ(got.size(), c.ms.size()) << c.music;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.ms[i], 1e-9) << c.music;
  }
  EXPECT_EQ(ParseMusic("P4")[0].freq_hz, 0);
  EXPECT_EQ(ParseMusic("MLN0")[0].freq_hz, 0);
}

TEST(MusicPlayer, PlayedThroughTheSpeakerAtTheGivenTempo) {
  ScriptedPlatform sp;
  InstallPlatform(&sp);
  PlayMusicString("MFT120L4O2AB8");
  ASSERT_EQ(sp.Tones().size(), 4u);
  EXPECT_EQ(sp.Tones()[0].freq_hz, 440);
  EXPECT_DOUBLE_EQ(sp.Tones()[0].milliseconds, 437.5);
  EXPECT_EQ(sp.Tones()[1].freq_hz, 0);
  EXPECT_DOUBLE_EQ(sp.Tones()[1].milliseconds, 62.5);
  EXPECT_EQ(sp.Tones()[2].freq_hz, 494);
  EXPECT_DOUBLE_EQ(sp.Tones()[2].milliseconds, 218.75);
  InstallPlatform(nullptr);
}

TEST(MusicPlayer, InvalidNotationPlaysWhatItCan) {
  const std::vector<LengthCase> cases = {
      {"MLZZ?!A", {500}},             // garbage skipped
      {"MLT9999A", {60000.0 / 255}},  // tempo clamped to 255
      {"MLT1A", {60000.0 / 32}},      // and to 32
      {"MLL0A", {500}},               // L0 ignored
      {"MLL99A", {31.25}},            // lengths stop at 64
      {"MLA0", {500}},                // a 0 length is the default one
      {"MLN85A", {500}},              // N above 84 ignored
      {"MLXA$;A", {500}},             // X and its variable skipped
      {"MLO=I;A", {500}},             // so is a variable value
      {"MLX", {}},
      {"ML#-.<>", {}},
      {"MLT", {}},
      {"", {}},
  };
  for (const LengthCase& c : cases) {
    std::vector<double> got = Lengths(c.music);
    ASSERT_EQ(got.size(), c.ms.size()) << c.music;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.ms[i], 1e-9) << c.music;
  }
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += char(b);
  ParseMusic(bytes);  // every byte: no crash, no hang
}

TEST(MusicPlayer, NoTuneLastsAbsurdlyLong) {
  EXPECT_DOUBLE_EQ(Total("MLT32L1A"), 7500);
  EXPECT_DOUBLE_EQ(Total("MLT32L1A......................."), 10000);  // one note: 10 s
  std::string long_tune = "MLT32L1";
  for (int i = 0; i < 200; ++i) long_tune += "A";
  EXPECT_DOUBLE_EQ(Total(long_tune), 5 * 60 * 1000);  // the tune: 5 min
}

}  // namespace
}  // namespace vantra
