// Taking a drop file off the disk: one bounded read of a regular file, and
// the file remembered (path, device and inode, its folder) so that the
// write-back goes to that very file and no other.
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

// Reads the whole drop file `name` (a DOS name) into `data` and remembers
// which file it was for the write-back (Door.DropFileDiskName and
// Door.DropFileId). Returns "" or the message to show: "<name> not
// found...", "<name>: <why>" for a link or anything but a regular file or a
// file that cannot be read, or that it is larger than kDropFileMaxBytes.
std::string ReadDropFileBytes(const std::string& name, std::string& data);

}  // namespace vantra
