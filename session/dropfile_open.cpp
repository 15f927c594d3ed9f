// Opening a drop file for reading (see dropfile_open.h).
#include "session/dropfile_open.h"

#include "platform/system/file_system.h"
#include "session/door_files.h"
#include "session/door_state.h"

namespace vantra {

int16_t OpenDropFile(const std::string& name, bool binary) {
  // The drop folder is the BBS's user's: a link there could make a root
  // door show a root-only file's lines as the caller's, so none is followed.
  int16_t file = OpenFileRefusingLinks(name, binary);
  if (file == -1) return FileExists(name) == -1 ? -2 : -1;
  if (FileLength(file) > kDropFileMaxBytes) {
    CloseFile(file);
    return -3;
  }
  Door.DropFileDiskName = FilePath(file);
  Door.DropFileId = FileIdentity(file);
  return file;
}

std::string DropFileProblem(const std::string& name, int16_t result) {
  switch (result) {
    case -2: return name + ": " + FsLastError();
    case -3:
      return name + " is larger than " + std::to_string(kDropFileMaxBytes) +
             " bytes; a drop file is a few hundred";
    default: return name + " not found...";
  }
}

}  // namespace vantra
