// The session record, DoorState, and the local interpreter's own state,
// DriverState: the two static records every part of the library works on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/file_system.h"

namespace vantra {

// The caller's emulation: the values of GraphicsMode. A numeric drop-file
// field can give others too (kGraphicsOther and up); each operation says
// what it does with them.
constexpr int16_t kGraphicsPlain = 0;
constexpr int16_t kGraphicsAnsi = 1;
constexpr int16_t kGraphicsAvatar = 2;
constexpr int16_t kGraphicsOther = 3;

// The drop-file formats: the values of DropFileType (none: a local session).
constexpr int16_t kDropFileNone = 0;
constexpr int16_t kDropFileDorinfo = 1;   // DORINFOn.DEF
constexpr int16_t kDropFileDoorSys = 2;   // DOOR.SYS
constexpr int16_t kDropFileCallinfo = 3;  // CALLINFO.BBS
constexpr int16_t kDropFileChain = 4;     // CHAIN.TXT
constexpr int16_t kDropFilePcboard = 5;   // PCBOARD.SYS
constexpr int16_t kDropFileDoor32 = 6;    // DOOR32.SYS
constexpr int16_t kDropFileLast = kDropFileDoor32;

// The caller's character set (DoorState::CallerCharset).
constexpr int16_t kCharsetCp437 = 0;
constexpr int16_t kCharsetUtf8 = 1;

struct DoorState {
  // The caller.
  std::string UserName;
  std::string UserLocation;
  std::string BaudRate;
  int16_t ComPort = 0;       // 1..4 = COM1..COM4; 0 = no serial port
  int16_t GraphicsMode = kGraphicsPlain;
  // When 0 or more, the emulation written back instead of GraphicsMode: a
  // door that switches the emulation for a while sets it to the caller's own.
  int16_t WriteBackGraphicsMode = -1;
  int16_t TimeLeft = 0;  // whole minutes
  int32_t SecurityLevel = 0;
  int16_t NodeNumber = 0;
  // The caller's terminal: its character set (kCharsetCp437, kCharsetUtf8;
  // chosen at start-up), and what its telnet client told: the window in
  // columns and rows (0 while not known) and the terminal's name ("").
  int16_t CallerCharset = kCharsetCp437;
  int16_t TerminalColumns = 0, TerminalRows = 0;
  std::string TerminalName;

  // Configuration and drop file.
  int16_t DropFileType = kDropFileNone;  // kDropFileDorinfo .. kDropFileLast
  std::string DropFilePath;
  std::vector<std::string> DropFileLines;  // element k = line k; element 0 unused
  std::array<uint8_t, 128> PcbRecord{};
  std::string BbsName;
  std::string SysopName;
  int16_t StatusColor = 0;
  int16_t ChatFrameColor = 0;
  int16_t ChatTitleColor = 0;
  int16_t ChatTextColor = 0;
  // How the text drop file ended its lines when read: true CR LF, false LF
  // only. The write-back uses the same.
  bool DropFileCrLf = true;
  // The drop file's name on disk as found at start-up ("" for none), and
  // which file it was: the write-back goes to that file only.
  std::string DropFileDiskName;
  FileId DropFileId;
  // The text drop file began with a UTF-8 byte-order mark; it is no part of
  // line 1 and goes back in front of it.
  bool DropFileBom = false;

  // Time accounting: whole seconds since midnight.
  int32_t LastActivity = 0;
  int32_t MinuteMark = 0;

  // Local screen, kept by the interpreter.
  int16_t CursorCol = 0, CursorRow = 0;
  int16_t WindowLeft = 0, WindowTop = 0, WindowRight = 0, WindowBottom = 0;
  int16_t SavedCursorCol = 0, SavedCursorRow = 0;
  std::array<int16_t, 8> AnsiColorMap{};
  int16_t CurrentAttr = 0;
  int16_t VideoSegment = 0;
  int16_t MonoDisplay = 0;

  // Kept by ChangeColor.
  int16_t LastForeground = 0, LastBackground = 0;
};

// Where the interpreter's parser stands between two bytes. Stored, and
// changed only at a transition; the numbered fields below say the same in
// the protocol's own terms and are kept alongside.
enum class DriverPhase : uint8_t {
  kGround,      // normal
  kEscape,      // ESC seen, "[" awaited
  kCsi,         // ESC[ seen: parameters and the final byte
  kMusic,       // ESC[M ... ^N: a tune being collected
  kCommand,     // ^V seen: the command byte
  kArguments,   // a ^V command's argument bytes
  kRepeatArgs,  // ^Y seen: character and count
  kPattern,     // ^V^Y: pattern bytes, then the count byte
};

struct DriverState {
  DriverPhase Phase = DriverPhase::kGround;
  int16_t SeqState = 0;  // 0 normal, 1 opened, 2 collecting
  int16_t SeqKind = 0;   // 0 none, 1 ESC, 2 ^V
  int16_t ParamValue = 0;
  bool ParamPending = false;
  std::array<int16_t, 5> Params{};
  int16_t ParamCount = 0;
  bool InsertMode = false;
  bool MusicMode = false;
  std::string MusicText;
  // AVATAR side.
  bool RepeatArgsPending = false;
  int16_t ArgsExpected = 0;
  int16_t AvatarCommand = 0;
  int16_t PatternBytesLeft = 0;
  std::string PatternText;
  int16_t PatternCount = 0;
  // Replies to the caller (the cursor report) waiting for the output path.
  std::string Replies;
  // A draw ran past the window's right edge and wrapped the local cursor
  // to the next row. The caller's terminal may not have: a window wider
  // than 80 columns goes on in column 81, a VT-style one waits on column 80
  // for the next character. Until an absolute move (ESC[H, AVATAR ^V^H,
  // FF) the local cursor does not say where the caller's is.
  bool PastRightEdge = false;
};

// The one session record and the one interpreter state of the process.
extern DoorState Door;
extern DriverState Driver;

// Both records back to their start values (all zero, empty strings).
void ResetDoorState();

}  // namespace vantra
