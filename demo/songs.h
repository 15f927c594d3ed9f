// The music demo's songs: five public-domain tunes in the ANSI music
// language.
#pragma once

#include <string>
#include <vector>

namespace vantra {

// Titles as the song list is built: element 0 empty, 1 to 5 the titles
// (at most 18 characters, the width of the list).
std::vector<std::string> SongTitles();
// The tune of song n (1 to 5); "" for any other n.
std::string SongTune(int n);

}  // namespace vantra
