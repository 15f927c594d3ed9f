// The scripted platform: clock, queues and records under a test's control.
#include "platform/scripted.h"

#include <algorithm>

#include "platform/video.h"

namespace vantra {

namespace {
constexpr int64_t kDay = 8640000;  // hundredths in a day
constexpr int64_t kMaxIdleStepMs = 50;
}

ScriptedPlatform::ScriptedPlatform() { Reset(); }

void ScriptedPlatform::Reset() {
  now_ = 12 * 360000;
  elapsed_ = 0;
  last_delivery_ = 0;
  idle_budget_ = 1000;
  local_keys_.clear();
  caller_bytes_.clear();
  wire_.clear();
  timed_.clear();
  at_waits_.clear();
  idle_waits_ = 0;
  carrier_ = true;
  open_ = false;
  sent_.clear();
  hold_output_ = false;
  held_.clear();
  output_waits_ = 0;
  flushed_.clear();
  charset_ = "cp437";
  utf8_ = false;
  encoder_.Reset();
  decoder_.Reset();
  term_columns_ = term_rows_ = 0;
  term_name_.clear();
  opens_.clear();
  com_open_failure_.clear();
  closes_ = 0;
  flushes_ = 0;
  dtr_.clear();
  tones_.clear();
  shells_ = 0;
  on_shell_ = nullptr;
  console_lines_.clear();
  console_clears_ = 0;
  log_lines_.clear();
  screen_before_clear_.clear();
  shell_since_clear_ = false;
  hangup_ = false;
  break_ignored_ = false;
  randoms_.clear();
  next_random_ = 0;
  door32_line_ = {0, -1};
  fresh_seeds_ = 0;
  seed_ = 1;
  port_value_ = 0;
  port_stuck_ = false;
  ResetVideo();
}

// Moves only the time of day. elapsed_ stays put, so actions scheduled with At keep their distance
// and none falls due here. The double modulo also brings negative values into the day: -1 becomes
// 8639999, and hour 24 becomes 0.
void ScriptedPlatform::SetTime(int hours, int minutes, int seconds, int hundredths) {
  now_ = ((int64_t(hours) * 60 + minutes) * 60 + seconds) * 100 + hundredths;
  now_ = ((now_ % kDay) + kDay) % kDay;
}

// Rounds to the nearest hundredth, halves away from zero, then moves both clocks: now_ wraps at
// midnight while elapsed_ does not, so due times stay comparable across midnight. Due actions run
// last and see the clock at the end of the step.
void ScriptedPlatform::Advance(double seconds) {
  int64_t step = int64_t(seconds * 100 + (seconds >= 0 ? 0.5 : -0.5));
  elapsed_ += step;
  now_ = ((now_ + step) % kDay + kDay) % kDay;
  RunDue();
}

void ScriptedPlatform::RunDue() {
  // Actions may schedule further actions; take the due ones out first.
  for (;;) {
    // The search restarts from the front each time because an action may add to timed_ and
    // invalidate iterators. Among several due actions the one scheduled first runs first, whatever
    // their due times: with At(2) then At(1), a single Advance(3) runs the 2-second one before the
    // other.
    auto it = std::find_if(timed_.begin(), timed_.end(),
                           [&](const Timed& t) { return t.due <= elapsed_; });
    if (it == timed_.end()) return;
    auto action = std::move(it->action);
    timed_.erase(it);
    // Running an action counts as a delivery even if it queues nothing, so the idle budget starts
    // afresh.
    last_delivery_ = elapsed_;
    action();
  }
}

void ScriptedPlatform::QueueLocalKey(const std::string& key) {
  local_keys_.push_back(key);
  last_delivery_ = elapsed_;
}

void ScriptedPlatform::QueueLocalKeys(const std::vector<std::string>& keys) {
  for (const auto& k : keys) QueueLocalKey(k);
}

void ScriptedPlatform::QueueCallerBytes(const std::string& bytes) {
  wire_ += bytes;
  last_delivery_ = elapsed_;
}

void ScriptedPlatform::Receive() {
  if (!open_ || wire_.empty()) return;
  std::string keys;
  if (utf8_) {
    decoder_.Append(reinterpret_cast<const uint8_t*>(wire_.data()), wire_.size(), keys);
  } else {
    keys.swap(wire_);
  }
  wire_.clear();
  for (char c : keys) caller_bytes_.push_back(uint8_t(c));
}

void ScriptedPlatform::At(double seconds, std::function<void()> action) {
  timed_.push_back({elapsed_ + int64_t(seconds * 100 + 0.5), std::move(action)});
}

void ScriptedPlatform::AtIdleWait(int n, std::function<void()> action) {
  // IdleWait raises idle_waits_ before it compares, so with 4 waits done and n = 1 the action is
  // stored under 5 and runs in the very next wait.
  at_waits_.push_back({idle_waits_ + n, std::move(action)});
}

std::string ScriptedPlatform::TakeSent() {
  std::string s;
  s.swap(sent_);
  return s;
}

std::string ScriptedPlatform::Row(int r) const {
  std::string row;
  for (int c = 1; c <= VideoRam::kColumns; ++c) row.push_back(char(CellChar(r, c)));
  return row;
}

std::string ScriptedPlatform::RowTrim(int r) const {
  std::string row = Row(r);
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

std::vector<std::string> ScriptedPlatform::Screen() const {
  std::vector<std::string> rows;
  for (int r = 1; r <= VideoRam::kRows; ++r) rows.push_back(Row(r));
  return rows;
}

uint8_t ScriptedPlatform::Attr(int r, int c) const { return CellAttr(r, c); }

void ScriptedPlatform::GetTime(int16_t& hours, int16_t& minutes, int16_t& seconds,
                               int16_t& hundredths) {
  int64_t t = now_;
  hundredths = int16_t(t % 100);
  t /= 100;
  seconds = int16_t(t % 60);
  t /= 60;
  minutes = int16_t(t % 60);
  hours = int16_t(t / 60);
}

std::string ScriptedPlatform::ReadLocalKey() {
  if (local_keys_.empty()) return "";
  std::string k = local_keys_.front();
  local_keys_.pop_front();
  return k;
}

bool ScriptedPlatform::LocalKeyWaiting() { return !local_keys_.empty(); }

std::string ScriptedPlatform::PeekLocalKey() {
  return local_keys_.empty() ? std::string() : local_keys_.front();
}

int ScriptedPlatform::CursorRowShown() const { return Video().cursor_row; }
int ScriptedPlatform::CursorColShown() const { return Video().cursor_col; }
bool ScriptedPlatform::CursorVisible() const { return Video().cursor_visible; }

uint8_t ScriptedPlatform::ReadPort(uint16_t) {
  if (!port_stuck_) port_value_ ^= 1;
  return port_value_;
}

void ScriptedPlatform::Tone(int freq_hz, double milliseconds) {
  tones_.push_back({freq_hz, milliseconds});
}

int16_t ScriptedPlatform::ComOpen(int16_t port, int16_t& irq, int16_t data_bits, int16_t parity,
                                  int32_t baud, int16_t flow, int16_t mode) {
  // Recorded before the failure check, so ComOpens lists refused attempts too. The failure reason
  // is not used up: each further open fails until the test clears it or calls Reset.
  opens_.push_back({port, irq, data_bits, parity, baud, flow, mode});
  if (!com_open_failure_.empty()) {
    ConsolePrint(com_open_failure_);
    return -1;
  }
  open_ = true;
  return 0;
}

void ScriptedPlatform::ComClose() {
  ++closes_;
  open_ = false;
  held_.clear();  // a line that never took it: given up
}

// As a stream line does: only an empty receive buffer asks the line.
int16_t ScriptedPlatform::ComCharsWaiting() {
  if (caller_bytes_.empty()) Receive();
  return open_ && !caller_bytes_.empty() ? int16_t(std::min<size_t>(caller_bytes_.size(), 32767))
                                         : 0;
}

int16_t ScriptedPlatform::ComReadChar() {
  if (caller_bytes_.empty()) Receive();
  if (!open_ || caller_bytes_.empty()) return 0;
  uint8_t b = caller_bytes_.front();
  caller_bytes_.pop_front();
  return b;
}

int16_t ScriptedPlatform::ComWriteChar(uint8_t byte) {
  if (!open_) return 0;
  // Translation comes before storing, so held_ contains bytes as the line would get them, and
  // ComOutputWaiting counts those rather than the door's CP437 bytes.
  std::string& to = hold_output_ ? held_ : sent_;
  if (utf8_) {
    encoder_.Append(byte, to);
  } else {
    to.push_back(char(byte));
  }
  return 1;
}

void ScriptedPlatform::HoldOutput(bool held) {
  hold_output_ = held;
  if (!held) {
    // What waited joins sent_ before any new write can go there directly, which keeps the bytes in
    // the order they were written.
    sent_ += held_;
    held_.clear();
  }
}

void ScriptedPlatform::ComOutputWait(int max_ms) {
  ++output_waits_;
  Receive();
  int64_t step = std::max<int64_t>(1, (std::min<int64_t>(max_ms, kMaxIdleStepMs) + 9) / 10);
  for (const Timed& t : timed_) step = std::min(step, std::max<int64_t>(1, t.due - elapsed_));
  Advance(double(step) / 100.0);
}

void ScriptedPlatform::ComSetUtf8(bool on) {
  // Setting the same mode again must not reset the codecs, as that would drop whatever state they
  // hold between bytes.
  if (on == utf8_) return;
  utf8_ = on;
  encoder_.Reset();
  decoder_.Reset();
}

void ScriptedPlatform::SetCallerTerminal(int columns, int rows, const std::string& name) {
  term_columns_ = int16_t(columns);
  term_rows_ = int16_t(rows);
  term_name_ = name;
}

void ScriptedPlatform::ComCallerTerminal(int16_t& columns, int16_t& rows, std::string& name) {
  columns = term_columns_;
  rows = term_rows_;
  name = term_name_;
}

void ScriptedPlatform::ComWriteString(const std::string& bytes) {
  for (char c : bytes) ComWriteChar(uint8_t(c));
}

int16_t ScriptedPlatform::ComCarrierLost() { return open_ && !carrier_ ? 1 : 0; }

void ScriptedPlatform::ComSetDTR(int16_t on) {
  if (open_) dtr_.push_back(on);
}

void ScriptedPlatform::ComFlushInput() {
  if (!open_) return;
  ++flushes_;
  Receive();
  for (uint8_t b : caller_bytes_) flushed_.push_back(char(b));
  caller_bytes_.clear();
}

void ScriptedPlatform::RunShell() {
  ++shells_;
  shell_since_clear_ = true;
  if (on_shell_) on_shell_();
}

// Seed 0 is replaced by 1, so both give the same sequence.
void ScriptedPlatform::SeedRandom(uint32_t seed) { seed_ = seed ? seed : 1; }

double ScriptedPlatform::Random() {
  if (!randoms_.empty()) {
    // Scripted values repeat in a circle: 0.1 and 0.9 give 0.1, 0.9, 0.1 and so on. While they are
    // set, seeding has no effect on the results.
    double v = randoms_[next_random_ % randoms_.size()];
    ++next_random_;
    return v;
  }
  // A small LCG keeps unscripted runs repeatable.
  seed_ = seed_ * 1103515245u + 12345u;
  // Uses the upper 24 bits of the state divided by 2^24, so the largest result is
  // 16777215/16777216 and 1.0 is never reached.
  return double((seed_ >> 8) & 0xFFFFFF) / double(0x1000000);
}

void ScriptedPlatform::EndProgram(int status) { throw ProgramEnded{status}; }

WaitReport ScriptedPlatform::IdleWait(int max_ms) {
  ++idle_waits_;
  // An action may schedule further actions: take the due ones out first.
  std::vector<std::function<void()>> due;
  for (auto it = at_waits_.begin(); it != at_waits_.end();) {
    if (it->first <= idle_waits_) {
      due.push_back(std::move(it->second));
      it = at_waits_.erase(it);
    } else {
      ++it;
    }
  }
  if (!due.empty()) last_delivery_ = elapsed_;
  for (auto& action : due) action();
  // Bytes from the caller wake the wait at once, as poll() would. A local
  // key that is still queued does not: every loop that reads the keyboard
  // takes its key before it waits, so a loop that waits with a key queued is
  // waiting for something else (the line, or the clock) and must see the
  // clock move.
  Receive();
  if (open_ && !caller_bytes_.empty()) return Seen();
  bool queued = !local_keys_.empty();
  // An idle wait may always end early; the script's clock moves in steps of
  // at most kMaxIdleStepMs, so a door that waits long between rounds is
  // still seen round by round.
  int64_t step = std::max<int64_t>(1, (std::min<int64_t>(max_ms, kMaxIdleStepMs) + 9) / 10);
  for (const Timed& t : timed_) step = std::min(step, std::max<int64_t>(1, t.due - elapsed_));
  if (queued) last_delivery_ = elapsed_;
  if (!queued && timed_.empty() && at_waits_.empty() &&
      elapsed_ - last_delivery_ + step > idle_budget_) {
    throw ScriptStalled("the door waits for input that the script never gives (idle " +
                        std::to_string(double(elapsed_ - last_delivery_) / 100.0) + " s)");
  }
  Advance(double(step) / 100.0);
  Receive();
  return Seen();
}

// As a poll would tell it: only where something is queued or changed.
WaitReport ScriptedPlatform::Seen() const {
  WaitReport seen;
  seen.local = !local_keys_.empty();
  seen.line = open_ && (!caller_bytes_.empty() || !carrier_);
  return seen;
}

void ScriptedPlatform::ConsoleClear() {
  ++console_clears_;
  screen_before_clear_.clear();
  // The clear after a shell comes before the door draws its screen again:
  // nothing is kept, what the door draws next is the last screen.
  if (!std::exchange(shell_since_clear_, false))
    for (int r = 1; r <= 25; ++r) screen_before_clear_.push_back(RowTrim(r));
  ResetVideo();
}

std::vector<std::string> ScriptedPlatform::LastScreen() const {
  if (!screen_before_clear_.empty()) return screen_before_clear_;
  std::vector<std::string> rows;
  for (int r = 1; r <= 25; ++r) rows.push_back(RowTrim(r));
  return rows;
}

void ScriptedPlatform::SystemLog(const std::string& ident, const std::string& line) {
  log_lines_.push_back(ident + ": " + line);
}

void ScriptedPlatform::ConsolePrint(const std::string& line) { console_lines_.push_back(line); }

}  // namespace vantra
