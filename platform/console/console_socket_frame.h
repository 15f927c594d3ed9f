// The console socket's protocol: framed messages between a door and the
// sysop's vxsysop over a Unix-domain stream socket.
//
// A frame is one type byte, a 16-bit big-endian payload length and the
// payload. Every type has a fixed bound on its payload, and a reader never
// holds more than one unfinished frame, so a peer cannot make either side
// buffer without end. The conversation:
//
//   vxsysop -> door  Hello  version, mode ('A' attach, 'L' list); first, once
//   door -> vxsysop  Info   the node's status (answer to a list hello)
//   door -> vxsysop  Screen page 0 of video memory (4000 bytes) and cursor
//   vxsysop -> door  Key    one PC key: a byte, or NUL and a scan code
//   door -> vxsysop  Shell  run the sysop's shell now, answer ShellEnd
//   vxsysop -> door  ShellEnd
//   either way       Bye    the reason in text; the sender closes next
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantra {

constexpr uint8_t kConsoleProtocolVersion = 1;
constexpr size_t kFrameHeaderBytes = 3;
constexpr size_t kScreenCellBytes = 80 * 25 * 2;
constexpr size_t kByeTextMax = 200;
constexpr size_t kCallerNameMax = 80;
// The caller's terminal name in the info frame: printable ASCII, padded.
constexpr size_t kTerminalNameMax = 40;

enum class FrameType : uint8_t {
  kHello = 'H',
  kInfo = 'I',
  kScreen = 'S',
  kKey = 'K',
  kShell = 'X',
  kShellEnd = 'E',
  kBye = 'B',
};

// True when `type` is a known type and `length` is a payload it may carry.
bool FrameFits(uint8_t type, size_t length);

// One whole frame; "" when the payload does not fit the type.
std::string EncodeFrame(FrameType type, std::string_view payload);

struct Frame {
  FrameType type = FrameType::kBye;
  std::string payload;
};

// Cuts frames out of the bytes of a stream, however they were split.
class FrameReader {
 public:
  enum class Result { kNone, kFrame, kError };
  void Feed(std::string_view bytes);
  // The next whole frame, kNone until one is complete, kError (for good)
  // once the stream broke the rules.
  Result Next(Frame& frame);
  const std::string& Error() const { return error_; }
  // Bytes fed and not yet cut into frames.
  size_t Pending() const { return buffer_.size(); }

 private:
  std::string buffer_;
  std::string error_;
};

// --- Payloads.

std::string EncodeHello(char mode);
// False unless a hello of this version with mode 'A' or 'L'.
bool DecodeHello(const std::string& payload, char& mode);

struct ScreenImage {
  uint8_t cells[kScreenCellBytes];
  int cursor_row = 1, cursor_col = 1;  // 1-based; 0 = off the screen
  bool cursor_visible = false;
};
std::string EncodeScreen(const uint8_t* cells, int cursor_row, int cursor_col, bool cursor_visible);
bool DecodeScreen(const std::string& payload, ScreenImage& image);

// A key is "x" or NUL + scan code; anything else is not one.
std::string EncodeKey(const std::string& key);
bool DecodeKey(const std::string& payload, std::string& key);

struct NodeInfo {
  int node = 0;
  int64_t started = 0;  // seconds since the epoch
  uint32_t pid = 0;
  bool attached = false;           // a sysop is watching
  bool utf8 = false;               // the caller is served UTF-8
  std::string status24, status25;  // the status rows, 80 CP437 bytes each
  std::string caller;              // at most kCallerNameMax bytes
  int columns = 0, rows = 0;       // the caller's window (0 = not known)
  std::string terminal;            // its terminal name, at most kTerminalNameMax
};
std::string EncodeInfo(const NodeInfo& info);
bool DecodeInfo(const std::string& payload, NodeInfo& info);

std::string EncodeBye(std::string_view reason);

}  // namespace vantra
