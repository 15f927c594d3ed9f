// Taking a drop file off the disk (see dropfile_open.h).
//
// The file is read in one call of the file layer, not through the door's
// numbered files: the read takes none of the door's file numbers, and what
// is checked (a regular file, no link, the bound) and what is remembered
// (which file it was) come from the one open the bytes were read through.
#include "session/dropfile_open.h"

#include "platform/system/file_system.h"
#include "session/door_state.h"

namespace vantra {

std::string ReadDropFileBytes(const std::string& name, std::string& data) {
  data.clear();
  std::string path = ResolveExistingFile(name);
  if (path.empty()) return name + " not found...";
  // The drop folder is the BBS's user's: a link there could make a root
  // door show a root-only file's lines as the caller's, so none is followed.
  FileId id;
  switch (FsReadIdentified(path, kDropFileMaxBytes, data, id)) {
    case FsReadResult::kRead: break;
    case FsReadResult::kMissing: return name + " not found...";
    case FsReadResult::kRefused: return name + ": " + FsLastError();
    case FsReadResult::kTooLarge:
      return name + " is larger than " + std::to_string(kDropFileMaxBytes) +
             " bytes; a drop file is a few hundred bytes";
  }
  Door.DropFileDiskName = path;
  Door.DropFileId = id;
  return "";
}

}  // namespace vantra
