// Tones recorded to a WAV file (VANTRA_WAV): a valid header at every
// moment, the square wave's pitch and the tones' lengths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "file_helpers.h"
#include "platform/sound/audio.h"

namespace vantra {
namespace {

uint32_t Le32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
         uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}
uint16_t Le16(const std::string& s, size_t at) {
  return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}
int16_t Sample(const std::string& s, size_t i) {
  return int16_t(Le16(s, 44 + i * 2));
}

// Rising edges among samples [from, to).
int RisingEdges(const std::string& wav, size_t from, size_t to) {
  int edges = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if (Sample(wav, i - 1) <= 0 && Sample(wav, i) > 0) ++edges;
  }
  return edges;
}

TEST(SpeakerWav, RecordsSquareWavesWithAValidHeaderAfterEachTone) {
  char dir[] = "/tmp/vantra-wav-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/tones.wav";
  setenv("VANTRA_WAV", path.c_str(), 1);
  {
    int rings = 0;
    Speaker speaker([&] { ++rings; });
    speaker.Tone(440, 100, false);  // recorded though nobody listens
    // Readable before the speaker is closed, as after a kill.
    std::string wav = test::Slurp(path);
    ASSERT_EQ(wav.size(), 44u + 4410 * 2);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le16(wav, 20), 1);  // PCM
    EXPECT_EQ(Le16(wav, 22), 1);  // mono
    EXPECT_EQ(Le32(wav, 24), 44100u);
    EXPECT_EQ(Le16(wav, 34), 16);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(Le32(wav, 40), 4410u * 2);

    speaker.Tone(0, 50, false);  // a rest
    speaker.Tone(3150, 10, true);  // the bell, recorded rather than rung
    speaker.Close();
    EXPECT_EQ(rings, 0);
  }
  unsetenv("VANTRA_WAV");
  std::string wav = test::Slurp(path);
  ASSERT_EQ(Le32(wav, 40), (4410u + 2205u + 441u) * 2);
  ASSERT_EQ(Le32(wav, 4), wav.size() - 8);
  // 440 Hz for 0.1 s: 44 periods (the first edge is the tone's start).
  EXPECT_NEAR(RisingEdges(wav, 0, 4410), 44, 1);
  for (size_t i = 4410; i < 4410 + 2205; ++i) ASSERT_EQ(Sample(wav, i), 0) << i;
  EXPECT_NEAR(RisingEdges(wav, 4410 + 2205, 4410 + 2205 + 441), 31, 1);
  std::remove(path.c_str());
  rmdir(dir);
}

TEST(SpeakerWav, UnwritablePathFallsBackAndSaysWhy) {
  setenv("VANTRA_WAV", "/nonexistent-dir/x.wav", 1);
  setenv("VANTRA_AUDIO", "off", 1);
  int rings = 0;
  Speaker speaker([&] { ++rings; });
  speaker.Tone(3150, 1.3 * 1000 / 18.2, true);  // the bell rings the terminal instead
  speaker.Close();
  unsetenv("VANTRA_WAV");
  unsetenv("VANTRA_AUDIO");
  EXPECT_EQ(rings, 1);
  EXPECT_NE(speaker.Problem().find("/nonexistent-dir/x.wav"), std::string::npos);
}

}  // namespace
}  // namespace vantra
