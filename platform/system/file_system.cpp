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
// flushed, given the old file's mode and owner and then renamed into the old
// one's place, so the BBS sees the old file or the new one and never half of
// one. The folder may belong to someone else (the BBS's user, while the door
// runs as root), so the name is trusted for nothing: a link is never
// followed, only a regular file is replaced, and the file must be the one
// the caller says it read.
#include "platform/system/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

std::function<void()> replace_hook;
std::string last_error;

std::string SystemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

std::string NotRegular(mode_t mode) {
  const char* kind = S_ISFIFO(mode)  ? "a FIFO"
                     : S_ISCHR(mode) ? "a character device"
                     : S_ISBLK(mode) ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                     : S_ISDIR(mode) ? "a directory"
                     : S_ISLNK(mode) ? "a symbolic link"
                                     : "of an unknown kind";
  return std::string("not a regular file (") + kind + ")";
}

// O_NOFOLLOW meets a link as ELOOP; say what it is.
std::string OpenError(int e) {
  return e == ELOOP ? std::string("a symbolic link") : std::string(std::strerror(e));
}

constexpr int64_t kReadStep = 65536;
int64_t read_fault_after = -1;  // -1: no simulated read failure

// One read(2), or the failure a test asked for once its bytes are read.
ssize_t ReadOnce(int fd, char* p, size_t count) {
  if (read_fault_after >= 0) {
    if (read_fault_after == 0) {
      read_fault_after = -1;
      errno = EIO;
      return -1;
    }
    count = std::min(count, size_t(read_fault_after));
    ssize_t n = read(fd, p, count);
    if (n > 0) read_fault_after -= n;
    return n;
  }
  return read(fd, p, count);
}

// Reads what is left of fd, at most max_bytes: a file larger than that is
// refused whole rather than read in part (`too_large` says so), and a file
// that grows while it is read is not followed beyond the bound.
bool ReadBounded(int fd, std::string& data, int64_t max_bytes, bool* too_large = nullptr) {
  data.clear();
  if (too_large) *too_large = false;
  int64_t size = FsSize(fd);
  if (size > max_bytes) {
    last_error = "larger than " + std::to_string(max_bytes) + " bytes";
    if (too_large) *too_large = true;
    return false;
  }
  // Straight into the string: the file's size and a byte more first (the
  // byte more sees a file that grew), then 64 kB at a time. No buffer on
  // the stack: a door keeps the stack pages it touched for its session.
  int64_t step = size >= 0 && size < kReadStep ? size + 1 : kReadStep;
  for (;;) {
    const size_t at = data.size();
    const int64_t room = max_bytes - int64_t(at);  // max_bytes may be the largest int64_t
    int64_t want = room < step ? room + 1 : step;
    data.resize(at + size_t(want));
    bool failed;
    int64_t n = FsRead(fd, data.data() + at, want, &failed);
    if (failed) {  // the bytes before a failed read are no whole file
      data.clear();
      return false;
    }
    data.resize(at + size_t(n));
    if (int64_t(data.size()) > max_bytes) {
      data.clear();
      last_error = "larger than " + std::to_string(max_bytes) + " bytes";
      if (too_large) *too_large = true;
      return false;
    }
    if (n < want) return true;
    step = kReadStep;
  }
}

// "dir/name" as the folder ("." or "/" where it has none) and the name.
void SplitPath(const std::string& path, std::string& dir, std::string& base) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    base = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    base = path.substr(slash + 1);
  }
}

std::string TemporaryName(const std::string& base, long pid, int attempt) {
  return base + ".new-" + std::to_string(pid) + "-" + std::to_string(attempt);
}

// The pid of "<base>.new-<pid>-<n>", or -1 when `name` is not of that shape.
long TemporaryPid(const std::string& name, const std::string& base) {
  const std::string head = base + ".new-";
  if (name.compare(0, head.size(), head) != 0) return -1;
  size_t i = head.size(), digits = i;
  long pid = 0;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digits < 9)
    pid = pid * 10 + (name[i++] - '0');
  if (i == digits || i >= name.size() || name[i] != '-' || ++i == name.size()) return -1;
  for (; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return -1;
  return pid > 0 ? pid : -1;
}

