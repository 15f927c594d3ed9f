// The door's file operations over a small table of file numbers.
//
// A file number is an index into the table (1 .. kMaxFiles); the next free
// one is handed out by each open. Every operation checks the number, so a
// wrong or closed number does nothing instead of touching another file.
// Line reading keeps its own position, so byte access and line reading on
// one number do not disturb each other.
#include "session/door_files.h"

#include <array>

#include "platform/system/file_system.h"

namespace vantra {

namespace {

constexpr int kMaxFiles = 16;

struct OpenFile {
  int handle = -1;
  int64_t line_pos = 0;  // next byte for ReadLine
  std::string buffer;    // bytes read ahead from line_pos
  size_t buffer_pos = 0;
  bool eof = false;  // nothing more after buffer
  std::string error;  // why the first failed read failed
};

std::array<OpenFile, kMaxFiles + 1> files;  // element 0 unused

OpenFile* Lookup(int16_t file) {
  if (file < 1 || file > kMaxFiles || files[size_t(file)].handle < 0) return nullptr;
  return &files[size_t(file)];
}

int16_t Register(int handle) {
  if (handle < 0) return -1;
  for (int i = 1; i <= kMaxFiles; ++i) {
    if (files[size_t(i)].handle < 0) {
      files[size_t(i)] = OpenFile{};
      files[size_t(i)].handle = handle;
      return int16_t(i);
    }
  }
  FsClose(handle);
  return -1;
}

// Make sure at least one unread byte is buffered; false at the end.
bool Fill(OpenFile& f) {
  if (f.buffer_pos < f.buffer.size()) return true;
  if (f.eof) return false;
  f.line_pos += int64_t(f.buffer.size());
  f.buffer.clear();
  f.buffer_pos = 0;
  char chunk[4096];
  bool failed = !FsSeek(f.handle, f.line_pos);
  int64_t n = failed ? -1 : FsRead(f.handle, chunk, sizeof chunk, &failed);
  // The lines end where a read fails; FileError says they were cut.
  if (failed) {
    f.eof = true;
    if (f.error.empty()) f.error = FsLastError();
  }
  if (n <= 0) {
    f.eof = true;
    return false;
  }
  f.buffer.assign(chunk, size_t(n));
  return true;
}

bool EndsInDirectory(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && (name[dot - 1] == '\\' || name[dot - 1] == '/');
}

}  // namespace

int16_t FileExists(const std::string& name) {
  if (EndsInDirectory(name)) return 0;
  return ResolveExistingFile(name).empty() ? 0 : -1;
}

int16_t OpenInputFile(const std::string& name) {
  if (name.empty() || !FileExists(name)) return -1;
  return Register(FsOpen(ResolveExistingFile(name), FileMode::kRead));
}

int16_t OpenBinaryFile(const std::string& name) {
  if (!FileExists(name)) return -1;
  std::string path = ResolveExistingFile(name);
  // Writable only when the name is the file itself: writes never go through
  // a link into a file elsewhere.
  int handle = FsOpen(path, FileMode::kReadWrite, false);
  // A file the door may not write (art installed read-only), or one reached
  // through a link, can still be read; writes to it then fail.
  if (handle < 0) handle = FsOpen(path, FileMode::kRead);
  return Register(handle);
}

int16_t OpenOutputFile(const std::string& name) {
  std::string path = ResolveForCreate(name);
  if (path.empty()) return -1;
  // O_NOFOLLOW: the open truncates, so a link must fail before it is opened.
  return Register(FsOpen(path, FileMode::kWriteTruncate, false));
}

bool FileAtEnd(int16_t file) {
  OpenFile* f = Lookup(file);
  return !f || !Fill(*f);
}

std::string ReadLine(int16_t file, bool* crlf) {
  bool cut = false;
  return ReadLineBounded(file, std::string::npos, cut, crlf);
}

std::string ReadLineBounded(int16_t file, size_t max_length, bool& cut, bool* crlf) {
  if (crlf) *crlf = false;
  cut = false;
  OpenFile* f = Lookup(file);
  std::string line;
  if (!f) return line;
  // One byte more than the bound is kept, so that a CR right after the
  // bound can still be the CR of a CR LF; what lies beyond is skipped.
  bool lf = false;
  while (!lf && Fill(*f)) {
    char c = f->buffer[f->buffer_pos++];
    if (c == '\n') {
      lf = true;
      if (!cut && !line.empty() && line.back() == '\r') {
        line.pop_back();
        if (crlf) *crlf = true;
      }
      continue;
    }
    if (line.size() <= max_length) {
      line.push_back(c);
    } else {
      cut = true;
    }
  }
  // The last line had no LF; a CR just before the end still ends it.
  if (!lf && !cut && !line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > max_length) {
    line.resize(max_length);
    cut = true;
  }
  return line;
}

void WriteLine(int16_t file, const std::string& line) {
  OpenFile* f = Lookup(file);
  if (!f) return;
  std::string out = line + "\r\n";
  FsWrite(f->handle, out.data(), int64_t(out.size()));
}

int64_t FileLength(int16_t file) {
  OpenFile* f = Lookup(file);
  if (!f) return 0;
  int64_t size = FsSize(f->handle);
  return size < 0 ? 0 : size;
}

std::string ReadBytes(int16_t file, int64_t position, int64_t count) {
  OpenFile* f = Lookup(file);
  if (!f || position < 1 || count <= 0) return "";
  int64_t size = FsSize(f->handle);
  if (size < position) return "";
  if (count > size - position + 1) count = size - position + 1;
  std::string out(size_t(count), '\0');
  bool failed = !FsSeek(f->handle, position - 1);
  int64_t n = failed ? -1 : FsRead(f->handle, out.data(), count, &failed);
  if (failed && f->error.empty()) f->error = FsLastError();
  out.resize(n > 0 ? size_t(n) : 0);
  return out;
}

std::string FileError(int16_t file) {
  OpenFile* f = Lookup(file);
  return f ? f->error : std::string();
}

bool WriteBytes(int16_t file, int64_t position, const std::string& bytes) {
  OpenFile* f = Lookup(file);
  if (!f || position < 1) return false;
  if (!FsSeek(f->handle, position - 1)) return false;
  bool ok = FsWrite(f->handle, bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size());
  // Bytes under the line reader may have changed.
  f->line_pos += int64_t(f->buffer_pos);
  f->buffer.clear();
  f->buffer_pos = 0;
  f->eof = false;
  return ok;
}

void CloseFile(int16_t file) {
  OpenFile* f = Lookup(file);
  if (!f) return;
  FsClose(f->handle);
  *f = OpenFile{};
}

void CloseAllFiles() {
  for (int16_t i = 1; i <= kMaxFiles; ++i) CloseFile(i);
}

}  // namespace vantra
