// Files with DOS names on a POSIX file system.
//
// The library thinks in DOS names (C:\BBS\DOOR.SYS, upper-cased command
// lines). Names are resolved the way DOS would see them: "\" and "/" both
// separate components, every component is matched case-insensitively
// against the directory, one component at a time, and a drive prefix such as
// "C:" is dropped. Everything else is ordinary POSIX.
//
// A file is opened only when it is a regular file: a FIFO, a device or a
// socket under a drop file's, configuration's or display file's name is
// refused, and the open itself never waits (a FIFO without a writer would
// hold open(2) for ever). A directory or a device is no file in DOS either.
//
// Fault injection: tests can make the next writes fail (see SetFileFault).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vantra {

// The path on disk of an existing file or directory named `dos_name`, or ""
// when there is none. The last component may hold the wildcards ? and *;
// an exact spelling wins, else the first match in name order.
std::string ResolveExisting(const std::string& dos_name);

// As ResolveExisting, but only a file (anything but a directory) matches,
// as a DOS directory search for files finds no directories.
std::string ResolveExistingFile(const std::string& dos_name);

// The path on disk at which a file named `dos_name` is (or would be
// created): existing components resolved as above, a missing last component
// kept as written. "" when a directory on the way does not exist.
std::string ResolveForCreate(const std::string& dos_name);

enum class FileMode { kRead, kReadWrite, kWriteTruncate, kReadWriteCreate };

// Thin handles over open(2); -1 on failure, with FsLastError saying why.
// Only regular files open (see above); with follow_links false a symbolic
// link as the last component is refused too. Reads and writes are whole
// (retrying on short counts and EINTR); the result is the count moved, or -1.
// A read that fails after some bytes gives their count, short as at the end
// of the file: `failed`, where given, tells the two apart, and a reader that
// takes a file whole must ask it.
int FsOpen(const std::string& path, FileMode mode, bool follow_links = true);
int64_t FsRead(int handle, void* buffer, int64_t count, bool* failed = nullptr);
int64_t FsWrite(int handle, const void* buffer, int64_t count);
bool FsSeek(int handle, int64_t position);  // from the file's start, 0-based
int64_t FsSize(int handle);
void FsClose(int handle);

// Why the last FsOpen, FsRead, FsSeek, FsReadWhole or FsReadIdentified of
// this process failed, as a phrase that follows a file name ("not a regular
// file (a FIFO)", "No such file or directory").
const std::string& FsLastError();

// Which file an open handle is: the same device and inode is the same file,
// whatever its name is now. The folder it was found in is kept the same way
// where the name it was opened under is known.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool known = false;
  uint64_t folder_device = 0;
  uint64_t folder_inode = 0;
  bool folder_known = false;
  bool operator==(const FileId&) const = default;
};
FileId FsIdentity(int handle);
// As FsIdentity, with the folder that holds `path` (the name `handle` was
// opened under).
FileId FsIdentity(int handle, const std::string& path);

// Replace the file at `path` with `data` so that no reader ever sees a
// partial file: write a temporary file "<name>.new-<pid>-<n>" in the same
// folder, flush it to disk, give it the old file's mode and owner, rename it
// into the old one's place. What stands at `path` must be a regular file
// (or nothing: the file is then created); a symbolic link, a device, a FIFO
// is refused and never written through, and with `*file` known it must be
// that very file, still there, in the very folder it was read from (a file
// removed or a folder renamed and replaced, by a link or otherwise, is
// refused and nothing is created); on success `*file` becomes the new
// file. On failure the
// old file is left whole, the temporary removed, and `error` says why. Stale
// temporaries of `path` left by dead processes are removed on the way.
bool FsReplaceFile(const std::string& path, const std::string& data, std::string& error,
                   FileId* file = nullptr);

// As FsReplaceFile, with the new contents made from what the file holds
// now (read through the same checked descriptor, at most `old_limit`
// bytes; "" when there is no file).
bool FsRewriteFile(const std::string& path, FileId* file, int64_t old_limit,
                   const std::function<std::string(const std::string& old)>& make,
                   std::string& error);

// Removes "<path>.new-<pid>-<n>" files whose process no longer runs.
void FsRemoveStaleTemporaries(const std::string& path);

// Removes the temporary of a replacement under way; for the handler of a
// signal that ends the process (async-signal-safe).
void FsEmergencyRemoveTemporary();

// Read a whole regular file of at most `max_bytes`; false when it cannot be
// opened or read or is larger (FsLastError says which).
bool FsReadWhole(const std::string& path, std::string& data, int64_t max_bytes = INT64_MAX,
                 bool follow_links = true);

// What FsReadIdentified found.
enum class FsReadResult {
  kRead,      // `data` holds the whole file, `id` says which file it is
  kMissing,   // nothing stands at the path
  kRefused,   // no regular file, a symbolic link, or unreadable (FsLastError)
  kTooLarge,  // more than `max_bytes`; nothing is kept
};

// Read the whole regular file at `path` (a path on disk) in one go, for a
// file someone else may swap and that is later replaced (FsRewriteFile with
// `id`): a symbolic link as the last component is refused, nothing beyond
// `max_bytes` is ever read (a file that grows while it is read is refused
// too), and `id` is the device and inode of the file read and of its folder.
FsReadResult FsReadIdentified(const std::string& path, int64_t max_bytes, std::string& data,
                              FileId& id);

// The directory holding the running program, ending in "/" ("" if unknown).
std::string ProgramDirectory();

// Fault injection for tests: the next `count` calls of FsReplaceFile fail
// with `error` (0 turns it off). With fail_halfway, the failure happens after
// half of the data has been written to the temporary file.
void SetFileFault(int count, const std::string& error, bool fail_halfway = false);
// The file layer's reads (FsRead and the whole-file readers) fail once with
// EIO when `after_bytes` more bytes have been read, as a disk failing
// partway would; -1 disarms it.
void SetFileReadFault(int64_t after_bytes);
// Runs `hook` in every replacement once the temporary is written, before
// the rename (an empty function turns it off).
void SetReplaceHook(std::function<void()> hook);

// The file layer as a new process finds it: no fault armed, no replace
// hook, FsLastError empty, and no temporary left for a fatal signal to
// remove (a replacement a test's hook broke off by throwing leaves one
// armed). Only between replacements: none is under way when it runs.
void ResetFileLayer();

}  // namespace vantra
