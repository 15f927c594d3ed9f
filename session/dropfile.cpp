// Reading the drop file at start-up and writing it back at the end.
//
// A text drop file is held line by line (element k = line k) so the
// write-back can reproduce every line the door does not own. The file is
// written back in the line ends it was read with: CR LF, or LF only when
// its lines ended in LF only (native Linux BBSes write those). The new
// contents replace the old file in one step, so a write that fails leaves
// the BBS the old file whole.
//
// A file shorter than its format is read as if the missing lines were
// empty; at write-back it keeps its own number of lines, and grows only as
// far as the last line the door writes back.
//
// The drop folder belongs to the BBS's user, the door may run as root: the
// write-back goes only to the very file read at the start (its device and
// inode), never through a link or onto anything but a regular file
// (FsReplaceFile). A UTF-8 byte-order mark in front of line 1, as Windows
// editors leave it, is no part of the line; it is written back in front.
#include "session/dropfile.h"

#include <vector>

#include "platform/system/file_system.h"
#include "session/door_state.h"
#include "session/dropfile_open.h"
#include "session/dropfile_pcboard.h"
#include "session/dropfile_text.h"
#include "session/text.h"

namespace vantra {

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

// Line k of `data` into lines[k], as the door's ReadLine reads a file: a
// line ends at LF, a CR right before the LF is no part of it (`any_crlf`
// says one was seen), nor a CR that is a file's last byte; any other CR is
// part of its line. The bound is on a line without its end. Returns 0, or
// the number of the first line longer than `max_length`.
size_t SplitLines(const std::string& data, size_t max_length, std::vector<std::string>& lines,
                  bool& any_crlf) {
  lines.assign(1, "");
  any_crlf = false;
  size_t at = 0;
  while (at < data.size()) {
    size_t lf = data.find('\n', at);
    size_t end = lf == std::string::npos ? data.size() : lf;
    size_t length = end - at;
    bool cr = length > 0 && data[end - 1] == '\r';
    if (cr) --length;
    if (length > max_length) return lines.size();
    any_crlf = any_crlf || (cr && lf != std::string::npos);
    lines.push_back(data.substr(at, length));
    at = lf == std::string::npos ? data.size() : lf + 1;
  }
  return 0;
}

std::string ReadTextDropFile(const std::string& name) {
  std::string data;
  std::string problem = ReadDropFileBytes(name, data);
  if (!problem.empty()) return problem;
  bool any_crlf = false;
  if (size_t cut = SplitLines(data, kDropLineMaxBytes, Door.DropFileLines, any_crlf))
    return name + ": line " + DecimalText(int64_t(cut)) + " is longer than " +
           std::to_string(kDropLineMaxBytes) + " bytes";
  std::string& first = Door.DropFileLines.size() > 1 ? Door.DropFileLines[1] : Door.DropFileLines[0];
  Door.DropFileBom = first.compare(0, 3, kBom) == 0;
  if (Door.DropFileBom) first.erase(0, 3);
  // A line followed by another ended in a line end; a file's only line
  // shows its end in the file's last byte. LF only when an LF ended a line
  // and no line ended in CR LF; a file without any line end keeps the DOS
  // default.
  size_t lines = Door.DropFileLines.size() - 1;
  bool lf_seen = lines > 1 || (lines == 1 && !any_crlf && data.back() == '\n');
  Door.DropFileCrLf = any_crlf || !lf_seen;
  return TakeTextFields(Door.DropFileType, name);
}

// Where the write-back goes: the file found at start-up, else the file of
// that name now, else a new file of that name.
std::string WriteBackPath() {
  if (!Door.DropFileDiskName.empty()) return Door.DropFileDiskName;
  std::string name = DropFileName();
  std::string existing = ResolveExistingFile(name);
  return existing.empty() ? ResolveForCreate(name) : existing;
}

std::string WriteBackText(const std::string& path) {
  int16_t type = Door.DropFileType;
  if (Door.DropFileLines.empty()) Door.DropFileLines.assign(1, "");
  PutWriteBackValues(type);
  // A line that ends in CR (the last line of a file that ended in CR CR)
  // would lose that CR to an LF after it: such a file goes back in CR LF.
  bool crlf = Door.DropFileCrLf;
  for (const std::string& line : Door.DropFileLines)
    crlf = crlf || (!line.empty() && line.back() == '\r');
  const char* end = crlf ? "\r\n" : "\n";
  std::string data = Door.DropFileBom ? kBom : "";
  for (size_t k = 1; k < Door.DropFileLines.size(); ++k) {
    data += Door.DropFileLines[k];
    data += end;
  }
  std::string error;
  if (!FsReplaceFile(path, data, error, &Door.DropFileId))
    return "cannot write back " + path + ": " + error;
  return "";
}

}  // namespace

std::string DropFileName() {
  switch (Door.DropFileType) {
    case kDropFileDorinfo:
      return Door.DropFilePath + "DORINFO" + DecimalText(Door.NodeNumber) + ".DEF";
    case kDropFileDoorSys: return Door.DropFilePath + "DOOR.SYS";
    case kDropFileCallinfo: return Door.DropFilePath + "CALLINFO.BBS";
    case kDropFileChain: return Door.DropFilePath + "CHAIN.TXT";
    case kDropFilePcboard: return Door.DropFilePath + "PCBOARD.SYS";
    case kDropFileDoor32: return Door.DropFilePath + "DOOR32.SYS";
    default: return "";
  }
}

std::string ReadDropFile() {
  std::string name = DropFileName();
  if (name.empty())
    return "drop-file type " + DecimalText(Door.DropFileType) + " is not one of 1 to 6";
  Door.DropFileDiskName.clear();
  Door.DropFileId = {};
  Door.DropFileBom = false;
  // A door killed while it wrote back left its temporary here; its process
  // is gone, so nobody else will ever take it away.
  std::string there = ResolveExistingFile(name);
  if (!there.empty()) FsRemoveStaleTemporaries(there);
  std::string message =
      Door.DropFileType == kDropFilePcboard ? ReadPcboard(name) : ReadTextDropFile(name);
  if (!message.empty()) {
    Door.DropFileDiskName.clear();
    Door.DropFileId = {};
  }
  return message;
}

std::string WriteBackDropFile() {
  int16_t type = Door.DropFileType;
  if (type < kDropFileDorinfo || type > kDropFileLast) return "";
  std::string path = WriteBackPath();
  if (path.empty()) return "cannot write back " + DropFileName() + ": its directory is gone";
  return type == kDropFilePcboard ? WriteBackPcboard(path) : WriteBackText(path);
}

}  // namespace vantra
