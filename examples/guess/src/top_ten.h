// The guessing game's top ten: the ten best games of every caller of every
// node, in one file the nodes share.
//
// One entry per line, "<tries><TAB><name>", best first; fewer tries is
// better, and of two equal games the older stays in front. A name is
// cleaned before it is stored (no control bytes, no tabs, at most
// kNameLength bytes), so no caller can break a line or send codes to the
// next caller's screen. Lines of another shape are skipped when read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace guess {

constexpr size_t kTopTen = 10;
constexpr size_t kNameLength = 30;
// A top-ten file longer than this is not read: it is not one of ours.
constexpr size_t kLargestFile = 4096;

struct Score {
  int tries = 0;
  std::string name;
  bool operator==(const Score&) const = default;
};

std::string CleanName(const std::string& name);
std::vector<Score> ParseTopTen(const std::string& data);
std::string FormatTopTen(const std::vector<Score>& scores);

// The top ten stored at `path` into `scores`. True when it was read, and
// when there is none yet: no file, or a symbolic link (never read through;
// the next game replaces the link, not its target). False with `error`
// when a file is there that cannot be read: larger than kLargestFile, no
// regular file, no permission, an I/O error.
bool ReadTopTen(const std::string& path, std::vector<Score>& scores, std::string& error);
// The same for showing the list: empty when there is none or it cannot be
// read.
std::vector<Score> LoadTopTen(const std::string& path);

// Adds a game and keeps the best ten. Nodes may finish a game at the same
// moment: the read and the rewrite happen under an exclusive flock on
// "<path>.lck", and the new file is written beside the old one and renamed
// over it, so a reader sees the old list or the new one, never half of one.
// Neither the file nor the lock is followed through a symbolic link. False
// with `error` when it could not be stored; the old file is then unchanged.
// A file there that ReadTopTen cannot read is not replaced either.
// `place` is the new game's place from 1, 0 when it did not make the list.
bool AddToTopTen(const std::string& path, const Score& score, int& place, std::string& error);

}  // namespace guess
