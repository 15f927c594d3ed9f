// Files with DOS names on a POSIX file system.
//
// The library thinks in DOS names (C:\BBS\DOOR.SYS, upper-cased command
// lines). Names are resolved the way DOS would see them: "\" and "/" both
// separate components, every component is matched case-insensitively
// against the directory, one component at a time, and a drive prefix such as
// "C:" is dropped. Everything else is ordinary POSIX.
//
// Fault injection: tests can make the next writes fail (see SetFileFault).
#pragma once

#include <cstdint>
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

enum class FileMode { kRead, kReadWrite, kWriteTruncate };

// Thin handles over open(2); -1 on failure. Reads and writes are whole
// (retrying on short counts and EINTR); the result is the count moved, or -1.
int FsOpen(const std::string& path, FileMode mode);
int64_t FsRead(int handle, void* buffer, int64_t count);
int64_t FsWrite(int handle, const void* buffer, int64_t count);
bool FsSeek(int handle, int64_t position);  // from the file's start, 0-based
int64_t FsSize(int handle);
void FsClose(int handle);

// Replace the file at `path` with `data` so that no reader ever sees a
// partial file: write a temporary file beside it, flush it to disk, give it
// the old file's mode and owner, rename it over the old one. On failure the
// old file is left whole, the temporary removed, and `error` says why.
bool FsReplaceFile(const std::string& path, const std::string& data, std::string& error);

// Read a whole file; false when it cannot be opened or read.
bool FsReadWhole(const std::string& path, std::string& data);

// The directory holding the running program, ending in "/" ("" if unknown).
std::string ProgramDirectory();

// Fault injection for tests: the next `count` calls of FsReplaceFile fail
// with `error` (0 turns it off). With fail_halfway, the failure happens after
// half of the data has been written to the temporary file.
void SetFileFault(int count, const std::string& error, bool fail_halfway = false);

}  // namespace vantra
