// Files with DOS names on a POSIX file system.
//
// A DOS name is split at "\" and "/", a drive prefix ("C:") is dropped, and
// each component is looked up in its directory: the exact spelling first,
// then the first entry that matches without regard to case (entries are
// taken in name order, so the answer never depends on the file system's
// hash order). Only the last component may hold the wildcards ? and *.
//
// FsReplaceFile is how the door rewrites a drop file the BBS will read: the
// new contents go into a temporary file in the same directory, which is
// flushed, given the old file's mode and owner and then renamed over the old
// one, so the BBS sees the old file or the new one and never half of one.
#include "platform/system/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vantra {

namespace {

struct DosName {
  bool absolute = false;
  std::vector<std::string> parts;
  bool trailing_separator = false;
};

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

DosName SplitDosName(const std::string& name) {
  DosName out;
  size_t i = 0;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    i = 2;
  if (i < name.size() && IsSeparator(name[i])) out.absolute = true;
  std::string part;
  for (; i < name.size(); ++i) {
    if (IsSeparator(name[i])) {
      if (!part.empty()) out.parts.push_back(part);
      part.clear();
    } else {
      part.push_back(name[i]);
    }
  }
  if (!part.empty()) out.parts.push_back(part);
  out.trailing_separator = !name.empty() && IsSeparator(name.back());
  return out;
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Wildcard match without regard to case: ? is any one byte, * any run.
bool WildMatch(const std::string& pattern, const std::string& text) {
  size_t p = 0, t = 0, star = std::string::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool HasWildcard(const std::string& s) {
  return s.find_first_of("?*") != std::string::npos;
}

std::string Join(const std::string& dir, const std::string& entry) {
  if (dir.empty()) return entry;
  if (dir.back() == '/') return dir + entry;
  return dir + "/" + entry;
}

enum class Want { kAny, kDirectory, kFile };

bool Exists(const std::string& path, Want want) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  if (want == Want::kDirectory) return S_ISDIR(st.st_mode);
  if (want == Want::kFile) return !S_ISDIR(st.st_mode);
  return true;
}

// The entries of `dir` in name order ("." for the current directory).
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// One component looked up in `dir`; "" when nothing fits.
std::string FindComponent(const std::string& dir, const std::string& part, Want want,
                          bool wildcards) {
  if (part == "." || part == "..") {
    std::string p = Join(dir, part);
    return Exists(p, want) ? p : "";
  }
  bool wild = wildcards && HasWildcard(part);
  if (!wild) {
    std::string exact = Join(dir, part);
    if (Exists(exact, want)) return exact;
  }
  for (const std::string& entry : Entries(dir)) {
    bool match = wild ? WildMatch(part, entry) : SameIgnoringCase(part, entry);
    if (match && Exists(Join(dir, entry), want)) return Join(dir, entry);
  }
  return "";
}

// The directory holding the components before the last one, resolved;
// false when one of them does not exist.
bool ResolveParent(const DosName& n, std::string& dir) {
  dir.assign(n.absolute ? 1 : 0, '/');
  for (size_t i = 0; i + 1 < n.parts.size(); ++i) {
    std::string next = FindComponent(dir, n.parts[i], Want::kDirectory, false);
    if (next.empty()) return false;
    dir = next;
  }
  return true;
}

std::string Resolve(const std::string& dos_name, Want want) {
  DosName n = SplitDosName(dos_name);
  if (n.parts.empty()) {
    if (n.absolute) return want == Want::kFile ? "" : "/";
    return "";
  }
  std::string dir;
  if (!ResolveParent(n, dir)) return "";
  // "DOORS\" names a directory, never a file.
  Want last = n.trailing_separator ? Want::kDirectory : want;
  if (n.trailing_separator && want == Want::kFile) return "";
  return FindComponent(dir, n.parts.back(), last, true);
}

struct FileFault {
  int count = 0;
  std::string error;
  bool halfway = false;
};
FileFault fault;

std::string SystemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

}  // namespace

std::string ResolveExisting(const std::string& dos_name) {
  return Resolve(dos_name, Want::kAny);
}

std::string ResolveExistingFile(const std::string& dos_name) {
  return Resolve(dos_name, Want::kFile);
}

std::string ResolveForCreate(const std::string& dos_name) {
  DosName n = SplitDosName(dos_name);
  // A name with wildcards matches files; it cannot name a new one.
  if (n.parts.empty() || n.trailing_separator || HasWildcard(n.parts.back())) return "";
  std::string dir;
  if (!ResolveParent(n, dir)) return "";
  std::string found = FindComponent(dir, n.parts.back(), Want::kAny, false);
  return found.empty() ? Join(dir, n.parts.back()) : found;
}

int FsOpen(const std::string& path, FileMode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case FileMode::kRead: flags |= O_RDONLY; break;
    case FileMode::kReadWrite: flags |= O_RDWR; break;
    case FileMode::kWriteTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
  }
  int fd;
  do {
    fd = open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int64_t FsRead(int handle, void* buffer, int64_t count) {
  if (handle < 0 || count < 0) return -1;
  char* p = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    ssize_t n = read(handle, p + done, size_t(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? done : -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

int64_t FsWrite(int handle, const void* buffer, int64_t count) {
  if (handle < 0 || count < 0) return -1;
  const char* p = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    ssize_t n = write(handle, p + done, size_t(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += n;
  }
  return done;
}

bool FsSeek(int handle, int64_t position) {
  if (handle < 0 || position < 0) return false;
  return lseek(handle, off_t(position), SEEK_SET) == off_t(position);
}

int64_t FsSize(int handle) {
  struct stat st;
  if (handle < 0 || fstat(handle, &st) != 0) return -1;
  return int64_t(st.st_size);
}

void FsClose(int handle) {
  if (handle >= 0) close(handle);
}

bool FsReadWhole(const std::string& path, std::string& data) {
  data.clear();
  int fd = FsOpen(path, FileMode::kRead);
  if (fd < 0) return false;
  char chunk[65536];
  for (;;) {
    int64_t n = FsRead(fd, chunk, sizeof chunk);
    if (n < 0) {
      FsClose(fd);
      return false;
    }
    data.append(chunk, size_t(n));
    if (n < int64_t(sizeof chunk)) break;
  }
  FsClose(fd);
  return true;
}

bool FsReplaceFile(const std::string& path, const std::string& data, std::string& error) {
  error.clear();
  // A symbolic link stays a link: the file it points at is replaced.
  std::string target = path;
  struct stat link_st;
  if (lstat(path.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode)) {
    char real[PATH_MAX];
    if (realpath(path.c_str(), real)) target = real;
  }
  struct stat old_st;
  bool had_old = stat(target.c_str(), &old_st) == 0;
  if (had_old && S_ISDIR(old_st.st_mode)) {
    error = target + " is a directory";
    return false;
  }

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target + ".new-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = SystemError("cannot create a temporary file beside " + target);
    return false;
  }
  auto give_up = [&](const std::string& why) {
    error = why;
    FsClose(fd);
    unlink(temp.c_str());
    return false;
  };

  if (had_old) {
    if (fchmod(fd, old_st.st_mode & 07777) != 0)
      return give_up(SystemError("cannot set the mode of " + temp));
    // Only root can give a file away; a door running as the file's owner
    // keeps it anyway, so a failure here is not an error.
    if (fchown(fd, old_st.st_uid, old_st.st_gid) != 0) {
      [[maybe_unused]] int ignored = fchown(fd, uid_t(-1), old_st.st_gid);
    }
  }

  int64_t size = int64_t(data.size());
  if (fault.count > 0) {
    --fault.count;
    if (fault.halfway) FsWrite(fd, data.data(), size / 2);
    return give_up(fault.error.empty() ? std::string("simulated write failure") : fault.error);
  }
  if (FsWrite(fd, data.data(), size) != size) return give_up(SystemError("cannot write " + temp));
  if (fsync(fd) != 0) return give_up(SystemError("cannot flush " + temp));
  if (close(fd) != 0) {
    fd = -1;
    return give_up(SystemError("cannot close " + temp));
  }
  fd = -1;
  if (rename(temp.c_str(), target.c_str()) != 0)
    return give_up(SystemError("cannot rename " + temp + " to " + target));

  // Make the rename itself durable; a failure to open the directory only
  // loses that guarantee.
  std::string dir = ".";
  size_t slash = target.rfind('/');
  if (slash != std::string::npos) dir = slash == 0 ? "/" : target.substr(0, slash);
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

std::string ProgramDirectory() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  std::string path(buffer, size_t(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

void SetFileFault(int count, const std::string& error, bool fail_halfway) {
  fault.count = count > 0 ? count : 0;
  fault.error = error;
  fault.halfway = fail_halfway;
}

}  // namespace vantra
