// The speaker's sound library is loaded only for a tone that needs the
// device: a door that plays nothing, plays to nobody, or has the device
// turned off maps none of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/sound/audio.h"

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

TEST(SpeakerDevice, NoSoundLibraryUntilATonePlaysOnTheDevice) {
  unsetenv("VANTRA_WAV");
  EXPECT_FALSE(SoundLibraryMapped()) << "mapped at start";
  {
    Speaker speaker([] {});
    speaker.Tone(440, 5, /*listening=*/false);
    EXPECT_FALSE(speaker.Heard(false));
    EXPECT_FALSE(SoundLibraryMapped()) << "mapped for a tone nobody hears";
  }
  setenv("VANTRA_AUDIO", "off", 1);
  {
    int bells = 0;
    Speaker speaker([&] { ++bells; });
    speaker.Tone(3150, 71, /*listening=*/true);
    EXPECT_EQ(bells, 1);
    EXPECT_FALSE(SoundLibraryMapped()) << "mapped with VANTRA_AUDIO=off";
  }
  unsetenv("VANTRA_AUDIO");
}

}  // namespace
}  // namespace vantra
