// The door's file operations: FileExists and the three opens, over numbered
// handles of the file layer, with DOS names resolved on the POSIX disk.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system/file_system.h"

namespace vantra {

// -1 when a file of that name exists (wildcards ? and * allowed), else 0.
// A name whose last "." directly follows "\" or "/" gives 0 at once.
int16_t FileExists(const std::string& name);

// File numbers are small positive integers; -1 means not found.
int16_t OpenInputFile(const std::string& name);   // line reading
int16_t OpenBinaryFile(const std::string& name);  // byte access, not truncated
int16_t OpenOutputFile(const std::string& name);  // created or emptied, line writing
// Only regular files open. A link is never written through: OpenOutputFile
// refuses a symbolic link as the last component (before anything is
// emptied), and OpenBinaryFile opens a file reached through one for reading
// only. OpenInputFile follows links (shared art and text). A file someone
// else may swap is read with FsReadIdentified instead.

// Operations on an open file number.
bool FileAtEnd(int16_t file);
// Next line without its end (CR LF, LF, or a lone CR before the end).
// `crlf` (optional) reports whether the line ended in CR LF.
std::string ReadLine(int16_t file, bool* crlf = nullptr);
// As ReadLine, keeping at most `max_length` bytes of the line: the rest of
// it is skipped unread into memory and `cut` says so.
std::string ReadLineBounded(int16_t file, size_t max_length, bool& cut, bool* crlf = nullptr);
void WriteLine(int16_t file, const std::string& line);  // line then CR LF
int64_t FileLength(int16_t file);
// Read up to count bytes from 1-based position; returns what was read.
std::string ReadBytes(int16_t file, int64_t position, int64_t count);
// "" while every read of the file has worked, else why the first one that
// failed did (an I/O error, not the end): the lines end there and ReadBytes
// gives what came before it, so a reader that needs the whole file asks.
std::string FileError(int16_t file);
bool WriteBytes(int16_t file, int64_t position, const std::string& bytes);
void CloseFile(int16_t file);
// Closes every file the door still has open (the process-state reset).
void CloseAllFiles();

}  // namespace vantra
