// The music demo's songs. All are old enough to be free for anyone: a
// condensed Ode to Joy, Yankee Doodle, Greensleeves, Amazing Grace (the New
// Britain tune) and Camptown Races. Each picks sixteenths and the second
// octave first, then climbs with ">" where the melody needs it.
#include "demo/songs.h"

namespace vantra {

namespace {

struct Song {
  const char* title;
  const char* tune;
};

constexpr Song kSongs[] = {
    {"Ode to Joy", "T125L16O2>E8E8F8G8G8F8E8D8C8C8D8E8E8.D16D4<G8>C8D8E8D8.C16C4"},
    {"Yankee Doodle", "L16O2>F8F8G8A8F8A8G8<C8>F4E4F8F8G8A8B-8A8G8F8E8C8D8E8F4.F8"},
    {"Greensleeves",
     "T75L16O2A8>C4D8E8.F16E8D4<B8G8.A16B8>C4<A8A8.G#16A8B4G#8E4>C8<B8A8G#8.F#16G#8A4"},
    {"Amazing Grace", "T65L16O2C8F4A16F16A4G8F4D8C4C8F4A16F16A4G8>C4.<A8>C8<A8F4C8D8C4."},
    {"Camptown Races", "L16O2>G8G8E8G8A8G8E4E8D4.E8D4.G8G8E8G8A8G8E4D8.D16E8D8C4<G8>C4"},
};
constexpr int kSongCount = int(sizeof kSongs / sizeof kSongs[0]);

}  // namespace

std::vector<std::string> SongTitles() {
  std::vector<std::string> titles{""};
  for (const Song& s : kSongs) titles.push_back(s.title);
  return titles;
}

std::string SongTune(int n) {
  if (n < 1 || n > kSongCount) return "";
  return kSongs[n - 1].tune;
}

}  // namespace vantra
