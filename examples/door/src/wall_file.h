// The wall's data file: the last callers' one-line messages.
//
// One entry per line, "HH:MM<TAB>name<TAB>message", newest last, at most
// kWallSize lines. Everything that goes in is cleaned first (no control
// bytes, bounded length), so a caller's text can never break a line, add a
// field or carry a terminal sequence to the next caller's screen. Lines
// that do not have this shape are skipped when the file is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wall {

constexpr size_t kWallSize = 10;    // entries kept and shown
constexpr size_t kNameLength = 20;  // columns of a caller's name
constexpr size_t kMessageLength = 44;
// Ten entries are well under a kilobyte; a data file larger than this was
// not written by the wall and is neither read nor replaced.
constexpr int64_t kDataFileMax = 65536;

struct WallEntry {
  std::string time;  // "HH:MM"
  std::string name;
  std::string message;
};

// `text` without control bytes (0..31 and 127), blanks at both ends
// removed, cut to `max_length` bytes. Every other byte is a CP437 letter or
// graphic and stays, 0x80..0x9F (Ç ü é ... ¢ £ ¥ ƒ) included: the door
// writes CP437, and for a UTF-8 caller the line translates them, so they
// never reach a terminal as C1 controls.
std::string CleanText(const std::string& text, size_t max_length);

// The entries of a data file's contents, oldest first; at most the last
// kWallSize of them.
std::vector<WallEntry> ParseWall(const std::string& data);
std::string FormatWall(const std::vector<WallEntry>& entries);

// The wall as stored at `path`; empty when there is no file yet, or when
// what stands there is no regular file of at most kDataFileMax bytes (a
// link, which is never followed, included).
std::vector<WallEntry> LoadWall(const std::string& path);

// Adds an entry (cleaned) and keeps the last kWallSize. Other nodes of the
// BBS may write at the same time: the read and the rewrite happen under a
// lock on "<path>.lck", and the rewrite replaces the file whole. The data
// and lock files are regular files opened without following a link: the
// folder may be writable by others. False with `error` when it could not be
// written; the old file is then unchanged.
bool AddToWall(const std::string& path, const WallEntry& entry, std::string& error);

}  // namespace wall
