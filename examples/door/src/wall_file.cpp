// The wall's data file (see wall_file.h).
#include "wall_file.h"

#include <sys/file.h>

#include <cerrno>
#include <filesystem>

#include "platform/system/file_system.h"

namespace wall {

namespace {

// The door's text is CP437: 0x80-0x9F are letters there, not C1 controls,
// and a UTF-8 caller gets them translated by the line.
bool IsControl(unsigned char c) { return c < 32 || c == 127; }

// Empty fields are kept: n tabs always give n + 1 fields, and an empty line gives one. ParseWall
// relies on this to count exactly three.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '\t') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The size is tested first, so the indexing stays inside the string.
bool IsTime(const std::string& t) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return t.size() == 5 && digit(t[0]) && digit(t[1]) && t[2] == ':' && digit(t[3]) &&
         digit(t[4]);
}

// Used on reading as well as writing, so lines put in the file by other means are cleaned before
// they are shown.
WallEntry Cleaned(const WallEntry& e) {
  return {CleanText(e.time, 5), CleanText(e.name, kNameLength),
          CleanText(e.message, kMessageLength)};
}

// Holds an exclusive lock on a file beside the wall for as long as it lives.
class WallLock {
 public:
  // The lock has its own file because the wall file is replaced on each write, and a lock on the
  // old one would not hold off a node opening the new one.
  explicit WallLock(const std::string& path)
      : fd_(vantra::FsOpen(path + ".lck", vantra::FileMode::kReadWriteCreate, false)) {
    if (fd_ < 0) {
      error_ = "cannot open " + path + ".lck: " + vantra::FsLastError();
      return;
    }
    // Waits until the other node lets go; a signal can interrupt the wait, which then starts
    // again.
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~WallLock() { vantra::FsClose(fd_); }  // closing releases the lock
  // Why there is no lock; "" when it is held.
  const std::string& Error() const { return error_; }
  // A copy would close the same descriptor a second time.
  WallLock(const WallLock&) = delete;
  WallLock& operator=(const WallLock&) = delete;

 private:
  int fd_;
  std::string error_;
};

// The wall's entries; false with `error` when something other than a wall
// or nothing stands at `path`.
bool ReadWall(const std::string& path, std::vector<WallEntry>& entries, std::string& error) {
  entries.clear();
  std::string data;
  if (vantra::FsReadWhole(path, data, kDataFileMax, false)) {
    entries = ParseWall(data);
    return true;
  }
  // symlink_status looks at the link itself, so a link to nothing counts as existing and is
  // refused. Only a path with nothing there reads as an empty wall, which lets the first entry
  // create the file.
  std::error_code ignored;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) return true;
  error = path + ": " + vantra::FsLastError();
  return false;
}

}  // namespace

std::string CleanText(const std::string& text, size_t max_length) {
  std::string out;
  for (char c : text) {
    if (!IsControl(static_cast<unsigned char>(c))) out += c;
  }
  // Trimming comes after the control bytes are gone, as they may have hidden blanks. The cut can
  // leave a new blank at the end, hence the second trim: "  ab cd" cut to 3 gives "ab ", then
  // "ab".
  size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  out = out.substr(first, max_length);
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

std::vector<WallEntry> ParseWall(const std::string& data) {
  std::vector<WallEntry> entries;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    // A last line without its newline still counts.
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f = SplitTabs(line);
    if (f.size() != 3 || !IsTime(f[0])) continue;
    WallEntry e = Cleaned({f[0], f[1], f[2]});
    if (e.message.empty()) continue;
    entries.push_back(e);
  }
  // Drops from the front, where the oldest are: of 12 entries the first 2 go.
  if (entries.size() > kWallSize) entries.erase(entries.begin(), entries.end() - kWallSize);
  return entries;
}

std::string FormatWall(const std::vector<WallEntry>& entries) {
  std::string out;
  for (const WallEntry& raw : entries) {
    WallEntry e = Cleaned(raw);
    out += e.time + "\t" + e.name + "\t" + e.message + "\n";
  }
  return out;
}

// Takes no lock, since AddToWall replaces the file whole. The error is dropped and the wall shows
// as empty.
std::vector<WallEntry> LoadWall(const std::string& path) {
  std::vector<WallEntry> entries;
  std::string error;
  ReadWall(path, entries, error);
  return entries;
}

bool AddToWall(const std::string& path, const WallEntry& entry, std::string& error) {
  WallEntry e = Cleaned(entry);
  if (e.message.empty() || !IsTime(e.time)) {
    error = "nothing to write";
    return false;
  }
  // Must come before the read and last until the replace is done; otherwise two nodes could start
  // from the same list and the later write would lose the other's entry.
  WallLock lock(path);
  if (!lock.Error().empty()) {
    error = lock.Error();
    return false;
  }
  std::vector<WallEntry> entries;
  // Stopping here keeps a file that could not be read from being replaced by a wall of one entry.
  if (!ReadWall(path, entries, error)) return false;
  entries.push_back(e);
  if (entries.size() > kWallSize) entries.erase(entries.begin(), entries.end() - kWallSize);
  return vantra::FsReplaceFile(path, FormatWall(entries), error);
}

}  // namespace wall
