// Opening a drop file for reading: bounded, regular files only, and
// remembered (path, device and inode) so that the write-back goes to that
// very file and no other.
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

// Bounds on what a drop file may cost to read: real ones are a few hundred
// bytes. A larger file, or a longer line, is refused at start-up with a
// message rather than cut: a cut file written back would lose what the BBS
// wrote.
constexpr int64_t kDropFileMaxBytes = 1 << 20;
constexpr size_t kDropLineMaxBytes = 4096;

// Opens the drop file `name` for reading (binary: byte access) and
// remembers which file it is for the write-back. The file number, or -1 when
// there is none, -2 when it is no regular file or cannot be opened
// (FsLastError), -3 when it is larger than kDropFileMaxBytes.
int16_t OpenDropFile(const std::string& name, bool binary);
// The message for a negative OpenDropFile result.
std::string DropFileProblem(const std::string& name, int16_t result);

}  // namespace vantra
