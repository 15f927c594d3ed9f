// PCBOARD.SYS: the 128-byte binary record and the bytes after it.
#pragma once

#include <string>

namespace vantra {

// Read the file `name` into PcbRecord, DropFileLines 1 to 33 and the
// session fields. Returns "" or the message to show.
std::string ReadPcboard(const std::string& name);

// Rebuild PcbRecord and write the file at `path` (a path on disk) back.
// Returns "" or a one-line message; the old file is then left whole.
std::string WriteBackPcboard(const std::string& path);

}  // namespace vantra
