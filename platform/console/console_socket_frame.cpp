// Frames and payloads of the console socket; no I/O here.
#include "platform/console/console_socket_frame.h"

#include <algorithm>
#include <cstring>

namespace vantra {

namespace {

constexpr size_t kScreenPayload = kScreenCellBytes + 3;
// DecodeInfo reads by fixed offsets that follow this sum: node at 0, started at 2, pid at 10,
// attached at 14, the status rows at 15 and 95, columns at 175, rows at 177, the terminal at 179
// and the caller from 219 on. A changed width must change here, in EncodeInfo and in those offsets
// together.
constexpr size_t kInfoFixed = 2 + 8 + 4 + 1 + 80 + 80 + 2 + 2 + kTerminalNameMax;

void PutBig(std::string& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += char((value >> (8 * i)) & 0xFF);
}

// The caller has already checked that `in` holds `at + bytes` bytes. The cast to uint8_t keeps a
// byte of 0x80 or more from being sign-extended over the bytes read before it.
uint64_t GetBig(const std::string& in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | uint8_t(in[at + size_t(i)]);
  return value;
}

std::string Row80(const std::string& row) {
  std::string r = row.substr(0, 80);
  r.resize(80, ' ');
  return r;
}

}  // namespace

bool FrameFits(uint8_t type, size_t length) {
  switch (FrameType(type)) {
    case FrameType::kHello: return length == 2;
    case FrameType::kInfo: return length >= kInfoFixed && length <= kInfoFixed + kCallerNameMax;
    case FrameType::kScreen: return length == kScreenPayload;
    case FrameType::kKey: return length == 1 || length == 2;
    case FrameType::kShell:
    case FrameType::kShellEnd: return length == 0;
    case FrameType::kBye: return length <= kByeTextMax;
  }
  return false;
}

std::string EncodeFrame(FrameType type, std::string_view payload) {
  // This check also keeps the length within its two bytes: the largest payload allowed is a
  // screen's 4003.
  if (!FrameFits(uint8_t(type), payload.size())) return "";
  std::string out;
  out.reserve(kFrameHeaderBytes + payload.size());
  out += char(type);
  PutBig(out, payload.size(), 2);
  out.append(payload);
  return out;
}

void FrameReader::Feed(std::string_view bytes) {
  if (error_.empty()) buffer_.append(bytes);
}

FrameReader::Result FrameReader::Next(Frame& frame) {
  if (!error_.empty()) return Result::kError;
  if (buffer_.size() < kFrameHeaderBytes) return Result::kNone;
  uint8_t type = uint8_t(buffer_[0]);
  size_t length = size_t(GetBig(buffer_, 1, 2));
  // The header alone decides, before the payload has arrived. A key frame that announces 5 bytes
  // fails at once, where waiting for its payload would let a peer make the buffer grow up to 65535
  // bytes.
  if (!FrameFits(type, length)) {
    error_ = "bad frame (type " + std::to_string(type) + ", " + std::to_string(length) + " bytes)";
    // Once a header is wrong, the start of the next frame cannot be found. The error therefore
    // stays set: Next keeps returning kError and Feed drops what comes.
    buffer_.clear();
    return Result::kError;
  }
  // The header stays in the buffer and is read again on the next call, so no state is kept between
  // calls. A screen frame is cut out once 4006 bytes are there.
  if (buffer_.size() < kFrameHeaderBytes + length) return Result::kNone;
  frame.type = FrameType(type);
  frame.payload.assign(buffer_, kFrameHeaderBytes, length);
  buffer_.erase(0, kFrameHeaderBytes + length);
  return Result::kFrame;
}

std::string EncodeHello(char mode) {
  std::string p;
  p += char(kConsoleProtocolVersion);
  p += mode;
  return EncodeFrame(FrameType::kHello, p);
}

bool DecodeHello(const std::string& payload, char& mode) {
  if (payload.size() != 2 || uint8_t(payload[0]) != kConsoleProtocolVersion) return false;
  mode = payload[1];
  return mode == 'A' || mode == 'L';
}

std::string EncodeScreen(const uint8_t* cells, int cursor_row, int cursor_col,
                         bool cursor_visible) {
  std::string p(reinterpret_cast<const char*>(cells), kScreenCellBytes);
  // Each cursor coordinate has one byte, so the clamp keeps values from wrapping: -1 goes out as
  // 0, which means off the screen, and not as 255.
  p += char(std::clamp(cursor_row, 0, 255));
  p += char(std::clamp(cursor_col, 0, 255));
  p += char(cursor_visible ? 1 : 0);
  return EncodeFrame(FrameType::kScreen, p);
}

bool DecodeScreen(const std::string& payload, ScreenImage& image) {
  if (payload.size() != kScreenPayload) return false;
  std::memcpy(image.cells, payload.data(), kScreenCellBytes);
  image.cursor_row = uint8_t(payload[kScreenCellBytes]);
  image.cursor_col = uint8_t(payload[kScreenCellBytes + 1]);
  image.cursor_visible = payload[kScreenCellBytes + 2] != 0;
  return true;
}

std::string EncodeKey(const std::string& key) {
  std::string k;
  // `k` is only scratch; DecodeKey serves as the rule for both directions. FrameFits alone would
  // let through two bytes whose first is not NUL.
  if (DecodeKey(key, k)) return EncodeFrame(FrameType::kKey, key);
  return "";
}

bool DecodeKey(const std::string& payload, std::string& key) {
  if (payload.size() == 1 || (payload.size() == 2 && payload[0] == '\0')) {
    key = payload;
    return true;
  }
  return false;
}

std::string EncodeInfo(const NodeInfo& info) {
  std::string p;
  PutBig(p, uint16_t(info.node), 2);
  PutBig(p, uint64_t(info.started), 8);
  PutBig(p, info.pid, 4);
  p += char((info.attached ? 1 : 0) | (info.utf8 ? 2 : 0));  // flags
  p += Row80(info.status24);
  p += Row80(info.status25);
  PutBig(p, uint16_t(std::clamp(info.columns, 0, 65535)), 2);
  PutBig(p, uint16_t(std::clamp(info.rows, 0, 65535)), 2);
  std::string terminal = info.terminal.substr(0, kTerminalNameMax);
  terminal.resize(kTerminalNameMax, '\0');
  p += terminal;
  p += info.caller.substr(0, kCallerNameMax);
  return EncodeFrame(FrameType::kInfo, p);
}

bool DecodeInfo(const std::string& payload, NodeInfo& info) {
  if (!FrameFits(uint8_t(FrameType::kInfo), payload.size())) return false;
  info.node = int16_t(GetBig(payload, 0, 2));
  info.started = int64_t(GetBig(payload, 2, 8));
  info.pid = uint32_t(GetBig(payload, 10, 4));
  info.attached = (payload[14] & 1) != 0;
  info.utf8 = (payload[14] & 2) != 0;
  info.status24 = payload.substr(15, 80);
  info.status25 = payload.substr(95, 80);
  info.columns = int(GetBig(payload, 175, 2));
  info.rows = int(GetBig(payload, 177, 2));
  info.terminal = payload.substr(179, kTerminalNameMax);
  info.terminal.erase(std::min(info.terminal.find('\0'), info.terminal.size()));
  info.caller = payload.substr(kInfoFixed);
  return true;
}

std::string EncodeBye(std::string_view reason) {
  return EncodeFrame(FrameType::kBye, reason.substr(0, kByeTextMax));
}

}  // namespace vantra
