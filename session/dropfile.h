// The drop files: DORINFOn.DEF, DOOR.SYS, CALLINFO.BBS, CHAIN.TXT,
// PCBOARD.SYS and DOOR32.SYS, read into DoorState and written back.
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

// DropFilePath followed by the base name for DropFileType (DORINFO<node>.DEF,
// DOOR.SYS, CALLINFO.BBS, CHAIN.TXT, PCBOARD.SYS, DOOR32.SYS); "" for a type
// outside 1..6.
std::string DropFileName();

// Read the drop file of DropFileType into DoorState. Returns "" on success,
// or the message to show: "<name> not found..." when it does not exist, or a
// message naming the file and what is wrong with it.
std::string ReadDropFile();

// Opens the drop file `name` for reading (binary: byte access) and
// remembers which file it is for the write-back. The file number, or -1 when
// there is none, -2 when it is no regular file or cannot be opened
// (FsLastError), -3 when it is larger than kDropFileMaxBytes.
int16_t OpenDropFile(const std::string& name, bool binary);
// The message for a negative OpenDropFile result.
std::string DropFileProblem(const std::string& name, int16_t result);

// Write the current DoorState values back into the drop file (no-op for
// DropFileType 0). Returns "" on success, else a one-line message; the old
// file is then left whole.
std::string WriteBackDropFile();

}  // namespace vantra