// A temporary lives only while its door writes (milliseconds); one
// written longer ago than this is no write under way.
constexpr time_t kStaleTemporarySeconds = 600;

// A temporary whose process is gone is a leftover of a door that was
// killed while it wrote; a process that lives (or that we may not signal:
// another user's) keeps its own. The pid in the name is taken to be one of
// this PID namespace: a door in a container sharing the folder has pids we
// cannot see, so a temporary must also be older than
// kStaleTemporarySeconds, which no write of a live door is. A dead door's
// pid taken by a new process keeps its leftover (harmless: it is never read
// and the names of new temporaries differ).
void RemoveStale(int dfd, const std::string& base) {
  int copy = dup(dfd);
  if (copy < 0) return;
  DIR* d = fdopendir(copy);
  if (!d) {
    close(copy);
    return;
  }
  std::vector<std::string> stale;
  while (dirent* e = readdir(d)) {
    long pid = TemporaryPid(e->d_name, base);
    if (pid <= 0 || pid == long(getpid())) continue;
    struct stat st;
    if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (time(nullptr) - st.st_mtime < kStaleTemporarySeconds) continue;
    if (kill(pid_t(pid), 0) != 0 && errno == ESRCH) stale.push_back(e->d_name);
  }
  closedir(d);
  for (const std::string& name : stale) unlinkat(dfd, name.c_str(), 0);
}

// The temporary of the replacement under way, for a signal handler.
volatile sig_atomic_t emergency_armed = 0;
int emergency_dir = -1;
char emergency_name[NAME_MAX + 1];

void ArmEmergency(int dfd, const std::string& name) {
  if (name.size() > NAME_MAX) return;
  std::memcpy(emergency_name, name.c_str(), name.size() + 1);
  emergency_dir = dfd;
  emergency_armed = 1;
}

