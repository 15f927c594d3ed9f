// The top-ten file (see top_ten.h): flock, O_NOFOLLOW, temporary + rename;
// a file there that cannot be read is never replaced.
#include "top_ten.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace guess {

namespace {

// Reads errno, so it has to be called right after the call that failed, before another one can
// overwrite it.
std::string Why(const std::string& what) { return what + ": " + std::strerror(errno); }

// An exclusive lock on "<path>.lck" for as long as it lives.
class Lock {
 public:
  // The lock sits on a file of its own because Replace renames a new file over the data file: a
  // lock on the data file would stay with the old one, and the next node would lock the new one at
  // the same time.
  explicit Lock(const std::string& path)
      : fd_(open((path + ".lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644)) {
    if (fd_ < 0) return;
    // Waits until the other node lets go. A signal only restarts the wait; another error leaves
    // fd_ at -1, which Held reports.
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~Lock() {
    if (fd_ >= 0) close(fd_);  // closing lets the lock go
  }
  // A copy would close the same descriptor twice and release the lock while the other object still
  // counts on it.
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// What reading the file found.
enum class Read { kRead, kNone, kUnreadable };

// The whole file into `data`, at most kLargestFile bytes. No file and a
// symbolic link are kNone (a link is not ours to read); a file there that
// cannot be read is kUnreadable, with `error`.
Read ReadBounded(const std::string& path, std::string& data, std::string& error) {
  data.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ELOOP) return Read::kNone;
    error = Why("cannot read " + path);
    return Read::kUnreadable;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (!ok) {
    error = Why("cannot read " + path);
  } else if (!S_ISREG(st.st_mode)) {
    error = path + " is not a regular file";
    ok = false;
  } else if (size_t(st.st_size) > kLargestFile) {
    error = path + " is larger than " + std::to_string(kLargestFile) + " bytes";
    ok = false;
  }
  char buffer[kLargestFile + 1];
  while (ok) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = Why("cannot read " + path);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    data.append(buffer, size_t(n));
    if (data.size() > kLargestFile) {
      error = path + " is larger than " + std::to_string(kLargestFile) + " bytes";
      ok = false;
    }
  }
  close(fd);
  if (ok) return Read::kRead;
  data.clear();
  return Read::kUnreadable;
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // write may take only part of the data; the next round goes on from `done`.
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// `data` into a new file beside `path`, then renamed over it.
bool Replace(const std::string& path, const std::string& data, std::string& error) {
  // The same folder means the same file system, which rename needs. The O_EXCL below fails on an
  // existing name, hence the unlink first.
  const std::string temp = path + ".new." + std::to_string(getpid());
  unlink(temp.c_str());  // one left by a door of this pid that died
  const int fd =
      open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    error = Why("cannot create " + temp);
    return false;
  }
  // The data is forced to disk before the rename, so that a crash cannot leave the real name on a
  // file whose contents never arrived.
  bool ok = WriteAll(fd, data) && fsync(fd) == 0;
  if (!ok) error = Why("cannot write " + temp);
  if (close(fd) != 0 && ok) {
    error = Why("cannot write " + temp);
    ok = false;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    error = Why("cannot rename " + temp);
    ok = false;
  }
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

std::string CleanName(const std::string& name) {
  std::string out;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Without the unsigned copy, bytes above 127 would be negative where char is signed and be
    // dropped with the control bytes.
    if (u >= 32 && u != 127) out += c;
  }
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  // Cut first, then trimmed at the end, so a cut that falls just after a blank leaves none behind.
  out = out.substr(first, kNameLength);
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

std::vector<Score> ParseTopTen(const std::string& data) {
  std::vector<Score> scores;
  size_t start = 0;
  while (start < data.size() && scores.size() < kTopTen) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    const std::string line = data.substr(start, end - start);
    start = end + 1;
    const size_t tab = line.find('\t');
    // The tab at position 1 or 2 means one or two digits, so std::stoi gets 99 at most; "123" puts
    // it at 3 and the line is skipped.
    if (tab == std::string::npos || tab == 0 || tab > 2) continue;
    if (!std::all_of(line.begin(), line.begin() + std::ptrdiff_t(tab),
                     [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    Score s{std::stoi(line.substr(0, tab)), CleanName(line.substr(tab + 1))};
    if (s.tries < 1 || s.name.empty()) continue;
    scores.push_back(s);
  }
  // Stable, because among equal tries the order in the file is the order of age.
  std::stable_sort(scores.begin(), scores.end(),
                   [](const Score& a, const Score& b) { return a.tries < b.tries; });
  return scores;
}

std::string FormatTopTen(const std::vector<Score>& scores) {
  std::string out;
  for (const Score& s : scores) out += std::to_string(s.tries) + "\t" + CleanName(s.name) + "\n";
  return out;
}

bool ReadTopTen(const std::string& path, std::vector<Score>& scores, std::string& error) {
  std::string data;
  scores.clear();
  const Read read = ReadBounded(path, data, error);
  if (read == Read::kRead) scores = ParseTopTen(data);
  return read != Read::kUnreadable;
}

std::vector<Score> LoadTopTen(const std::string& path) {
  std::vector<Score> scores;
  std::string error;
  ReadTopTen(path, scores, error);
  return scores;
}

bool AddToTopTen(const std::string& path, const Score& score, int& place, std::string& error) {
  place = 0;
  const Score clean{score.tries, CleanName(score.name)};
  if (clean.tries < 1 || clean.tries > 99 || clean.name.empty()) {
    error = "not a game to keep";
    return false;
  }
  Lock lock(path);
  if (!lock.Held()) {
    error = Why("cannot lock " + path + ".lck");
    return false;
  }
  // A list that cannot be read is no empty one: replacing it with the new
  // game alone would lose every score it holds.
  std::vector<Score> scores;
  if (!ReadTopTen(path, scores, error)) {
    error += "; left as it is";
    return false;
  }
  // After every equal game: the older stays in front.
  auto at = std::upper_bound(scores.begin(), scores.end(), clean,
                             [](const Score& a, const Score& b) { return a.tries < b.tries; });
  const size_t index = size_t(at - scores.begin());
  if (index >= kTopTen) return true;  // not good enough: nothing to write
  scores.insert(at, clean);
  if (scores.size() > kTopTen) scores.resize(kTopTen);
  if (!Replace(path, FormatTopTen(scores), error)) return false;
  place = int(index) + 1;
  return true;
}

}  // namespace guess