void DisarmEmergency() {
  emergency_armed = 0;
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

namespace {

// FsOpen; `missing` says that nothing stood at the path.
int OpenRegular(const std::string& path, FileMode mode, bool follow_links, bool& missing) {
  missing = false;
  // O_NONBLOCK only for the open: a FIFO would otherwise wait in open(2)
  // for a writer. It is taken off again once the file is known to be a
  // regular one, where it means nothing anyway.
  // O_NOCTTY: a terminal under a file's name is refused below, but the open
  // alone would make it the controlling terminal of a door that has none.
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow_links ? 0 : O_NOFOLLOW);
  switch (mode) {
    case FileMode::kRead: flags |= O_RDONLY; break;
    case FileMode::kReadWrite: flags |= O_RDWR; break;
    case FileMode::kWriteTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case FileMode::kReadWriteCreate: flags |= O_RDWR | O_CREAT; break;
  }
  int fd;
  do {
    fd = open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    missing = errno == ENOENT;
    last_error = OpenError(errno);
    return -1;
  }
  struct stat st;
  bool seen = fstat(fd, &st) == 0;
  if (!seen || !S_ISREG(st.st_mode)) {
    last_error = seen ? NotRegular(st.st_mode) : std::string(std::strerror(errno));
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int FsOpen(const std::string& path, FileMode mode, bool follow_links) {
  bool missing;
  return OpenRegular(path, mode, follow_links, missing);
}

const std::string& FsLastError() {
  return last_error;
}

FileId FsIdentity(int handle) {
  struct stat st;
  if (handle < 0 || fstat(handle, &st) != 0) return {};
  return {uint64_t(st.st_dev), uint64_t(st.st_ino), true};
}

FileId FsIdentity(int handle, const std::string& path) {
  FileId id = FsIdentity(handle);
  std::string dir, base;
  SplitPath(path, dir, base);
  struct stat st;
  if (id.known && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    id.folder_device = uint64_t(st.st_dev);
    id.folder_inode = uint64_t(st.st_ino);
    id.folder_known = true;
  }
  return id;
}

int64_t FsRead(int handle, void* buffer, int64_t count, bool* failed) {
  if (failed) *failed = false;
  if (handle < 0 || count < 0) {
    last_error = std::strerror(EBADF);
    if (failed) *failed = true;
    return -1;
  }
  char* p = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ReadOnce(handle, p + done, size_t(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      last_error = std::strerror(errno);
      if (failed) *failed = true;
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
  if (handle >= 0 && position >= 0 && lseek(handle, off_t(position), SEEK_SET) == off_t(position))
    return true;
  last_error = std::strerror(handle < 0 ? EBADF : position < 0 ? EINVAL : errno);
  return false;
}

int64_t FsSize(int handle) {
  struct stat st;
  if (handle < 0 || fstat(handle, &st) != 0) return -1;
  return int64_t(st.st_size);
}

void FsClose(int handle) {
  if (handle >= 0) close(handle);
}

bool FsReadWhole(const std::string& path, std::string& data, int64_t max_bytes,
                 bool follow_links) {
  data.clear();
  int fd = FsOpen(path, FileMode::kRead, follow_links);
  if (fd < 0) return false;
  bool ok = ReadBounded(fd, data, max_bytes);
  FsClose(fd);
  return ok;
}

FsReadResult FsReadIdentified(const std::string& path, int64_t max_bytes, std::string& data,
                              FileId& id) {
  data.clear();
  id = {};
  bool missing;
  int fd = OpenRegular(path, FileMode::kRead, false, missing);
  if (fd < 0) return missing ? FsReadResult::kMissing : FsReadResult::kRefused;
  bool too_large;
  bool ok = ReadBounded(fd, data, max_bytes, &too_large);
  if (ok) id = FsIdentity(fd, path);
  FsClose(fd);
  if (ok) return FsReadResult::kRead;
  return too_large ? FsReadResult::kTooLarge : FsReadResult::kRefused;
}

bool FsReplaceFile(const std::string& path, const std::string& data, std::string& error,
                   FileId* file) {
  return FsRewriteFile(
      path, file, 0, [&](const std::string&) { return data; }, error);
}

bool FsRewriteFile(const std::string& path, FileId* file, int64_t old_limit,
                   const std::function<std::string(const std::string& old)>& make,
                   std::string& error) {
  error.clear();
  const FileId expected = file ? *file : FileId{};
  std::string dir, base;
  SplitPath(path, dir, base);
  if (base.empty()) {
    error = path + " names no file";
    return false;
  }
  // Everything happens inside the one folder: the old file is looked at, the
  // temporary made and renamed relative to this descriptor. The rename
  // replaces whatever entry stands at the name (a link that appeared
  // meanwhile included) and never writes into the file it points at.
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) {
    error = SystemError("cannot open the folder " + dir);
    return false;
  }
  // The folder's name is followed (a drop folder may well be a link the
  // sysop set up); the folder it leads to now must be the one the file was
  // read from, or a folder renamed away and replaced by a link would have
  // the file created wherever that link points.
  struct stat dir_st;
  if (fstat(dfd, &dir_st) != 0) {
    error = SystemError("cannot look at the folder " + dir);
    close(dfd);
    return false;
  }
  if (expected.folder_known && (uint64_t(dir_st.st_dev) != expected.folder_device ||
                                uint64_t(dir_st.st_ino) != expected.folder_inode)) {
    error = dir + " is no longer the folder the file was read from (it was replaced); "
                  "nothing is written there";
    close(dfd);
    return false;
  }
  RemoveStale(dfd, base);

  struct stat old_st;
  bool had_old = false;
  std::string old;
  int ofd = openat(dfd, base.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (ofd < 0 && (errno != ENOENT || expected.known)) {
    error = errno == ENOENT ? path + " is gone: no longer the file read at the start; nothing is created"
                            : path + ": " + OpenError(errno) + "; nothing is written through it";
    close(dfd);
    return false;
  }
  if (ofd >= 0) {
    std::string why;
    if (fstat(ofd, &old_st) != 0) {
      why = std::strerror(errno);
    } else if (!S_ISREG(old_st.st_mode)) {
      why = NotRegular(old_st.st_mode) + "; nothing is written to it";
    } else if (expected.known && (uint64_t(old_st.st_dev) != expected.device ||
                                  uint64_t(old_st.st_ino) != expected.inode)) {
      why = "no longer the file read at the start (it was replaced); it is left as it is";
    } else if (old_limit > 0 && !ReadBounded(ofd, old, old_limit)) {
      why = last_error;
    }
    close(ofd);
    if (!why.empty()) {
      error = path + " is " + why;
      close(dfd);
      return false;
    }
    had_old = true;
  }
  std::string contents = make(old);

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TemporaryName(base, getpid(), attempt);
    fd = openat(dfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                had_old ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = SystemError("cannot create a temporary file beside " + path);
    close(dfd);
    return false;
  }
  ArmEmergency(dfd, temp);
  auto give_up = [&](const std::string& why) {
    error = why;
    if (fd >= 0) close(fd);
    unlinkat(dfd, temp.c_str(), 0);
    DisarmEmergency();
    close(dfd);
    return false;
  };
  const std::string temp_path = Join(dir, temp);

  if (had_old) {
    // Only root can give a file away; a door running as the file's owner
    // keeps it anyway, so a failure here is not an error. The owner goes
    // first: a change of owner clears the set-id bits a mode may hold.
    if (fchown(fd, old_st.st_uid, old_st.st_gid) != 0) {
      [[maybe_unused]] int ignored = fchown(fd, uid_t(-1), old_st.st_gid);
    }
    if (fchmod(fd, old_st.st_mode & 07777) != 0)
      return give_up(SystemError("cannot set the mode of " + temp_path));
  }

  int64_t size = int64_t(contents.size());
  if (fault.count > 0) {
    --fault.count;
    if (fault.halfway) FsWrite(fd, contents.data(), size / 2);
    return give_up(fault.error.empty() ? std::string("simulated write failure") : fault.error);
  }
  if (FsWrite(fd, contents.data(), size) != size)
    return give_up(SystemError("cannot write " + temp_path));
  if (fsync(fd) != 0) return give_up(SystemError("cannot flush " + temp_path));
  FileId written = FsIdentity(fd);
  written.folder_device = uint64_t(dir_st.st_dev);
  written.folder_inode = uint64_t(dir_st.st_ino);
  written.folder_known = written.known;
  int closed = close(fd);
  fd = -1;
  if (closed != 0) return give_up(SystemError("cannot close " + temp_path));
  if (replace_hook) replace_hook();
  if (renameat(dfd, temp.c_str(), dfd, base.c_str()) != 0)
    return give_up(SystemError("cannot rename " + temp_path + " to " + path));
  DisarmEmergency();
  if (file) *file = written;
  // Make the rename itself durable; a failure here only loses that
  // guarantee.
  fsync(dfd);
  close(dfd);
  return true;
}

void FsRemoveStaleTemporaries(const std::string& path) {
  std::string dir, base;
  SplitPath(path, dir, base);
  if (base.empty()) return;
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  RemoveStale(dfd, base);
  close(dfd);
}

void FsEmergencyRemoveTemporary() {
  if (emergency_armed) unlinkat(emergency_dir, emergency_name, 0);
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

void SetReplaceHook(std::function<void()> hook) {
  replace_hook = std::move(hook);
}

void SetFileReadFault(int64_t after_bytes) {
  read_fault_after = after_bytes;
}

void SetFileFault(int count, const std::string& error, bool fail_halfway) {
  fault.count = count > 0 ? count : 0;
  fault.error = error;
  fault.halfway = fail_halfway;
}

void ResetFileLayer() {
  SetFileFault(0, std::string());
  SetFileReadFault(-1);
  SetReplaceHook({});
  last_error.clear();
  DisarmEmergency();
}

}  // namespace vantra
